#include "exedit_timeline.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "exedit_abi.h"
#include "exedit_memory.h"

namespace {

// Addresses are 64-bit so that a 32-bit base plus an offset cannot wrap round to a low address.
template <typename T>
bool Read(uint64_t address, T* out)
{
    return ReadEditorMemory(address, out, sizeof *out);
}

// A text ExEdit points to equals text, its zero included. Read a byte at a
// time: a short text may end just before a page that is not there.
bool TextIs(uint32_t address, const char* text)
{
    for (size_t n = 0;; ++n) {
        char c;
        // The ending zero is compared like any other character, so "ab" against "abc" fails at n =
        // 2 and neither text is read past its end.
        if (!Read(uint64_t{address} + n, &c) || c != text[n]) {
            return false;
        }
        if (c == '\0') {
            return true;
        }
    }
}

// ExEdit's filter of that id, where it has the name expected.
bool FilterNamed(uint32_t base, int id, const char* name, EXEDIT_FILTER* filter)
{
    // The table holds 4-byte pointers: id 3's lies 12 bytes in. Each read depends on the one
    // before, so the order of the && chain matters.
    uint32_t address = 0;
    return Read(uint64_t{base} + exedit::filterTableAt + 4 * uint64_t(id), &address) && Read(address, filter) &&
           TextIs(filter->name, name);
}

bool FiltersAsKnown(uint32_t base)
{
    EXEDIT_FILTER video{};
    EXEDIT_FILTER timeControl{};
    // 参照ファイル is a button, which keeps no setting that could move frames;
    // a check in its place could, and is another layout.
    int32_t referenceDefault = 0;
    return FilterNamed(base, exedit::videoFilterId, exedit::videoFilterName, &video) &&
           video.track_n == exedit::videoTracks && video.check_n == exedit::videoChecks &&
           Read(uint64_t{video.check_default} + 4 * exedit::referenceCheck, &referenceDefault) &&
           referenceDefault == exedit::buttonDefault &&
           FilterNamed(base, exedit::timeControlFilterId, exedit::timeControlFilterName, &timeControl);
}

uint64_t RecordAddress(uint32_t table, int index)
{
    return uint64_t{table} + uint64_t(index) * sizeof(EXEDIT_OBJECT);
}

// Records looked at in place at a time: the table's pages are looked at
// once for each so many, not a record copied at a time.
constexpr int recordsInView = 256;

// What the snapshot reads of a record in place, its tracks' values and
// modes apart, which only a video's two are read of (ReadVideo); the rest
// of *record is left as it is.
void CopyRecord(const unsigned char* bytes, EXEDIT_OBJECT* record)
{
    auto* into = reinterpret_cast<unsigned char*>(record);
    constexpr size_t head = offsetof(EXEDIT_OBJECT, track_value_left);
    std::memcpy(into, bytes, head);
    constexpr size_t extra = offsetof(EXEDIT_OBJECT, extra_offset);
    std::memcpy(into + extra, bytes + extra, sizeof record->extra_offset);
    constexpr size_t tail = offsetof(EXEDIT_OBJECT, layer_again);
    std::memcpy(into + tail, bytes + tail, sizeof(EXEDIT_OBJECT) - tail);
}
static_assert(offsetof(EXEDIT_OBJECT, scene_set) + sizeof(int32_t) == sizeof(EXEDIT_OBJECT));

// A field of a record in place, at its offset.
template <typename T>
T FieldAt(const unsigned char* record, size_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// record: what CopyRecord took of bytes, the record in place.
void ReadVideo(const EXEDIT_OBJECT& record, const unsigned char* bytes, uint32_t extraStart, ExEditPaths* paths,
               ExEditObject* object)
{
    const EXEDIT_OBJECT_FILTER& video = record.filter[0];
    int track = video.track_begin;
    int check = video.check_begin;
    object->tracksRead = track >= 0 && check >= 0 && record.track_n <= exedit::objectTracks &&
                         record.check_n <= exedit::objectChecks && track + exedit::videoTracks <= record.track_n &&
                         check + exedit::videoChecks <= record.check_n;
    if (object->tracksRead) {
        auto value = [&](int at) {
            return FieldAt<int32_t>(bytes, offsetof(EXEDIT_OBJECT, track_value_left) + 4 * size_t(track + at));
        };
        auto mode = [&](int at) {
            return FieldAt<EXEDIT_TRACK_MODE>(bytes, offsetof(EXEDIT_OBJECT, track_mode) + 4 * size_t(track + at)).mode;
        };
        object->position = value(exedit::positionTrack);
        object->speed = value(exedit::speedTrack);
        object->positionMode = mode(exedit::positionTrack);
        object->speedMode = mode(exedit::speedTrack);
    }
    for (int n = 1; n < exedit::objectFilters && record.filter[n].id != -1; ++n) {
        object->holdsTimeControl = object->holdsTimeControl || record.filter[n].id == exedit::timeControlFilterId;
    }
    EXEDIT_VIDEO_EXTRA extra{};
    object->clip.read = extraStart != 0 &&
                        Read(ExEditExtraAddress(extraStart, record.extra_offset, video.extra_offset), &extra);
    if (!object->clip.read) {
        return;
    }
    if (std::memchr(extra.file, '\0', sizeof extra.file) != nullptr) {
        std::string_view path = extra.file;
        auto found = paths->find(path);
        object->clip.path = found != paths->end() ? &*found : &*paths->emplace(path).first;
    }
    object->clip.frames = extra.frame_n;
    object->clip.rate = extra.video_rate;
    object->clip.scale = extra.video_scale;
}

// range is assigned even when the read fails, so rangeRead must be looked at first.
void ReadControl(const EXEDIT_OBJECT& record, uint32_t extraStart, ExEditObject* object)
{
    EXEDIT_CONTROL_EXTRA extra{};
    object->rangeRead = extraStart != 0 &&
                        Read(ExEditExtraAddress(extraStart, record.extra_offset, record.filter[0].extra_offset), &extra);
    object->range = extra.range;
}

}  // namespace

ExEditRead ReadExEditTimeline(uint32_t base, std::vector<ExEditObject>* objects, ExEditPaths* paths)
{
    objects->clear();
    paths->clear();
    int scene = 0;
    if (!Read(uint64_t{base} + exedit::shownSceneAt, &scene)) {
        return ExEditRead::Unexpected;
    }
    if (scene != exedit::rootScene) {
        return ExEditRead::OtherScene;
    }
    int count = 0;
    int capacity = 0;
    uint32_t table = 0;
    uint32_t extraStart = 0;
    EXEDIT_LAYER layers[exedit::layerCount];
    if (!FiltersAsKnown(base) || !Read(uint64_t{base} + exedit::objectCountAt, &count) ||
        !Read(uint64_t{base} + exedit::objectCapacityAt, &capacity) ||
        !Read(uint64_t{base} + exedit::objectTableAt, &table) ||
        !Read(uint64_t{base} + exedit::extraDataAt, &extraStart) || !Read(uint64_t{base} + exedit::layerTableAt, &layers) ||
        count < 0 || count > capacity || count > exedit::maxRecords || (count > 0 && table == 0)) {
        return ExEditRead::Unexpected;
    }

    objects->reserve(static_cast<size_t>(count));
    // Leaders out of the table already told of, each by the section met first.
    std::vector<int> strayLeaders;
    EXEDIT_OBJECT record{};
    const unsigned char* view = nullptr;  // of the records from index on
    for (int index = 0; index < count; ++index) {
        if (index % recordsInView == 0) {
            int records = std::min(recordsInView, count - index);
            view = EditorMemoryView(RecordAddress(table, index), size_t(records) * sizeof(EXEDIT_OBJECT));
            if (view == nullptr) {
                return ExEditRead::Unexpected;
            }
        }
        const unsigned char* bytes = view + size_t(index % recordsInView) * sizeof(EXEDIT_OBJECT);
        CopyRecord(bytes, &record);
        int id = record.filter[0].id;
        if ((record.flag & EXEDIT_OBJECT_FLAG_IN_USE) == 0 || record.scene_set != exedit::rootScene ||
            (id != exedit::videoFilterId && id != exedit::timeControlFilterId)) {
            continue;
        }
        ExEditObject object{};
        object.kind = id == exedit::videoFilterId ? ObjectKind::Video : ObjectKind::TimeControl;
        object.recordAsKnown = record.layer >= 0 && record.layer < exedit::layerCount &&
                               record.layer_again == record.layer && record.frame_begin >= 0 &&
                               record.frame_end >= record.frame_begin;
        object.layer = record.layer;
        object.first = record.frame_begin;
        object.last = record.frame_end;
        object.start = record.frame_begin;
        int leader = record.index_midpt_leader;
        object.midPoints = leader != -1;
        // A video is told of once, by its first section; each section of a
        // control retimes on its own frames.
        if (object.midPoints && leader != index && (leader < 0 || leader >= count)) {
            bool told = std::find(strayLeaders.begin(), strayLeaders.end(), leader) != strayLeaders.end();
            if (!told) {
                strayLeaders.push_back(leader);
            } else if (object.kind == ObjectKind::Video) {
                continue;
            }
        } else if (object.midPoints && leader != index) {
            if (object.kind == ObjectKind::Video) {
                continue;
            }
            int32_t start = 0;
            if (Read(RecordAddress(table, leader) + offsetof(EXEDIT_OBJECT, frame_begin), &start)) {
                object.start = start;
            }
        }
        object.filterOn = (record.filter_status[0] & EXEDIT_FILTER_STATUS_ON) != 0;
        object.layerHidden =
            object.recordAsKnown && (layers[record.layer].flag & EXEDIT_LAYER_FLAG_HIDDEN) != 0;
        if (object.kind == ObjectKind::Video) {
            ReadVideo(record, bytes, extraStart, paths, &object);
        } else {
            ReadControl(record, extraStart, &object);
        }
        objects->push_back(std::move(object));
    }
    // Records not as known first, whose layer and frames say nothing. Their
    // places are sorted, and each object moved once, not at every step; a
    // table in that order already, as one laid out layer by layer is, stays.
    auto before = [](const ExEditObject& a, const ExEditObject& b) {
        if (a.recordAsKnown != b.recordAsKnown) {
            return !a.recordAsKnown;
        }
        return a.layer != b.layer ? a.layer < b.layer : a.first < b.first;
    };
    if (std::is_sorted(objects->begin(), objects->end(), before)) {
        return ExEditRead::Read;
    }
    std::vector<uint32_t> order(objects->size());
    for (size_t n = 0; n < order.size(); ++n) {
        order[n] = static_cast<uint32_t>(n);
    }
    const std::vector<ExEditObject>& read = *objects;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return before(read[x], read[y]); });
    std::vector<ExEditObject> sorted;
    sorted.reserve(order.size());
    for (uint32_t n : order) {
        sorted.push_back(std::move((*objects)[n]));
    }
    objects->swap(sorted);
    return ExEditRead::Read;
}

