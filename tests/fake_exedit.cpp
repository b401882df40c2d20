/*
 * Builds an image of ExEdit's memory for tests: its module's variables, object table, extra data
 * and filter records, each in byte regions keyed by 32-bit start address. The constructor lays out
 * the regions before it writes the first values into them; the Add methods then append records,
 * putting a record's extra data in place first and raising the object count last. On Windows the
 * regions sit at their real addresses, and elsewhere the memory functions here look addresses up
 * in the one live fake.
 */
#include "fake_exedit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "exedit_memory.h"

namespace {

FakeExEdit* current = nullptr;

// The extra data's room: what the largest record takes, for each record the
// table holds.
constexpr size_t extraPerRecord = 512;
constexpr int standardDrawId = 10;

}  // namespace

#ifndef _WIN32
// Fails as soon as a byte lies in no range, by which time the start of out may already be written.
// A size of 0 at an acceptable address succeeds without any lookup.
bool ReadEditorMemory(uint64_t address, void* out, size_t size)
{
    if (current == nullptr || address == 0 || address > UINT32_MAX) {
        return false;
    }
    // Piece by piece, as real memory runs on from one allocation to the next.
    auto* into = static_cast<unsigned char*>(out);
    while (size > 0) {
        auto at = static_cast<uint32_t>(address);
        size_t piece = 0;
        // upper_bound gives the first range that starts after the address, so the one before it is
        // the only candidate to hold it, as long as ranges do not overlap.
        auto zeros = current->zeros.upper_bound(at);
        auto region = current->regions.upper_bound(at);
        // Zero ranges are tried before regions. Ends are summed in 64 bits, so a range that
        // reaches the top of the 32-bit space does not wrap.
        if (zeros != current->zeros.begin() && address < uint64_t{std::prev(zeros)->first} + std::prev(zeros)->second) {
            piece = std::min<uint64_t>(size, uint64_t{std::prev(zeros)->first} + std::prev(zeros)->second - address);
            std::memset(into, 0, piece);
        } else if (region != current->regions.begin() &&
                   address < uint64_t{std::prev(region)->first} + std::prev(region)->second.size()) {
            --region;
            uint64_t offset = address - region->first;
            // Cut at the region's end: 120 bytes read from offset 40 of a 100-byte region take 60
            // here, and the other 60 need a range that starts right behind it.
            piece = std::min<uint64_t>(size, region->second.size() - offset);
            std::memcpy(into, region->second.data() + offset, piece);
        } else {
            return false;
        }
        into += piece;
        address += piece;
        size -= piece;
    }
    return true;
}

// Bytes that lie within one region are given in place, so the view shows later writes to them and
// lasts only while that region's storage stays put.
const unsigned char* EditorMemoryView(uint64_t address, size_t size)
{
    if (current == nullptr || address == 0 || address > UINT32_MAX || size == 0) {
        return nullptr;
    }
    auto region = current->regions.upper_bound(static_cast<uint32_t>(address));
    if (region != current->regions.begin()) {
        --region;
        uint64_t offset = address - region->first;
        if (offset + size <= region->second.size()) {
            return region->second.data() + offset;
        }
    }
    // Anywhere else, zeros among them, a copy, which lasts until the next call.
    current->viewCopy.resize(size);
    return ReadEditorMemory(address, current->viewCopy.data(), size) ? current->viewCopy.data() : nullptr;
}

bool EditorModuleFileName(uint64_t base, std::wstring* path)
{
    if (current == nullptr || base != current->base) {
        return false;
    }
    *path = current->modulePath;
    return true;
}

#endif

// Callers must use the returned address, since on Windows fakeStart is ignored. The bytes start as
// zeros, and the region must not be resized later: on Windows its address would no longer be true,
// and references from Record would dangle.
uint32_t FakeExEdit::AddRegion([[maybe_unused]] uint32_t fakeStart, size_t size)
{
#ifdef _WIN32
    // The real address of bytes that stay where they are.
    std::vector<unsigned char> bytes(size);
    auto start = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bytes.data()));
    // Moving the vector hands over its buffer, so the address taken above still holds.
    regions[start] = std::move(bytes);
    return start;
#else
    regions[fakeStart].resize(size);
    return fakeStart;
#endif
}

uint32_t FakeExEdit::AddModule()
{
#ifdef _WIN32
    // One block: ExEdit's places are real addresses from its base.
    return AddRegion(0, 0x1E1000);
#else
    // Only the places ExEdit keeps what is read, each a region of its own
    // at its offset, so that a fake costs little to make.
    constexpr uint32_t start = 0x10000000;
    // Off Windows, a read of the module outside these places fails, so a further variable that the
    // plug-in reads needs an entry here.
    const std::pair<uint32_t, size_t> places[] = {
        {exedit::objectCountAt, 4},
        {exedit::filterTableAt, 4 * 128},
        {exedit::layerTableAt, sizeof(EXEDIT_LAYER) * exedit::layerCount},
        {exedit::shownSceneAt, 4},
        {exedit::objectCapacityAt, 12},  // the capacity, the table and the extra data
    };
    for (const auto& [offset, size] : places) {
        AddRegion(start + offset, size);
    }
    return start;
#endif
}

