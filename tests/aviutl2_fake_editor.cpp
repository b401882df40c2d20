/*
 * Plays the host's side of an edit section from plain data, so that a test can lay out a timeline
 * and see what is asked of it. The constructor publishes the live FakeScene through a file-wide
 * pointer and fills the host tables with the functions here, which reach the scene through that
 * pointer. Enter has to run before find_object, since it builds the index that search reads.
 * Misuse is recorded in the scene's faults rather than thrown, and hostDepth marks the time spent
 * in host code.
 */
#include "aviutl2_fake_editor.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <utility>

#include "host_names.h"

namespace {

// Set by the constructor and cleared by the destructor. The functions below use it unchecked, so
// they may run only while a scene lives.
FakeScene* scene = nullptr;
std::string itemText;  // what get_object_item_value gave last, overwritten by the next call
int hostDepth = 0;

// Held by each of the scene's functions while it runs.
struct HostCall {
    explicit HostCall(const char* call)
    {
        // Raised before the fault is recorded, so that the strings made for it count as the host's
        // allocations.
        ++hostDepth;
        if (!scene->inSection) {
            scene->faults.push_back(std::string(call) + " called outside the edit section");
        }
    }
    ~HostCall() { --hostDepth; }
};

FakeObject* Object(OBJECT_HANDLE handle)
{
    // A null handle wraps round to the largest size_t here, so the one bounds check catches it
    // along with stray handles.
    size_t index = reinterpret_cast<uintptr_t>(handle) - 1;
    if (index >= scene->objects.size()) {
        scene->faults.push_back("a handle the scene never gave");
        return nullptr;
    }
    return &scene->objects[index];
}

OBJECT_HANDLE Handle(size_t index)
{
    // One more than the index, so that object 0 does not get the null handle: index 4 becomes
    // handle 5, and Object takes the one off again.
    return reinterpret_cast<OBJECT_HANDLE>(index + 1);
}

OBJECT_HANDLE FindObject(int layer, int frame)
{
    HostCall call("find_object");
    ++scene->findObjectCalls;
    auto on = scene->byLayer.find(layer);
    if (on == scene->byLayer.end()) {
        return nullptr;
    }
    // The first object of the layer by start that ends at or after frame.
    const std::vector<FakeScene::Found>& found = on->second;
    // Ends ascend within a layer, so with ends 9, 19 and 29, frame 12 lands on the entry of end
    // 19. The object that entry names is the one of least start from there on, which need not be
    // the one that ends at 19.
    auto at = scene->findIgnoresFrame ? found.begin()
                                      : std::lower_bound(found.begin(), found.end(), frame,
                                                         [](const FakeScene::Found& f, int wanted) { return f.end < wanted; });
    return at == found.end() ? nullptr : Handle(at->object);
}

// The host's names the fake knows: by the plug-in's own constants first, the
// same pointer being the same name at once, else by their text.
const wchar_t* Known(const wchar_t* name)
{
    static const wchar_t* const names[] = {effectVideo, effectTimeControl, itemFile,      itemPosition,
                                           itemSpeed,   itemTrack,         itemFpsAdjust, itemLayerRange};
    for (const wchar_t* known : names) {
        if (name == known) {
            return known;
        }
    }
    for (const wchar_t* known : names) {
        if (std::wcscmp(name, known) == 0) {
            return known;
        }
    }
    return nullptr;
}

bool Is(const wchar_t* name, const wchar_t* wanted)
{
    // Known turns an equal text stored elsewhere into the plug-in's own pointer, so comparing
    // pointers is enough. For that, wanted must be one of the constants Known lists.
    return name == wanted || Known(name) == wanted;
}

int CountObjectEffect(OBJECT_HANDLE handle, const wchar_t* effect)
{
    HostCall call("count_object_effect");
    FakeObject* object = Object(handle);
    if (object == nullptr) {
        return 0;
    }
    return (Is(effect, effectVideo) && object->video) || (Is(effect, effectTimeControl) && object->timeControlEffect)
               ? 1
               : 0;
}

// An effect's handle: the object's, with which of its two effects.
EFFECT_HANDLE EffectHandle(OBJECT_HANDLE object, bool timeControl)
{
    // Object handle 3 gives 6 for its video effect and 7 for its time control. GetEffectEnable
    // halves the value to get the object back and reads the effect from whether it is odd.
    return reinterpret_cast<EFFECT_HANDLE>(reinterpret_cast<uintptr_t>(object) * 2 + (timeControl ? 1 : 0));
}

EFFECT_HANDLE FindEffect(OBJECT_HANDLE handle, const wchar_t* effect)
{
    HostCall call("find_effect");
    FakeObject* object = Object(handle);
    if (object == nullptr || effect == nullptr) {
        return nullptr;
    }
    // Made a string so that the comparisons below go by text and not by pointer.
    std::wstring name = effect;
    if (name == effectVideo && object->video) {
        return EffectHandle(handle, false);
    }
    return name == effectTimeControl && object->timeControlEffect ? EffectHandle(handle, true) : nullptr;
}

bool GetEffectEnable(EFFECT_HANDLE effect)
{
    HostCall call("get_effect_enable");
    uintptr_t value = reinterpret_cast<uintptr_t>(effect);
    FakeObject* object = Object(reinterpret_cast<OBJECT_HANDLE>(value / 2));
    // Only a time control can be switched off here. The video effect, whose handle is even, counts
    // as enabled, and so does a handle without an object, which Object has already recorded as a
    // fault.
    return object == nullptr || value % 2 == 0 || object->effectEnabled;
}

bool GetLayerEnable(int layer)
{
    HostCall call("get_layer_enable");
    return scene->hiddenLayers.count(layer) == 0;
}

int GetObjectSectionNum(OBJECT_HANDLE handle)
{
    HostCall call("get_object_section_num");
    FakeObject* object = Object(handle);
    return object == nullptr ? 0 : object->sections;
}

bool GetObjectTrackInfo(OBJECT_HANDLE handle, const wchar_t* effect, const wchar_t* item, TRACK_INFO* info, int size)
{
    HostCall call("get_object_track_info");
    FakeObject* object = Object(handle);
    if (object == nullptr || !object->video || !Is(effect, effectVideo)) {
        return false;
    }
    bool position = Is(item, itemPosition);
    if ((!position && !Is(item, itemSpeed)) || (position && object->positionTrackUnknown) ||
        (!position && object->speedTrackUnknown)) {
        return false;
    }
    // On a size other than the struct's, the fault is recorded and *info is left as it was.
    if (size != static_cast<int>(sizeof(TRACK_INFO))) {
        scene->faults.push_back("get_object_track_info asked for " + std::to_string(size) + " bytes");
        return false;
    }
    *info = position ? object->positionTrack : object->speedTrack;
    return true;
}

OBJECT_LAYER_FRAME GetObjectLayerFrame(OBJECT_HANDLE handle)
{
    HostCall call("get_object_layer_frame");
    FakeObject* object = Object(handle);
    return object == nullptr ? OBJECT_LAYER_FRAME{} : OBJECT_LAYER_FRAME{object->layer, object->start, object->end};
}

const char* GetObjectItemValue(OBJECT_HANDLE handle, const wchar_t* effect, const wchar_t* item)
{
    HostCall call("get_object_item_value");
    FakeObject* object = Object(handle);
    if (object == nullptr) {
        return nullptr;
    }
    // An unset optional becomes a null pointer, so an item the object lacks reads as null while an
    // empty text is still given as a text.
    auto given = [](const std::optional<std::string>& value) { return value ? &*value : nullptr; };
    const std::string* text = nullptr;
    if (Is(effect, effectTimeControl) && object->timeControlEffect) {
        text = Is(item, itemLayerRange) ? given(object->layerRange) : nullptr;
    } else if (Is(effect, effectVideo) && object->video) {
        text = Is(item, itemFile)        ? &object->file
               : Is(item, itemPosition)  ? &object->position
               : Is(item, itemSpeed)     ? &object->speed
               : Is(item, itemTrack)     ? given(object->track)
               : Is(item, itemFpsAdjust) ? given(object->fpsAdjust)
                                         : nullptr;
    }
    if (text == nullptr) {
        return nullptr;
    }
    // The text lasts until the next call, as the host's does.
    itemText = *text;
    return itemText.c_str();
}

OBJECT_HANDLE GetFocusObject()
{
    HostCall call("get_focus_object");
    // The index is not checked against the objects here; one past them gives a handle that Object
    // faults when it is used.
    return scene->focus < 0 ? nullptr : Handle(static_cast<size_t>(scene->focus));
}

OBJECT_HANDLE GetSelectedObject(int index)
{
    HostCall call("get_selected_object");
    if (index < 0 || static_cast<size_t>(index) >= scene->selected.size()) {
        return nullptr;
    }
    return Handle(static_cast<size_t>(scene->selected[static_cast<size_t>(index)]));
}

int GetSelectedObjectNum()
{
    HostCall call("get_selected_object_num");
    return static_cast<int>(scene->selected.size());
}

int GetMarkFrameList(int* list, int count)
{
    HostCall call("get_mark_frame_list");
    int listed = 0;
    for (const auto& mark : scene->marks) {
        listed += scene->marksUnlisted.count(mark.first) == 0 ? 1 : 0;
    }
    // A null list asks only for the number of marks, which takes no account of marksFilled.
    if (list == nullptr) {
        return listed;
    }
    // marksFilled can lower the caller's count but not raise it: with five marks, count 5 and
    // marksFilled 2, two frames are written and 2 is returned. Frames come out ascending, in the
    // map's order.
    int limit = scene->marksFilled >= 0 && scene->marksFilled < count ? scene->marksFilled : count;
    int n = 0;
    for (auto it = scene->marks.begin(); it != scene->marks.end() && n < limit; ++it) {
        if (scene->marksUnlisted.count(it->first) == 0) {
            list[n++] = it->first;
        }
    }
    return n;
}

const wchar_t* GetMarkFrameMemo(int frame)
{
    HostCall call("get_mark_frame_memo");
    auto it = scene->marks.find(frame);
    // Points into the scene's own map, so the text holds only until this mark's memo is changed.
    return it == scene->marks.end() ? nullptr : it->second.c_str();
}

void SetMarkFrame(int frame, const wchar_t* memo)
{
    HostCall call("set_mark_frame");
    // Recorded before the check, so that a call that breaks the rule is listed too.
    scene->markCalls.push_back(frame);
    auto it = scene->marks.find(frame);
    // A mark the list named is never to be set again; one it left out, only
    // when its memo is empty, which setting keeps.
    if (it != scene->marks.end() && (!it->second.empty() || scene->marksUnlisted.count(frame) == 0)) {
        scene->faults.push_back("set_mark_frame on frame " + std::to_string(frame) +
                                ", already marked: its memo is lost");
    }
    // Carried out even after a fault, so the old memo is really replaced. A null memo is stored as
    // an empty one.
    scene->marks[frame] = memo == nullptr ? L"" : memo;
}

bool GetVideoFileInfo(const wchar_t* file, VIDEO_INFO* info, int size)
{
    HostCall call("get_video_file_info");
    scene->infoAsked.push_back(file);
    auto it = scene->videos.find(file);
    if (it == scene->videos.end() && scene->unknownVideosFail) {
        return false;
    }
    VIDEO_INFO found = it != scene->videos.end() ? it->second : FakeVideo(30, 1, 1000000);
    if (size != static_cast<int>(sizeof found)) {
        scene->faults.push_back("get_video_file_info asked for " + std::to_string(size) + " bytes");
        return false;
    }
    *info = found;
    return true;
}

// The level is a template argument because the function is given none when called; it picks the
// name, so Log<3> files its line under "error".
template <int level>
void Log(LOG_HANDLE*, const wchar_t* message)
{
    static const char* const names[] = {"log", "info", "warn", "error", "verbose"};
    // Counted by hand and not through HostCall, since logging outside the edit section is no
    // fault.
    ++hostDepth;
    ++scene->logLines;
    if (scene->keepLog) {
        scene->log.push_back(message);
        scene->logLevels.push_back(names[level]);
    }
    --hostDepth;
}

std::wstring translated;  // what translate gave last

const wchar_t* Translate(CONFIG_HANDLE* handle, const wchar_t* text)
{
    ++hostDepth;
    if (handle != &scene->config) {
        scene->faults.push_back("translate given a handle the scene never gave");
    }
    scene->translateAsked.push_back(text);
    auto it = scene->language.find(text);
    translated = it != scene->language.end() ? it->second : text;
    if (scene->translateBreaksLines) {
        // Each pass puts one line break in place of a backslash and an n. Searching again from the
        // same place is enough, as the break cannot begin another match.
        for (size_t at = translated.find(L"\\n"); at != std::wstring::npos; at = translated.find(L"\\n", at)) {
            translated.replace(at, 2, L"\n");
        }
    }
    --hostDepth;
    // Overwritten by the next call: the plug-in must copy it at once.
    return scene->translateGivesNull ? nullptr : translated.c_str();
}

}  // namespace