namespace {

// The module's file is exedit.auf, in any case, in whatever folder.
bool IsExEditModule(uint32_t base)
{
    std::wstring path;
    if (!EditorModuleFileName(base, &path)) {
        return false;
    }
    size_t slash = path.find_last_of(L"\\/");
    size_t name = slash == std::wstring::npos ? 0 : slash + 1;
    constexpr size_t length = sizeof exedit::moduleFileName - 1;
    if (path.size() - name != length) {
        return false;
    }
    for (size_t n = 0; n < length; ++n) {
        wchar_t c = path[name + n];
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
        if (c != static_cast<wchar_t>(exedit::moduleFileName[n])) {
            return false;
        }
    }
    return true;
}

}  // namespace

ExEditFound FindExEdit(EXFUNC* exfunc, uint32_t* base, std::string* information)
{
    if (exfunc->get_filterp == nullptr) {
        return ExEditFound::Missing;
    }
    ExEditFound found = ExEditFound::Missing;
    // The editor gives null past its last filter; the bound is for one that does not.
    for (int id = 0; id < 100000; ++id) {
        FILTER* filter = exfunc->get_filterp(id);
        if (filter == nullptr) {
            break;
        }
        auto address = reinterpret_cast<uintptr_t>(filter->dll_hinst);
        if (address == 0 || address > UINT32_MAX || !IsExEditModule(static_cast<uint32_t>(address))) {
            continue;
        }
        const char* text = filter->information;
        if (text != nullptr && std::strcmp(text, exedit::information092) == 0) {
            *base = static_cast<uint32_t>(address);
            return ExEditFound::Found;
        }
        // The module may list more than one filter: the first one's text is told.
        if (found == ExEditFound::Missing) {
            found = ExEditFound::OtherVersion;
            *information = text != nullptr ? text : "";
        }
    }
    return found;
}