FakeExEdit::FakeExEdit(int tableCapacity) : capacity(tableCapacity)
{
    current = this;
    base = AddModule();
    // Eight records more than the capacity that is announced below.
    tableStart = AddRegion(0x20000000, size_t(capacity + 8) * sizeof(EXEDIT_OBJECT));
    // The floor of 524288 bytes holds up to a capacity of 1016; a capacity of 2000 takes 2008 *
    // 512 = 1028096.
    extraStart = AddRegion(0x30000000, std::max(size_t{1} << 19, size_t(capacity + 8) * extraPerRecord));
    filtersStart = AddRegion(0x40000000, 4096);
    Poke(uint64_t{base} + exedit::objectCapacityAt, int32_t{capacity});
    Poke(uint64_t{base} + exedit::objectCountAt, int32_t{0});
    Poke(uint64_t{base} + exedit::objectTableAt, uint32_t{0});  // null before any object
    Poke(uint64_t{base} + exedit::extraDataAt, extraStart);
    Poke(uint64_t{base} + exedit::shownSceneAt, int32_t{0});

    // 動画ファイル and 時間制御, with their names and checks' defaults after them.
    auto addFilter = [&](int id, uint32_t at, const char* name, int tracks, int checks, uint32_t flag) {
        // Each filter gets a 256-byte block: the record at its start, the name from byte 64 and
        // the check defaults from byte 128. The name, with its null, must therefore fit in 64
        // bytes.
        EXEDIT_FILTER record{};
        record.flag = flag;
        record.name = at + 64;
        record.track_n = tracks;
        record.check_n = checks;
        record.check_default = at + 128;
        Poke(at, record);
        // Written after the record, so the name stands whatever the record's length.
        std::memcpy(regions[filtersStart].data() + (at + 64 - filtersStart), name, std::strlen(name) + 1);
        Poke(uint64_t{base} + exedit::filterTableAt + 4 * uint64_t(id), at);
    };
    addFilter(exedit::videoFilterId, filtersStart, exedit::videoFilterName, 2, 3, 0);
    addFilter(exedit::timeControlFilterId, filtersStart + 256, exedit::timeControlFilterName, 3, 1,
              EXEDIT_FILTER_FLAG_CONTROL);
    // ループ再生 and アルファチャンネルを読み込む off, 参照ファイル a button.
    Poke(uint64_t{filtersStart} + 128, std::array<int32_t, 3>{0, 0, exedit::buttonDefault});

    information = exedit::information092;
    // Points into the information member, so changing that string later means setting this pointer
    // again.
    filter.information = information.c_str();
    filter.dll_hinst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(base));
}

FakeExEdit::~FakeExEdit()
{
    current = nullptr;
}

// The index is not checked: AddRecord uses this for the slot just past the last object, and the
// table has room up to index capacity + 7.
EXEDIT_OBJECT& FakeExEdit::Record(int index)
{
    return *reinterpret_cast<EXEDIT_OBJECT*>(regions[tableStart].data() + size_t(index) * sizeof(EXEDIT_OBJECT));
}

// The index returned is the count before the call. The table's address is set here too, which ends
// its null state with the first object.
int FakeExEdit::AddRecord(const EXEDIT_OBJECT& record)
{
    int index = static_cast<int>(objects++);
    Record(index) = record;
    Poke(uint64_t{base} + exedit::objectCountAt, static_cast<int32_t>(objects));
    Poke(uint64_t{base} + exedit::objectTableAt, tableStart);
    return index;
}

// Returns where the block starts, not where the data does, for use as a record's extra_offset. The
// region does not grow, so the data must fit in what is left.
uint32_t FakeExEdit::AddExtra(const void* bytes, size_t size, uint32_t filterOffset)
{
    // Each filter's data is 4 bytes past where its offsets point.
    uint32_t offset = extraUsed;
    std::memcpy(regions[extraStart].data() + offset + filterOffset + 4, bytes, size);
    // Rounded up to a multiple of 4: 6 bytes at filterOffset 0 fill bytes 4 to 9 of the block, and
    // the next block starts 12 on.
    extraUsed += static_cast<uint32_t>(filterOffset + size + 4 + 3) & ~3u;
    return offset;
}

// The address for the object's first filter, 4 bytes before its data. For a video cut into
// sections, pass the leader's index, as the later sections have an extra_offset of 0.
uint32_t FakeExEdit::ExtraOf(int index)
{
    const EXEDIT_OBJECT& record = Record(index);
    return extraStart + record.extra_offset + record.filter[0].extra_offset;
}

namespace {

EXEDIT_OBJECT Blank(int layer, int first, int last, uint32_t flag)
{
    EXEDIT_OBJECT record{};
    record.flag = flag;
    record.layer = layer;
    record.layer_again = layer;
    record.frame_begin = first;
    record.frame_end = last;
    record.index_midpt_leader = -1;
    for (EXEDIT_OBJECT_FILTER& filter : record.filter) {
        // Zero would name the filter table's first entry, so unused slots need -1.
        filter.id = -1;
    }
    return record;
}

}  // namespace