bool InFakeHost()
{
    return hostDepth > 0;
}

VIDEO_INFO FakeVideo(int rate, int scale, int frames)
{
    VIDEO_INFO info{};
    // In seconds: 300 frames at 30000 / 1001 give 300 * 1001 / 30000 = 10.01. The cast comes
    // first, so the product cannot overflow an int and the division keeps its fraction.
    info.total_time = static_cast<double>(frames) * scale / rate;
    info.frame_num = frames;
    info.track_num = 1;
    info.width = 1920;
    info.height = 1080;
    info.rate = rate;
    info.scale = scale;
    return info;
}

FakeObject FakeTimeControl(int layer, int start, int end, std::optional<std::string> layerRange)
{
    // With video false, the object answers for the time control effect alone.
    FakeObject control{layer, start, end, false, ""};
    control.timeControlEffect = true;
    control.layerRange = std::move(layerRange);
    return control;
}

FakeScene::FakeScene()
{
    scene = this;
    info.rate = 30;
    info.scale = 1;
    info.layer_max = 9;
    section.info = &info;
    section.find_object = FindObject;
    section.count_object_effect = CountObjectEffect;
    section.get_object_layer_frame = GetObjectLayerFrame;
    section.get_object_item_value = GetObjectItemValue;
    section.get_object_section_num = GetObjectSectionNum;
    section.get_object_track_info = GetObjectTrackInfo;
    section.get_layer_enable = GetLayerEnable;
    section.find_effect = FindEffect;
    section.get_effect_enable = GetEffectEnable;
    section.get_focus_object = GetFocusObject;
    section.get_selected_object = GetSelectedObject;
    section.get_selected_object_num = GetSelectedObjectNum;
    section.get_mark_frame_list = GetMarkFrameList;
    section.get_mark_frame_memo = GetMarkFrameMemo;
    section.set_mark_frame = SetMarkFrame;
    cache.get_video_file_info = GetVideoFileInfo;
    // Filled by position, so the order here has to agree with the names in Log.
    logger = {Log<0>, Log<1>, Log<2>, Log<3>, Log<4>};
    config.app_data_path = L"C:\\ProgramData\\aviutl2";
    config.translate = Translate;
}

void FakeScene::Enter()
{
    inSection = true;
    // What the index takes is the host's.
    ++hostDepth;
    // Built afresh on each entry, so objects added or moved since the last section are found in
    // this one.
    byLayer.clear();
    for (size_t n = 0; n < objects.size(); ++n) {
        byLayer[objects[n].layer].push_back({objects[n].end, objects[n].start, n});
    }
    // A layer is in the map only once an object was put there, so found is not empty and size() -
    // 1 below does not wrap.
    for (auto& [layer, found] : byLayer) {
        std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.end < b.end; });
        // From the last back: each keeps the least start of itself and those after, the first given at a tie.
        for (size_t n = found.size() - 1; n-- > 0;) {
            // Take A over 0 to 50 and B over 10 to 20. By end the order is B, A, and B's entry
            // takes over start 0 and A's index, so a search from frame 15 gives A, which starts
            // first. Without this step it would give B.
            const Found& next = found[n + 1];
            if (next.start < found[n].start || (next.start == found[n].start && next.object < found[n].object)) {
                found[n].start = next.start;
                found[n].object = next.object;
            }
        }
    }
    --hostDepth;
}

FakeScene::~FakeScene()
{
    scene = nullptr;
}
