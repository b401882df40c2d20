// Fuzzes the .auf's 拡張編集 command over timelines a fake ExEdit 0.92 holds.
// Input: byte 0, the records (low 2 bits + 1); byte 1, the scene shown (3:
// another) and the edit's rate (bit 2: 60 fps, else 30); then 12 bytes per
// record: kind (bit 0 a time control, bit 1 mid-points, bit 2 filter off,
// bit 3 loop, bit 4 参照ファイル, bit 5 a hidden layer, bit 6 another scene,
// bit 7 a 時間制御 filter), layer, first (2 bytes), length, 再生位置 (2
// bytes), 再生速度 (0: 100 %, else byte x 10), modes (low nibble 再生位置's,
// high 再生速度's), the clip's frames (2 bytes), the control's range; then
// up to 8 pokes of 3 bytes (record, offset in it, byte) that spoil a
// record as it lies in the table, a 0xFF record ending them; the rest is
// the list, the same for every clip.
//
// Whatever the memory holds, the command must not crash, must change
// nothing but mark bits, only on frames of the edit inside some video
// object, must close every list it opened, and must show at most one box,
// in code page 932; nothing is marked while another scene is shown.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "distinct_status.h"
#include "exedit_command.h"
#include "fake_exedit.h"
#include "fake_host.h"
#include "memory_list_file.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "ExEdit command invariant broken: %s\n", what);
        std::abort();
    }
}

constexpr int editFrames = 48;

// A code page 932 text: every lead byte followed by a trail byte.
bool Cp932Text(const std::string& text)
{
    for (size_t at = 0; at < text.size(); ++at) {
        auto c = static_cast<unsigned char>(text[at]);
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            if (++at == text.size()) {
                return false;
            }
            auto trail = static_cast<unsigned char>(text[at]);
            if (trail < 0x40 || trail == 0x7F || trail > 0xFC) {
                return false;
            }
        }
    }
    return true;
}

struct Span {
    int first;
    int last;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    constexpr size_t recordBytes = 12;
    if (size < 2) {
        return 0;
    }
    size_t records = (data[0] & 3) + 1;
    bool otherScene = (data[1] & 3) == 3;
    size_t at = 2;
    if (size < at + records * recordBytes) {
        return 0;
    }

    FakeHost host;
    host.frames = DistinctFrames(editFrames);
    host.videoRate = data[1] & 4 ? 60 : 30;
    FakeExEdit exedit(16);
    FILTER other{};
    other.information = "another filter";
    host.filters = {&other, &exedit.filter};

    std::vector<int> indexes;
    for (size_t n = 0; n < records; ++n, at += recordBytes) {
        const unsigned char* r = data + at;
        int layer = r[1] % 8;
        int first = (r[2] | r[3] << 8) % 64;
        int last = first + r[4] % 64;
        if (r[0] & 1) {
            indexes.push_back(exedit.Add(FakeExEditControl{layer, first, last, r[11] % 4, (r[0] & 4) == 0}));
            continue;
        }
        FakeExEditVideo video;
        video.layer = layer;
        video.first = first;
        video.last = last;
        video.path = "C:\\rec\\" + std::to_string(n % 2) + ".ts";
        video.position = static_cast<int16_t>(r[5] | r[6] << 8);
        video.speed = r[7] == 0 ? 1000 : r[7] * 10;
        video.positionMode = static_cast<int16_t>(r[8] & 0x0F);
        video.speedMode = static_cast<int16_t>(r[8] >> 4);
        video.clipFrames = r[9] | r[10] << 8;
        video.clipRate = host.videoRate;
        video.filterOn = (r[0] & 4) == 0;
        video.loop = (r[0] & 8) != 0;
        video.scene = r[0] & 64 ? 1 : 0;
        video.timeControlFilter = (r[0] & 128) != 0;
        if (r[0] & 32) {
            exedit.HideLayer(layer);
        }
        if (r[0] & 2 && last > first) {
            indexes.push_back(exedit.AddSections(video, {first + 1}));
        } else {
            indexes.push_back(exedit.Add(video));
        }
    }
    for (int poke = 0; poke < 8 && at + 3 <= size && data[at] != 0xFF; ++poke, at += 3) {
        size_t record = data[at] % records;
        size_t offset = (data[at + 1] * 6u) % sizeof(EXEDIT_OBJECT);
        reinterpret_cast<unsigned char*>(&exedit.Record(indexes[record]))[offset] = data[at + 2];
    }
    if (at < size && data[at] == 0xFF) {
        ++at;
    }
    if (otherScene) {
        exedit.ShowScene(1);
    }
    SetMemoryListFile(data + at, size - at, 0, SIZE_MAX);

    host.Send(WM_FILTER_INIT);
    host.Choose(exeditMenuId);

    // The videos as the table holds them, pokes and all.
    std::vector<Span> videos;
    for (int index = 0; index < exedit.capacity; ++index) {
        const EXEDIT_OBJECT& record = exedit.Record(index);
        if ((record.flag & EXEDIT_OBJECT_FLAG_IN_USE) != 0 && record.filter[0].id == exedit::videoFilterId) {
            videos.push_back({record.frame_begin, record.frame_end});
        }
    }

    Check(OpenMemoryListFiles() == 0, "a list was left open");
    Check(host.boxes.size() == 1, "not one box");
    for (const FakeHost::Box& box : host.boxes) {
        Check(!box.text.empty() && Cp932Text(box.text), "a box not in code page 932");
    }
    Check(host.Captions().empty(), "the command set the caption");
    Check(host.frames.size() == static_cast<size_t>(editFrames), "the edit changed its length");
    for (int n = 0; n < editFrames; ++n) {
        FRAME_STATUS status = host.frames[static_cast<size_t>(n)];
        FRAME_STATUS expected = DistinctStatus(n);
        bool marked = (status.edit_flag & ~expected.edit_flag) == EDIT_FRAME_EDIT_FLAG_MARKFRAME;
        status.edit_flag = expected.edit_flag;
        Check(std::memcmp(&status, &expected, sizeof status) == 0, "a status changed but for its mark");
        if (!marked) {
            continue;
        }
        Check(!otherScene, "a mark while another scene is shown");
        bool inside = false;
        for (const Span& video : videos) {
            inside = inside || (n >= video.first && n <= video.last);
        }
        Check(inside, "a mark outside every video object");
    }
    return 0;
}