// Cuts are the first frames of the later sections, in rising order within the video: 0 to 99 cut
// at 30 and 60 gives 0 to 29, 30 to 59 and 60 to 99. Returns the first section's index.
int FakeExEdit::AddSections(const FakeExEditVideo& video, const std::vector<int>& cuts)
{
    EXEDIT_OBJECT record = Blank(video.layer, video.first, video.last, 0x00010001);
    record.scene_set = video.scene;
    // The middle numbers are where each filter's tracks and checks begin in the record's shared
    // arrays: two tracks from 0, six from 2 and three from 8 make 11, and the checks are three,
    // none and one.
    record.filter[0] = {exedit::videoFilterId, 0, 0, videoExtraOffset};
    record.filter[1] = {standardDrawId, 2, 3, videoExtraOffset + sizeof(EXEDIT_VIDEO_EXTRA)};
    if (video.timeControlFilter) {
        record.filter[2] = {exedit::timeControlFilterId, 8, 3, 0};
    }
    // Bit 0 is what tells a filter that is on from one that is off.
    record.filter_status[0] = video.filterOn ? 0x05 : 0x04;
    record.filter_status[1] = 0x05;
    record.filter_status[2] = 0x05;
    record.track_n = video.timeControlFilter ? 11 : 8;
    record.check_n = video.timeControlFilter ? 4 : 3;
    record.track_value_left[0] = video.position;
    record.track_value_left[1] = video.speed;
    // Under 移動無し ExEdit keeps 1 as 再生位置's end, whatever it shows.
    record.track_value_right[0] = 1;
    record.track_value_right[1] = video.speed;
    record.track_mode[0].mode = video.positionMode;
    record.track_mode[1].mode = video.speedMode;
    record.check_value[0] = video.loop ? 1 : 0;

    EXEDIT_VIDEO_EXTRA extra{};
    // A shorter path is followed by the zeros set above; one that fills the field has no null
    // after it, and a longer one is cut.
    std::memcpy(extra.file, video.path.data(), std::min(video.path.size(), sizeof extra.file));
    extra.frame_n = video.clipFrames;
    extra.video_rate = video.clipRate;
    extra.video_scale = video.clipScale;
    record.extra_offset = AddExtra(&extra, sizeof extra, videoExtraOffset);

    if (cuts.empty()) {
        return AddRecord(record);
    }
    // Taken before any section is added, so the first section names itself as leader.
    int leader = static_cast<int>(objects);
    int from = video.first;
    for (size_t n = 0; n <= cuts.size(); ++n) {
        EXEDIT_OBJECT section = record;
        section.index_midpt_leader = leader;
        section.frame_begin = from;
        section.frame_end = n < cuts.size() ? cuts[n] - 1 : video.last;
        if (n > 0) {
            // Only the leader points at the extra data, so the file of a later section has to be
            // found through its index_midpt_leader.
            section.extra_offset = 0;
        }
        AddRecord(section);
        from = section.frame_end + 1;
    }
    return leader;
}

int FakeExEdit::Add(const FakeExEditVideo& video)
{
    return AddSections(video, {});
}

int FakeExEdit::Add(const FakeExEditControl& control)
{
    EXEDIT_OBJECT record = Blank(control.layer, control.first, control.last, 0x00180001);
    record.filter[0] = {exedit::timeControlFilterId, 0, 0, controlExtraOffset};
    record.filter_status[0] = control.on ? 0x05 : 0x04;
    record.track_n = 3;
    record.check_n = 1;
    // The range lives in the extra data, not in a check or a track. The scene stays 0, as Blank
    // leaves it.
    EXEDIT_CONTROL_EXTRA extra{control.range};
    record.extra_offset = AddExtra(&extra, sizeof extra, controlExtraOffset);
    return AddRecord(record);
}

void FakeExEdit::AddUnused()
{
    // Flag 0, where the other kinds of object set bit 0. The slot still counts, so objects added
    // later get higher indexes.
    EXEDIT_OBJECT record = Blank(0, 0, 0, 0);
    AddRecord(record);
}

void FakeExEdit::AddOther(int layer, int first, int last)
{
    // 図形, with 標準描画: no video, no time control.
    EXEDIT_OBJECT record = Blank(layer, first, last, 0x00010001);
    record.filter[0] = {13, 0, 0, 0};
    record.filter[1] = {standardDrawId, 4, 0, 0};
    record.filter_status[0] = 0x05;
    AddRecord(record);
}

void FakeExEdit::ShowScene(int scene)
{
    Poke(uint64_t{base} + exedit::shownSceneAt, int32_t{scene});
}

void FakeExEdit::HideLayer(int layer)
{
    // Replaces the layer's whole entry. The layer counts from 0 and must be below layerCount,
    // where the table ends.
    Poke(uint64_t{base} + exedit::layerTableAt + uint64_t(layer) * sizeof(EXEDIT_LAYER),
         EXEDIT_LAYER{EXEDIT_LAYER_FLAG_HIDDEN, 0});
}
