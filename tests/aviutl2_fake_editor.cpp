#include "aviutl2_fake_editor.h"

#include <cstdint>

namespace {

FakeScene* scene = nullptr;
std::string itemText;  // what get_object_item_value gave last, overwritten by the next call

void Enter(const char* call)
{
    if (!scene->inSection) {
        scene->faults.push_back(std::string(call) + " called outside the edit section");
    }
}

FakeObject* Object(OBJECT_HANDLE handle)
{
    size_t index = reinterpret_cast<uintptr_t>(handle) - 1;
    if (index >= scene->objects.size()) {
        scene->faults.push_back("a handle the scene never gave");
        return nullptr;
    }
    return &scene->objects[index];
}

OBJECT_HANDLE Handle(size_t index)
{
    return reinterpret_cast<OBJECT_HANDLE>(index + 1);
}

OBJECT_HANDLE FindObject(int layer, int frame)
{
    Enter("find_object");
    OBJECT_HANDLE found = nullptr;
    int foundStart = 0;
    for (size_t n = 0; n < scene->objects.size(); ++n) {
        const FakeObject& object = scene->objects[n];
        if (object.layer == layer && object.end >= frame && (found == nullptr || object.start < foundStart)) {
            found = Handle(n);
            foundStart = object.start;
        }
    }
    return found;
}

int CountObjectEffect(OBJECT_HANDLE handle, const wchar_t* effect)
{
    Enter("count_object_effect");
    FakeObject* object = Object(handle);
    return object != nullptr && object->video && std::wstring(effect) == L"動画ファイル" ? 1 : 0;
}

OBJECT_LAYER_FRAME GetObjectLayerFrame(OBJECT_HANDLE handle)
{
    Enter("get_object_layer_frame");
    FakeObject* object = Object(handle);
    return object == nullptr ? OBJECT_LAYER_FRAME{} : OBJECT_LAYER_FRAME{object->layer, object->start, object->end};
}

const char* GetObjectItemValue(OBJECT_HANDLE handle, const wchar_t* effect, const wchar_t* item)
{
    Enter("get_object_item_value");
    FakeObject* object = Object(handle);
    if (object == nullptr || !object->video || std::wstring(effect) != L"動画ファイル") {
        return nullptr;
    }
    std::wstring key = item;
    itemText = key == L"ファイル" ? object->file
               : key == L"再生位置" ? object->position
               : key == L"再生速度" ? object->speed
                                    : "";
    return itemText.c_str();
}

OBJECT_HANDLE GetFocusObject()
{
    Enter("get_focus_object");
    return scene->focus < 0 ? nullptr : Handle(static_cast<size_t>(scene->focus));
}

OBJECT_HANDLE GetSelectedObject(int index)
{
    Enter("get_selected_object");
    if (index < 0 || static_cast<size_t>(index) >= scene->selected.size()) {
        return nullptr;
    }
    return Handle(static_cast<size_t>(scene->selected[static_cast<size_t>(index)]));
}

int GetSelectedObjectNum()
{
    Enter("get_selected_object_num");
    return static_cast<int>(scene->selected.size());
}

int GetMarkFrameList(int* list, int count)
{
    Enter("get_mark_frame_list");
    if (list == nullptr) {
        return static_cast<int>(scene->marks.size());
    }
    int n = 0;
    for (auto it = scene->marks.begin(); it != scene->marks.end() && n < count; ++it) {
        list[n++] = it->first;
    }
    return n;
}

const wchar_t* GetMarkFrameMemo(int frame)
{
    Enter("get_mark_frame_memo");
    auto it = scene->marks.find(frame);
    return it == scene->marks.end() ? nullptr : it->second.c_str();
}

void SetMarkFrame(int frame, const wchar_t* memo)
{
    Enter("set_mark_frame");
    scene->markCalls.push_back(frame);
    if (scene->marks.count(frame) != 0) {
        scene->faults.push_back("set_mark_frame on frame " + std::to_string(frame) +
                                ", already marked: its memo is lost");
    }
    scene->marks[frame] = memo == nullptr ? L"" : memo;
}

void Log(LOG_HANDLE*, const wchar_t* message)
{
    scene->log.push_back(message);
}

}  // namespace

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
    section.get_focus_object = GetFocusObject;
    section.get_selected_object = GetSelectedObject;
    section.get_selected_object_num = GetSelectedObjectNum;
    section.get_mark_frame_list = GetMarkFrameList;
    section.get_mark_frame_memo = GetMarkFrameMemo;
    section.set_mark_frame = SetMarkFrame;
    logger = {Log, Log, Log, Log, Log};
}

FakeScene::~FakeScene()
{
    scene = nullptr;
}
