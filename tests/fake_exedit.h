// A stand-in for 拡張編集 0.92: a module laid out at the offsets of
// exedit_abi.h from a base, its filters, object table, extra data and
// layers, and the FILTER record the editor lists it by. In the native tests
// it is a process memory of 32-bit addresses of its own, which
// ReadEditorMemory and EditorMemoryView read there; in the Wine host, memory of the host's
// 32-bit process, which the .auf reads as it reads ExEdit's.
//
// Objects are written to the table in the order added; the plug-in must not
// take that order for the timeline's.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "exedit_abi.h"
#include "host_abi.h"

struct FakeExEditVideo {
    int layer = 0;  // 0-based, as ExEdit holds them
    int first = 0;
    int last = 0;
    std::string path;  // code page 932
    int clipFrames = 1000;
    int clipRate = 30;
    int clipScale = 1;
    int position = 1;  // 再生位置: the clip's frame plus one
    int speed = 1000;
    int16_t positionMode = EXEDIT_TRACK_MODE_NONE;
    int16_t speedMode = EXEDIT_TRACK_MODE_NONE;
    bool loop = false;
    bool filterOn = true;
    bool timeControlFilter = false;  // a 時間制御 among its own filters
    int scene = 0;
};

// A video as dropped, its clip at 30 fps.
inline FakeExEditVideo ExEditVideo(int layer, int first, int last, const std::string& path)
{
    FakeExEditVideo video;
    video.layer = layer;
    video.first = first;
    video.last = last;
    video.path = path;
    return video;
}

struct FakeExEditControl {
    int layer = 0;
    int first = 0;
    int last = 0;
    int range = 0;
    bool on = true;
};

struct FakeExEdit {
    // Becomes the memory ReadEditorMemory reads, until destroyed. The table
    // holds capacity records, and its memory a few more, so that only the
    // capacity tells where it ends.
    explicit FakeExEdit(int capacity = 1000);
    ~FakeExEdit();
    FakeExEdit(const FakeExEdit&) = delete;
    FakeExEdit& operator=(const FakeExEdit&) = delete;

    // Each gives the record's index in the table. A video with sections
    // gets one record per section, each of [first, last] cut at the given
    // frames, the first holding the extra data.
    int Add(const FakeExEditVideo& video);
    int Add(const FakeExEditControl& control);
    int AddSections(const FakeExEditVideo& video, const std::vector<int>& cuts);
    // A record not in use, or of another kind of object (図形), at the index after the last.
    void AddUnused();
    void AddOther(int layer, int first, int last);

    void ShowScene(int scene);
    void HideLayer(int layer);

    // Writes value at address, where the memory holds it.
    template <typename T>
    void Poke(uint64_t address, const T& value);
    // The record at index, to change what Add wrote.
    EXEDIT_OBJECT& Record(int index);

    FILTER filter{};  // what get_filterp gives for ExEdit
    std::string information;
    // The file the module was loaded from, as the system names it.
    std::wstring modulePath = L"C:\\Program Files\\AviUtl\\exedit.auf";

    // Each filter's extra data lies this far into its object's, as it does
    // for filters after the first.
    static constexpr uint32_t videoExtraOffset = 8;
    static constexpr uint32_t controlExtraOffset = 12;
    // Where the extra data of the record at index starts, the 4 bytes
    // before each filter's own included.
    uint32_t ExtraOf(int index);

    // The memory, by region: start address to bytes.
    std::map<uint32_t, std::vector<unsigned char>> regions;
    // Memory that reads as zeros, start address to size, where no region
    // lies: a table far longer than its records, at no cost (native only).
    std::map<uint32_t, uint32_t> zeros;
    // What EditorMemoryView gave last where no one region holds it.
    std::vector<unsigned char> viewCopy;
    const int capacity;
    // Where the module, the object table, the extra data and the filters are.
    uint32_t base;
    uint32_t tableStart;
    uint32_t extraStart;
    uint32_t filtersStart;

private:
    int AddRecord(const EXEDIT_OBJECT& record);
    uint32_t AddExtra(const void* bytes, size_t size, uint32_t filterOffset);
    uint32_t AddRegion(uint32_t fakeStart, size_t size);
    uint32_t AddModule();
    uint32_t objects = 0;  // records in the table
    uint32_t extraUsed = 0;
};

template <typename T>
void FakeExEdit::Poke(uint64_t address, const T& value)
{
    auto region = regions.upper_bound(static_cast<uint32_t>(address));
    --region;
    std::memcpy(region->second.data() + (address - region->first), &value, sizeof value);
}
