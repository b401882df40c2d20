// The .auf's 拡張編集 command against a fake ExEdit 0.92 laid out at the
// offsets of exedit_abi.h (fake_exedit.h) and the fake editor (fake_host.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "counting_cases.h"
#include "distinct_status.h"
#include "exedit_command.h"
#include "auf_texts.h"
#include "failing_allocations.h"
#include "failing_reads.h"
#include "guide_text.h"
#include "mark_list.h"
#include "open_files.h"
#include "wide_text.h"
#include "fake_exedit.h"
#include "fake_host.h"
#include "temp_dir.h"

namespace {

// Boxes, captions and menu names are code page 932 bytes on the host's side, while the expected
// texts in this source are UTF-8, so what the host received is converted before it is compared.
std::string Utf8(const std::string& cp932)
{
    return Utf8FromCp932(cp932);
}

// CountPlainly in counting_cases.h has the same 300 written into it. The two have to agree, or the
// counts it predicts would be for an edit of another length.
constexpr int editFrames = 300;

// An edit of 300 frames at 30 fps with ExEdit loaded, after another filter.
struct Timeline {
    // The frames and the filter table are in place before WM_FILTER_INIT is sent. A case's lay
    // function runs after this constructor, so it can still replace the rate, the source name, the
    // filters or single frames before Run.
    Timeline()
    {
        // OnlyMarked compares against DistinctStatus(n), so the frames have to start out as
        // exactly those statuses.
        host.frames = DistinctFrames(editFrames);
        // With the window hidden, the marking on open does nothing, so marks come from the command
        // alone. ApartFromTheMarkingOnOpen turns it on again to test the two together.
        host.windowShown = false;
        other.information = "another filter";
        // The table holds pointers to this object's own members, so a Timeline must stay where it
        // was built: a copy would still point into the first one. With ExEdit second, the command
        // has to look past another filter to find it.
        host.filters = {&other, &exedit.filter};
        host.Send(WM_FILTER_INIT);
    }

    // A clip beside its list; no list where list is null.
    std::string Clip(const std::string& name, const char* list)
    {
        // Without a list the path is still returned, which lets a case put an object on the
        // timeline whose list is missing.
        if (list != nullptr) {
            dir.Write(name + ".txt", list);
        }
        // No video file is written here, only the list. The clip's length and rate come from the
        // fake ExEdit's data, not from a file.
        return dir.File(name);
    }

    // Layers and frames count from 0 here and last is included, while the box counts from 1:
    // Video(2, 200, 299, path) is told as layer 3, start frame 201. Unless a case sets position,
    // the object shows video frame 0 on its first frame, so entry n lands on first + n.
    FakeExEditVideo Video(int layer, int first, int last, const std::string& path)
    {
        return ExEditVideo(layer, first, last, path);
    }

    // Clearing first makes the calls and boxes those of this run alone, so a test can run the
    // command twice and look at the second box by itself.
    void Run()
    {
        host.calls.clear();
        host.boxes.clear();
        // FALSE is expected of every run, whether it marks, skips or refuses.
        EXPECT_EQ(host.Choose(exeditMenuId), FALSE);
    }

    // Reads only the mark bit. It serves for failure messages and for the out-of-memory test,
    // where the set of marks isn't known beforehand; OnlyMarked is the stricter check.
    std::set<int> Marked() const
    {
        std::set<int> marked;
        for (int n = 0; n < editFrames; ++n) {
            if ((host.frames[static_cast<size_t>(n)].edit_flag & EDIT_FRAME_EDIT_FLAG_MARKFRAME) != 0) {
                marked.insert(n);
            }
        }
        return marked;
    }

    // Every frame as it started, but for the mark bit on the given ones.
    bool OnlyMarked(const std::set<int>& marked) const
    {
        // The helper returns -1 when every frame matches. The comparison is of whole statuses, so
        // OnlyMarked({}) means that nothing in any frame changed, not just that no mark was added.
        return FirstFrameNotAsMarked(host.frames.data(), editFrames, [&](int n) { return marked.count(n) != 0; }) < 0;
    }

    // An empty string stands for no box, so a missing box shows as a failed comparison instead of
    // a read from an empty vector.
    std::string Box() const
    {
        return host.boxes.empty() ? std::string() : Utf8(host.boxes.back().text);
    }

    std::string Caption() const
    {
        return host.Captions().empty() ? std::string() : Utf8(host.Captions().back());
    }

    // Declared first, so it is built before the host and the fake ExEdit and destroyed after them.
    TempDir dir;
    FakeHost host;
    FakeExEdit exedit;
    FILTER other{};
};

// One timeline and what a run over it must leave: lay builds it on a fresh Timeline, then the
// marks and the box are compared.
struct Case {
    const char* name;
    std::function<void(Timeline&)> lay;
    // All frames that carry the mark after the run, including any that lay marked beforehand, as
    // OnlyMarked checks the final state and not the change.
    std::set<int> marked;
    // The box's whole text, {dir} the fixture's folder and {howto} how to
    // reach the marks; "" for the box of a run with nothing to tell but the
    // marks: their count and how to reach them, with no warning.
    const char* box;
};

// On an object over frames 0 to 99 the entry 100 falls one past its end, leaving 5, 50 and 99. On
// an object starting at frame 10, 5 and 50 become 15 and 60, and 99 would be 109, past its end.
const char* const plainList = "5\n50\n99\n100\n";
// The refusal where no ExEdit 0.92 is found.
const char* const exeditMissing =
    "拡張編集が読み込まれていません。拡張編集 0.92 を入れて AviUtl を起動し直してから、もう一度実行して"
    "ください。マークは付けていません。";

// Where a run's objects show a mark, the box points to the mark list.
const std::string howTo = "マークは「マーク一覧」に並べてあります。行を選ぶと、そのフレームに移動します。";

// Boxes list skipped objects before marked ones, and within each group go by layer and then start,
// not by the order of the table. An object whose layer is out of range has "?" for its layer and
// comes after those with a readable one.
const Case cases[] = {
    {"over a video opened with File > Open",
     [](Timeline& t) { t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList))); },
     {5, 50, 99},
     ""},
    {"in a project ExEdit made from a drop",
     [](Timeline& t) {
         // The open source is then ExEdit's own project and not a recording, yet the marks are the
         // same: the command goes by the objects on the timeline.
         t.host.sourceName = "64x48_30fps_44100Hz.exedit";
         t.host.fileFlag = 3;
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)));
     },
     {5, 50, 99},
     ""},
    {"moved and trimmed: 再生位置 21 at frame 100",
     [](Timeline& t) {
         // 再生位置 counts from 1, so 21 shows video frame 20 on frame 100, and entry n lands on 100 +
         // n - 20. Thus 20, 50 and 79 give 100, 130 and 159, while 19 and 80 give 99 and 160, each
         // one frame outside the object.
         FakeExEditVideo video = t.Video(2, 100, 159, t.Clip("a.ts", "19\n20\n50\n79\n80\n"));
         video.position = 21;
         t.exedit.Add(video);
     },
     {100, 130, 159},
     ""},
    {"a recording cut in two, the middle left out",
     [](Timeline& t) {
         // Entry 10 is shown by the first piece. Entry 120 lands in the second at 50 + 120 - 100 =
         // 70. Entry 60 lies in the part left out: it is past the first piece's end and would be
         // frame 10 for the second, before its start.
         std::string path = t.Clip("a.ts", "10\n60\n120\n");
         FakeExEditVideo second = t.Video(0, 50, 99, path);
         second.position = 101;
         t.exedit.Add(second);  // the table holds them in no order the user sees
         t.exedit.Add(t.Video(0, 0, 49, path));
     },
     {10, 70},
     ""},
    {"the edit ends inside the object",
     [](Timeline& t) { t.exedit.Add(t.Video(0, 250, 349, t.Clip("a.ts", "0\n49\n50\n"))); },
     {250, 299},
     ""},
    {"edit frame 0",
     [](Timeline& t) { t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", "0\n"))); },
     {0},
     ""},
    // Words of 64 bits at their edges: the sanitizer run sees a word short.
    {"an object of 129 frames, marked at its ends and every 64th frame",
     [](Timeline& t) { t.exedit.Add(t.Video(0, 0, 128, t.Clip("a.ts", "0\n63\n64\n127\n128\n"))); },
     {0, 63, 64, 127, 128},
     ""},
    {"an object of 65 frames, marked at its ends",
     [](Timeline& t) { t.exedit.Add(t.Video(1, 150, 214, t.Clip("b.ts", "0\n63\n64\n"))); },
     {150, 213, 214},
     ""},
    {"a one-frame clip",
     [](Timeline& t) {
         // First and last are the same frame, so the object is one frame long and fits a clip of
         // one frame exactly. Entry 0 lands on 7, and entry 1 would need frame 8.
         FakeExEditVideo video = t.Video(0, 7, 7, t.Clip("a.ts", "0\n1\n"));
         video.clipFrames = 1;
         t.exedit.Add(video);
     },
     {7},
     ""},
    {"a 1 fps edit",
     [](Timeline& t) {
         // The clip's rate is lowered along with the edit's, since unequal rates would refuse the
         // object.
         t.host.videoRate = 1;
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", "3\n"));
         video.clipRate = 1;
         t.exedit.Add(video);
     },
     {3},
     ""},
    {"layer 100, the last",
     [](Timeline& t) { t.exedit.Add(t.Video(99, 0, 99, t.Clip("a.ts", "3\n"))); },
     {3},
     ""},
    {"ExEdit as the editor's filter 0",
     [](Timeline& t) {
         // Puts ExEdit at the start of the table, so a search that began at filter 1 would miss
         // it.
         t.host.filters = {&t.exedit.filter, &t.other};
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", "3\n")));
     },
     {3},
     ""},
    {"ExEdit's module named in capitals",
     [](Timeline& t) {
         // The module's file name is matched without regard to case, and the folder it lies in
         // does not matter.
         t.exedit.modulePath = L"D:\\AviUtl\\Plugins\\EXEDIT.AUF";
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", "3\n")));
     },
     {3},
     ""},
    {"a record using every track and check",
     [](Timeline& t) {
         // Both counts are at the most a record can hold and are accepted; UnexpectedMemory sets
         // each one higher and expects a refusal.
         int video = t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", "3\n")));
         t.exedit.Record(video).track_n = exedit::objectTracks;
         t.exedit.Record(video).check_n = exedit::objectChecks;
     },
     {3},
     ""},
    {"an odd record in another scene, and one of an object without video",
     [](Timeline& t) {
         // This record contradicts itself about its layer but belongs to scene 1, and the one
         // below has an impossible layer but is no video. Neither may stop the video in Root or
         // appear in the box.
         FakeExEditVideo elsewhere = t.Video(0, 0, 99, t.Clip("b.ts", "4\n"));
         elsewhere.scene = 1;
         t.exedit.Record(t.exedit.Add(elsewhere)).layer_again = 7;
         t.exedit.AddOther(1, 0, 99);
         // Index 1 is the record AddOther has just made, the second in the table.
         t.exedit.Record(1).layer = 150;
         t.exedit.Add(t.Video(2, 0, 99, t.Clip("a.ts", "3\n")));
     },
     {3},
     ""},
    {"a skipped object is told before a marked one above it",
     [](Timeline& t) {
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", "3\n")));
         FakeExEditVideo fast = t.Video(1, 0, 99, t.Clip("b.ts", "4\n"));
         // Speed is kept in tenths of a percent, so 2000 is 200.0 and 1000 the normal speed.
         fast.speed = 2000;
         t.exedit.Add(fast);
     },
     {3},
     "1 フレームにマークを付けました。\n{howto}\n\nレイヤー 2、開始フレーム 1: {dir}/b.ts\n"
     "このオブジェクトはスキップしました。再生速度が 100.0 ではありません。\n\n"
     "レイヤー 1、開始フレーム 1: {dir}/a.ts\n1 フレームにマークを付けました（前からマークのあったフレーム: 0）。"},
    {"a video whose layer is told twice unlike",
     [](Timeline& t) {
         int odd = t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)));
         // A record tells its layer in two fields, and a video is used only where they agree. The
         // refusal is for this object alone: b.ts on the next layer is still marked.
         t.exedit.Record(odd).layer_again = 5;
         t.exedit.Add(t.Video(1, 0, 99, t.Clip("b.ts", "4\n")));
     },
     {4},
     "1 フレームにマークを付けました。\n{howto}\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。オブジェクトのレイヤーかフレームのデータが、このプラグインの"
     "知っている拡張編集 0.92 の形と違います。\n\n"
     "レイヤー 2、開始フレーム 1: {dir}/b.ts\n1 フレームにマークを付けました（前からマークのあったフレーム: 0）。"},
    {"a video past the last layer, and one ending before it starts",
     [](Timeline& t) {
         // Layers run from 0 to 99, so 100 is the first value past them. The box shows "?" for it,
         // though the start frame can still be told.
         t.exedit.Record(t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)))).layer = 100;
         // The end is moved to 19, one before the start at 20, so the object has no frames to
         // mark.
         t.exedit.Record(t.exedit.Add(t.Video(1, 20, 29, t.Clip("a.ts", plainList)))).frame_end = 19;
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 2、開始フレーム 21: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。オブジェクトのレイヤーかフレームのデータが、このプラグインの"
     "知っている拡張編集 0.92 の形と違います。\n\nレイヤー ?、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。オブジェクトのレイヤーかフレームのデータが、このプラグインの"
     "知っている拡張編集 0.92 の形と違います。"},
    {"a 時間制御 whose record is odd refuses the videos it may reach, whatever its layer",
     [](Timeline& t) {
         // The control covers 50 to 60 and its layer can't be relied on, so any video sharing a
         // frame with it is refused, even this one on a layer above. The video at 200 to 299
         // shares none, and its entry 4 is marked at 204.
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", "3\n")));
         t.exedit.Add(t.Video(2, 200, 299, t.Clip("b.ts", "4\n")));
         t.exedit.Record(t.exedit.Add(FakeExEditControl{1, 50, 60, 1, true})).layer_again = 3;
     },
     {204},
     "1 フレームにマークを付けました。\n{howto}\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。レイヤー 2、開始フレーム 51 の時間制御のデータが、このプラグインの"
     "知っている拡張編集 0.92 の形と違うため、この動画にかかるかどうか決められません。\n\n"
     "レイヤー 3、開始フレーム 201: {dir}/b.ts\n1 フレームにマークを付けました（前からマークのあったフレーム: 0）。"},
    {"a 時間制御 whose frames are odd may reach every video",
     [](Timeline& t) {
         t.exedit.Add(t.Video(3, 200, 299, t.Clip("b.ts", "4\n")));
         // Both layer fields agree on 150 but lie out of range, and the start is negative. With no
         // usable frames the control can't be shown to miss the video at 200 to 299, so that is
         // refused, and the box has "?" for the control's layer and start.
         t.exedit.Record(t.exedit.Add(FakeExEditControl{150, -5, 60, 1, true})).layer_again = 150;
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 4、開始フレーム 201: {dir}/b.ts\n"
     "このオブジェクトはスキップしました。レイヤー ?、開始フレーム ? の時間制御のデータが、このプラグインの"
     "知っている拡張編集 0.92 の形と違うため、この動画にかかるかどうか決められません。"},
    {"a 時間制御 whose record is odd, over frames ending just before the video's",
     [](Timeline& t) {
         t.exedit.Add(t.Video(2, 10, 99, t.Clip("a.ts", "3\n")));
         // The control's last frame is 9 and the video's first is 10. Its frames are in order, so
         // they are still used to tell that it misses the video, and entry 3 is marked at 13.
         t.exedit.Record(t.exedit.Add(FakeExEditControl{1, 0, 9, 1, true})).layer_again = 3;
     },
     {13},
     ""},
    {"a 時間制御 whose record is odd, starting on the video's last frame",
     [](Timeline& t) {
         t.exedit.Add(t.Video(2, 10, 99, t.Clip("a.ts", "3\n")));
         // Ends are included on both sides, so sharing the single frame 99 is enough to refuse the
         // video.
         t.exedit.Record(t.exedit.Add(FakeExEditControl{1, 99, 120, 1, true})).layer_again = 3;
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 3、開始フレーム 11: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。レイヤー 2、開始フレーム 100 の時間制御のデータが、このプラグインの"
     "知っている拡張編集 0.92 の形と違うため、この動画にかかるかどうか決められません。"},
    {"a 時間制御 with mid-points named by its object's start, not its section's",
     [](Timeline& t) {
         // The video's frames 60 to 99 meet only the control's second section, 50 to 99, yet the
         // box names start frame 21. That is the leader's frame 20 counted from 1, where the user
         // finds the object.
         t.exedit.Add(t.Video(1, 60, 99, t.Clip("a.ts", "3\n")));
         int leader = t.exedit.Add(FakeExEditControl{0, 20, 49, 0, true});
         int section = t.exedit.Add(FakeExEditControl{0, 50, 99, 0, true});
         t.exedit.Record(leader).index_midpt_leader = leader;
         t.exedit.Record(section).index_midpt_leader = leader;
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 2、開始フレーム 61: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。レイヤー 1、開始フレーム 21 の時間制御がこの動画にかかっているため、"
     "動画のフレームがどこに映るか決められません。動画を時間制御の届かない所（対象レイヤー数より下のレイヤーか、"
     "時間制御のフレームの外）に置いてください。"},
    {"a 時間制御 in the video's second filter slot",
     [](Timeline& t) {
         int video = t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)));
         // Slot 0 is the video filter itself, so a time control can first appear in slot 1.
         t.exedit.Record(video).filter[1].id = exedit::timeControlFilterId;
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。オブジェクトに時間制御のフィルタが付いています。"},
    {"a 時間制御 in the video's last filter slot",
     [](Timeline& t) {
         EXEDIT_OBJECT& record = t.exedit.Record(t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList))));
         // Fills the slots between with a copy of slot 1, so the search meets no empty slot on its
         // way to the last one and has to look through the whole array.
         for (int n = 2; n < exedit::objectFilters - 1; ++n) {
             record.filter[n] = record.filter[1];
         }
         record.filter[exedit::objectFilters - 1].id = exedit::timeControlFilterId;
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。オブジェクトに時間制御のフィルタが付いています。"},
    {"a module named as ExEdit's but for its first letter",
     [](Timeline& t) {
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)));
         // Differs from ExEdit's file name in its first letter only, so matching by the end of the
         // name would wrongly accept it.
         t.exedit.modulePath = L"C:\\AviUtl\\Plugins\\fxedit.auf";
     },
     {},
     exeditMissing},
    {"mid-points whose leader is out of the table are told once",
     [](Timeline& t) {
         // Two mid-points make three records, 10 to 39, 40 to 69 and 70 to 99. Their leader index
         // points outside the table, so they can't be joined through it, yet the object must be
         // told once and by its first section's start.
         int leader = t.exedit.AddSections(t.Video(0, 10, 99, t.Clip("a.ts", plainList)), {40, 70});
         for (int section = leader; section < leader + 3; ++section) {
             t.exedit.Record(section).index_midpt_leader = 5000;
         }
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 11: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。オブジェクトに中間点があります。マークを付けられるのは、中間点の"
     "ないオブジェクトだけです。"},
    {"an object past the edit's end",
     [](Timeline& t) { t.exedit.Add(t.Video(0, 300, 399, t.Clip("a.ts", "0\n"))); },
     {},
     "新しく付けたマークはありません。\n\nレイヤー 1、開始フレーム 301: {dir}/a.ts\n"
     "0 フレームにマークを付けました（前からマークのあったフレーム: 0）。"},
    {"rates equal as fractions, 30000/1001",
     [](Timeline& t) {
         // The rates are compared as fractions: 30000 x 2002 and 60000 x 1001 are both 60,060,000,
         // so the clip matches though neither its rate nor its scale equals the edit's.
         t.host.videoRate = 30000;
         t.host.videoScale = 1001;
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", "7\n"));
         video.clipRate = 60000;
         video.clipScale = 2002;
         t.exedit.Add(video);
     },
     {7},
     ""},
    {"200 %",
     [](Timeline& t) {
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", plainList));
         video.speed = 2000;
         t.exedit.Add(video);
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。再生速度が 100.0 ではありません。"},
    {"再生位置 moving",
     [](Timeline& t) {
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", plainList));
         // A position that moves gives no fixed step from edit frame to video frame, so the object
         // is skipped whatever its start value is.
         video.positionMode = EXEDIT_TRACK_MODE_LINEAR;
         t.exedit.Add(video);
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。再生位置が「移動無し」ではありません。再生位置を「移動無し」に"
     "してください。"},
    {"再生速度 moving, at 100 %",
     [](Timeline& t) {
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", plainList));
         // The speed's value is still 100 %, so only the movement mode can be what refuses it.
         video.speedMode = EXEDIT_TRACK_MODE_LINEAR | EXEDIT_TRACK_MODE_ACCELERATE;
         t.exedit.Add(video);
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。再生速度が「移動無し」ではありません。再生速度を「移動無し」の "
     "100.0 にしてください。"},
    {"a mid-point, told of once by its first section",
     [](Timeline& t) {
         t.exedit.Add(t.Video(1, 0, 49, t.Clip("b.ts", "1\n")));
         // The sections are 10 to 39 and 40 to 99, but the box has one block for them, at start
         // frame 11. The video on the layer below is marked all the same.
         t.exedit.AddSections(t.Video(0, 10, 99, t.Clip("a.ts", plainList)), {40});
     },
     {1},
     "1 フレームにマークを付けました。\n{howto}\n\nレイヤー 1、開始フレーム 11: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。オブジェクトに中間点があります。マークを付けられるのは、中間点の"
     "ないオブジェクトだけです。\n\nレイヤー 2、開始フレーム 1: {dir}/b.ts\n"
     "1 フレームにマークを付けました（前からマークのあったフレーム: 0）。"},
    {"ループ再生 past the clip's end",
     [](Timeline& t) {
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", plainList));
         // Looping doesn't lift the limit: the object's 100 frames outrun the clip's 60, and it is
         // refused as one without looping would be.
         video.loop = true;
         video.clipFrames = 60;
         t.exedit.Add(video);
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。オブジェクトが動画の最後のフレームより後まで続いています。"
     "オブジェクトの終わりを動画の長さに収まるところまで縮めてください。"},
    {"one frame past the clip's last frame",
     [](Timeline& t) {
         // Frames 0 to 100 are 101 frames, one more than the clip has. The next case, one frame
         // shorter, ends on the clip's last frame and is accepted.
         FakeExEditVideo video = t.Video(0, 0, 100, t.Clip("a.ts", plainList));
         video.clipFrames = 100;
         t.exedit.Add(video);
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。オブジェクトが動画の最後のフレームより後まで続いています。"
     "オブジェクトの終わりを動画の長さに収まるところまで縮めてください。"},
    {"ending on the clip's last frame",
     [](Timeline& t) {
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", plainList));
         video.clipFrames = 100;
         t.exedit.Add(video);
     },
     {5, 50, 99},
     ""},
    {"a clip at 60 fps on a 30 fps edit",
     [](Timeline& t) {
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", plainList));
         // The clip's rate is double the edit's, so its frames don't fall one to one on the
         // edit's. The box names both rates and gives the clip's as the value to type.
         video.clipRate = 60;
         t.exedit.Add(video);
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。動画のフレームレートは 60 fps で、編集のフレームレート 30 fps と"
     "違います。{way_out:60}"},
    {"a 29.97 fps recording in a project made by a drop at 30 fps",
     [](Timeline& t) {
         t.host.sourceName = "64x48_30fps_44100Hz.exedit";
         t.host.fileFlag = 3;
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", plainList));
         // 30000/1001 is close to the project's 30 but not equal, and no tolerance is allowed. The
         // box gives the fraction besides the rounded 29.97, since the rounded value would not
         // match either.
         video.clipRate = 30000;
         video.clipScale = 1001;
         t.exedit.Add(video);
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。動画のフレームレートは 29.97 fps (30000/1001) で、編集の"
     "フレームレート 30 fps と違います。{way_out:30000/1001}"},
    {"23.976 fps on a 30 fps edit",
     [](Timeline& t) {
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", plainList));
         video.clipRate = 24000;
         video.clipScale = 1001;
         t.exedit.Add(video);
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。動画のフレームレートは 23.976 fps (24000/1001) で、編集の"
     "フレームレート 30 fps と違います。{way_out:24000/1001}"},
    {"29.97 typed as 2997/100 is not 30000/1001",
     [](Timeline& t) {
         t.host.videoRate = 30000;
         t.host.videoScale = 1001;
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", plainList));
         // 2997 x 1001 is 2,999,997 and 30000 x 100 is 3,000,000, so the rates differ although
         // both print as 29.97. Only the fractions in the box let the user tell them apart.
         video.clipRate = 2997;
         video.clipScale = 100;
         t.exedit.Add(video);
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。動画のフレームレートは 29.97 fps (2997/100) で、編集の"
     "フレームレート 29.97 fps (30000/1001) と違います。{way_out:2997/100}"},
    {"a 時間制御 that reaches, range 1 one layer up",
     [](Timeline& t) {
         t.exedit.Add(t.Video(1, 0, 99, t.Clip("a.ts", plainList)));
         // Range 1 covers just the next layer down, which is the video's. Frames 90 to 120 overlap
         // only the object's last ten, but the object is refused whole and not marked up to frame
         // 89.
         t.exedit.Add(FakeExEditControl{0, 90, 120, 1, true});
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 2、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。レイヤー 1、開始フレーム 91 の時間制御がこの動画にかかって"
     "いるため、動画のフレームがどこに映るか決められません。動画を時間制御の届かない所（対象レイヤー数より"
     "下のレイヤーか、時間制御のフレームの外）に置いてください。"},
    {"a 時間制御 over the object's first frame only",
     [](Timeline& t) {
         t.exedit.Add(t.Video(1, 10, 99, t.Clip("a.ts", plainList)));
         // Frame 10 is the last of the control and the first of the video, and one shared frame is
         // enough.
         t.exedit.Add(FakeExEditControl{0, 0, 10, 0, true});
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 2、開始フレーム 11: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。レイヤー 1、開始フレーム 1 の時間制御がこの動画にかかって"
     "いるため、動画のフレームがどこに映るか決められません。動画を時間制御の届かない所（対象レイヤー数より"
     "下のレイヤーか、時間制御のフレームの外）に置いてください。"},
    {"a 時間制御 ending just before the object",
     [](Timeline& t) {
         t.exedit.Add(t.Video(1, 10, 99, t.Clip("a.ts", plainList)));
         // One frame shorter than in the case before, so nothing is shared and the entries 5 and
         // 50 are marked at 15 and 60.
         t.exedit.Add(FakeExEditControl{0, 0, 9, 0, true});
     },
     {15, 60},
     ""},
    {"a 時間制御 that does not reach: range 1, two layers up",
     [](Timeline& t) {
         t.exedit.Add(t.Video(2, 0, 99, t.Clip("a.ts", plainList)));
         // Range 1 from layer 0 ends at layer 1, and the video is on layer 2, so sharing all its
         // frames doesn't matter.
         t.exedit.Add(FakeExEditControl{0, 0, 299, 1, true});
     },
     {5, 50, 99},
     ""},
    {"a 時間制御 of range 0 reaches every layer below",
     [](Timeline& t) {
         // Range 0 means no limit downwards, so layer 9 is reached from layer 3. The one frame it
         // covers, 99, is the video's last.
         t.exedit.Add(FakeExEditControl{3, 99, 99, 0, true});
         t.exedit.Add(t.Video(9, 0, 99, t.Clip("a.ts", plainList)));
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 10、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。レイヤー 4、開始フレーム 100 の時間制御がこの動画にかかって"
     "いるため、動画のフレームがどこに映るか決められません。動画を時間制御の届かない所（対象レイヤー数より"
     "下のレイヤーか、時間制御のフレームの外）に置いてください。"},
    {"時間制御 after the frames, below the video, or switched off",
     [](Timeline& t) {
         // Each control misses the video on layer 4, frames 0 to 99, for one reason of its own:
         // this one starts at 100, the next is switched off, and the third lies on layer 5, below
         // the video.
         t.exedit.Add(FakeExEditControl{0, 100, 299, 0, true});
         t.exedit.Add(FakeExEditControl{0, 0, 99, 0, false});
         t.exedit.Add(FakeExEditControl{5, 0, 99, 0, true});
         t.exedit.Add(t.Video(4, 0, 99, t.Clip("a.ts", plainList)));
     },
     {5, 50, 99},
     ""},
    {"a hidden layer",
     [](Timeline& t) {
         t.exedit.Add(t.Video(3, 0, 99, t.Clip("a.ts", plainList)));
         // The layer is given from 0 here and named from 1 in the box, hence 3 and レイヤー 4.
         t.exedit.HideLayer(3);
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 4、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。レイヤー 4 が非表示になっています。"},
    {"動画ファイル switched off",
     [](Timeline& t) {
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", plainList));
         video.filterOn = false;
         t.exedit.Add(video);
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。動画ファイルのフィルタがオフになっています。"},
    {"a value in 参照ファイル's slot, which is a button's",
     [](Timeline& t) {
         int video = t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)));
         // A button has no state, so a value left in its slot must not be taken for a setting that
         // changes the video.
         t.exedit.Record(video).check_value[exedit::referenceCheck] = 1;
     },
     {5, 50, 99},
     ""},
    {"a 時間制御 filter on the video itself",
     [](Timeline& t) {
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", plainList));
         video.timeControlFilter = true;
         t.exedit.Add(video);
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "このオブジェクトはスキップしました。オブジェクトに時間制御のフィルタが付いています。"},
    {"a relative path",
     [](Timeline& t) { t.exedit.Add(t.Video(0, 0, 99, "rec\\a.ts")); },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: rec\\a.ts\n"
     "このオブジェクトはスキップしました。動画のパスがフルパスではありません。"},
    {"another scene shown",
     [](Timeline& t) {
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)));
         // The videos are in Root, but with another scene shown the whole command is refused
         // before any object is told.
         t.exedit.ShowScene(2);
     },
     {},
     "拡張編集のタイムラインに Root 以外のシーンが表示されています。Root を表示してから、もう一度実行して"
     "ください。マークは付けていません。"},
    {"no ExEdit",
     [](Timeline& t) {
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)));
         t.host.filters = {&t.other};
     },
     {},
     exeditMissing},
    {"a filter of another module with 0.92's text",
     [](Timeline& t) {
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)));
         // The name only starts like ExEdit's, and the match has to cover it to its end.
         t.exedit.modulePath = L"C:\\AviUtl\\Plugins\\exedit.auf.bak";
     },
     {},
     exeditMissing},
    {"ExEdit 0.92 translated, its text in English",
     [](Timeline& t) {
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)));
         t.exedit.information = "ExEdit(exedit) version 0.92 by KENkun";
         // The filter holds a plain pointer to the string's characters. Assigning a new string can
         // move them, so the pointer is taken again.
         t.exedit.filter.information = t.exedit.information.c_str();
     },
     {},
     "このコマンドが読めるのは拡張編集 0.92 だけです。読み込まれているのは「ExEdit(exedit) version "
     "0.92 by KENkun」です。マークは付けていません。"},
    {"ExEdit of another version",
     [](Timeline& t) {
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)));
         // Held in code page 932, as the host would have it. The box quotes it back, so the test
         // also sees whether it comes through intact.
         t.exedit.information = Cp932("拡張編集(exedit) version 0.93rc1 by ＫＥＮくん");
         t.exedit.filter.information = t.exedit.information.c_str();
     },
     {},
     "このコマンドが読めるのは拡張編集 0.92 だけです。読み込まれているのは「拡張編集(exedit) version "
     "0.93rc1 by ＫＥＮくん」です。マークは付けていません。"},
    {"no video object, a control and another object alone",
     [](Timeline& t) {
         t.exedit.Add(FakeExEditControl{0, 0, 99, 0, true});
         t.exedit.AddOther(1, 0, 99);
         t.exedit.AddUnused();
     },
     {},
     "拡張編集のタイムライン（Root）に動画ファイルのオブジェクトがありません。動画ファイルを Root のタイムラインに置いてから、"
     "もう一度実行してください。マークは付けていません。"},
    {"a video in another scene only",
     [](Timeline& t) {
         FakeExEditVideo video = t.Video(0, 0, 99, t.Clip("a.ts", plainList));
         // Only Root's objects count, so the timeline is taken as having no video at all.
         video.scene = 1;
         t.exedit.Add(video);
     },
     {},
     "拡張編集のタイムライン（Root）に動画ファイルのオブジェクトがありません。動画ファイルを Root のタイムラインに置いてから、"
     "もう一度実行してください。マークは付けていません。"},
    {"the edit's rate unknown",
     [](Timeline& t) {
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)));
         // A rate of 0 stands for one the editor can't tell. With nothing to compare the clips'
         // rates to, the command refuses as a whole.
         t.host.videoRate = 0;
     },
     {},
     "編集のフレームレートを AviUtl から取得できません。動画を開くか、拡張編集のタイムラインに動画を"
     "置いてから、もう一度実行してください。マークは付けていません。"},
    {"a list missing",
     [](Timeline& t) { t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", nullptr))); },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts.txt\n"
     "動画と同じフォルダにフレームリストがありません。"},
    {"a folder named like the list",
     [](Timeline& t) {
         // Something of the list's name exists but can't be read as a file, which the box tells
         // apart from a missing list.
         std::filesystem::create_directory(t.dir.File("a.ts.txt"));
         t.exedit.Add(t.Video(0, 0, 99, t.dir.File("a.ts")));
     },
     {},
     "マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts.txt\n"
     "フレームリストを開けません（アクセス権がない、同じ名前のフォルダがあるなど）。"},
    {"frames marked before stay, and are not counted",
     [](Timeline& t) {
         t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", "5\n6\n")));
         // Both listed frames are already marked, so the count of new marks is 0. The box still
         // says how to reach the marks, because the object shows some; an object past the edit's
         // end shows none and gets no such line.
         t.host.frames[5].edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
         t.host.frames[6].edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
     },
     {5, 6},
     "新しく付けたマークはありません。\n{howto}\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "0 フレームにマークを付けました（前からマークのあったフレーム: 2）。"},
    {"two objects landing on one frame mark it once, counted for the first",
     [](Timeline& t) {
         std::string path = t.Clip("a.ts", "5\n6\n");
         t.exedit.Add(t.Video(0, 0, 99, path));
         t.exedit.Add(t.Video(1, 0, 99, path));
         // The upper object counts 5 as new and 6 as marked before. The lower one shows the same
         // two frames, so both go to its third count and its first two are 0.
         t.host.frames[6].edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
     },
     {5, 6},
     "1 フレームにマークを付けました。\n{howto}\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts\n"
     "1 フレームにマークを付けました（前からマークのあったフレーム: 1）。\n\n"
     "レイヤー 2、開始フレーム 1: {dir}/a.ts\n0 フレームにマークを付けました（前からマークのあったフレーム: 0）。\n"
     "2 フレームは、同じフレームを映す先のオブジェクト（上のレイヤー、同じレイヤーでは左）のほうで数えました。"},
};

const std::string rateWayOut =
    "マークを付けられるのは、編集と同じフレームレートの動画だけです。\n編集を動画のフレームレートにするには:\n"
    "1. 残したい編集があれば、プロジェクトを保存します。\n"
    "2. 「ファイル」→「閉じる」で閉じます（AviUtl の起動し直しはいりません）。\n"
    "3. 空になったタイムラインに動画をドロップし、開いた「新規プロジェクトの作成」で「読み込むファイルに合わせる」に"
    "チェックを入れて OK を押します。\n"
    "「新規プロジェクトの作成」の「フレーム」に {fraction} と入力しても合います（小数に丸めた値では合いません）。"
    "「ファイル」→「開く」で動画を開いても合いますが、タイムラインは空になります。";

// Fills the placeholders in an expected text, which can't be written out in the table because the
// fixture's folder differs from run to run.
std::string WithDir(const std::string& text, const Timeline& t)
{
    std::string out = text;
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"{dir}", t.dir.path.string()}, {"{howto}", howTo}}) {
        // The search starts from the beginning after each replacement, so a value must not contain
        // its own placeholder, or the loop would not end.
        for (size_t at; (at = out.find(name)) != std::string::npos;) {
            out.replace(at, name.size(), value);
        }
    }
    // {way_out:30000/1001}: the way out, with the clip's rate to type.
    for (size_t at; (at = out.find("{way_out:")) != std::string::npos;) {
        size_t end = out.find('}', at);
        std::string wayOut = rateWayOut;
        // 10 is the length of {fraction} and 9 that of the opening {way_out: part. For
        // {way_out:60} the closing brace is 11 characters after the start, so 11 - 9 = 2
        // characters, "60", are taken.
        wayOut.replace(wayOut.find("{fraction}"), 10, out.substr(at + 9, end - at - 9));
        out.replace(at, end + 1 - at, wayOut);
    }
    return out;
}

TEST(ExEditCommand, Timelines)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for every case, so marks, files and filters left by one can't reach the
        // next.
        Timeline t;
        c.lay(t);
        t.Run();
        EXPECT_TRUE(t.OnlyMarked(c.marked)) << "marked: " << ::testing::PrintToString(t.Marked());
        // ASSERT leaves the whole test here, so the remaining cases don't run, but the next line's
        // boxes[0] is only read where there is exactly one.
        ASSERT_EQ(t.host.boxes.size(), 1u);
        const FakeHost::Box& box = t.host.boxes[0];
        EXPECT_EQ(Utf8(box.title), "cueHarvest連携");
        EXPECT_EQ(box.owner, t.host.hwnd);
        // A plain success is checked by its first two lines and its icon. The blocks for each
        // object are left to BoxOfARunThatMarks and CheckCounts.
        if (c.box[0] == '\0') {
            EXPECT_EQ(t.Box().substr(0, t.Box().find('\n')),
                      std::to_string(c.marked.size()) + " フレームにマークを付けました。");
            EXPECT_EQ(t.Box().substr(t.Box().find('\n') + 1, howTo.size()), howTo);
            EXPECT_EQ(box.type, UINT{MB_OK | MB_ICONINFORMATION});
        } else {
            EXPECT_EQ(t.Box(), WithDir(c.box, t));
        }
        // The caption is the marking on open's alone.
        EXPECT_TRUE(t.host.Captions().empty());
    }
}

// The counting rule both commands keep: each object's counts in the box,
// and the run's new marks on its first line; the table's cases, then
// timelines at random over many layers with shuffled lists.
void CheckCounts(const CountingCase& c)
{
    Timeline t;
    // Links the short video names of the shared table to the paths Clip makes, which the boxes
    // quote.
    std::map<std::string, std::string> paths;
    for (const auto& [video, list] : c.lists) {
        paths[video] = t.Clip(video, list.c_str());
    }
    // Set before the run, so the command finds these as marks it didn't make.
    for (int frame : c.markedBefore) {
        t.host.frames[static_cast<size_t>(frame)].edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    }
    for (const CountingObject& object : c.objects) {
        FakeExEditVideo video = t.Video(object.layer, object.first, object.last, paths[object.video]);
        // shift is a video frame counted from 0 and position counts from 1, so a shift of 30
        // becomes position 31.
        video.position = object.shift + 1;
        t.exedit.Add(video);
    }
    t.Run();
    std::string box = t.Box();
    EXPECT_EQ(box.substr(0, box.find('\n')), c.marked > 0 ? std::to_string(c.marked) + " フレームにマークを付けました。"
                                                           : std::string("新しく付けたマークはありません。"));
    for (size_t n = 0; n < c.objects.size(); ++n) {
        const CountingObject& object = c.objects[n];
        const CountingCounts& counts = c.counts[n];
        std::string block = "レイヤー " + std::to_string(object.layer + 1) + "、開始フレーム " +
                            std::to_string(object.first + 1) + ": " + paths[object.video] + "\n" +
                            std::to_string(counts.now) + " フレームにマークを付けました（前からマークのあったフレーム: " +
                            std::to_string(counts.before) + "）。";
        // The third count has a line of its own, and the box leaves it out where it would be 0.
        if (counts.earlier > 0) {
            block += "\n" + std::to_string(counts.earlier) +
                     " フレームは、同じフレームを映す先のオブジェクト（上のレイヤー、同じレイヤーでは左）のほうで数えました。";
        }
        // Every object can be found in the box only because a case has at most ten: past ten, the
        // box gives just a number for the rest.
        size_t at = box.find(block);
        // ASSERT leaves only CheckCounts, so the caller goes on with the next case or round.
        ASSERT_NE(at, std::string::npos) << "object " << n << ": " << box;
        // The block must be followed by the end of the box or a blank line. Otherwise a third
        // count that the rule doesn't expect would stand there unnoticed.
        EXPECT_TRUE(at + block.size() == box.size() || box.compare(at + block.size(), 2, "\n\n") == 0)
            << "object " << n << ": " << box;
    }
}

TEST(ExEditCommand, CountsEachFrameOnceForTheFirstObjectThatShowsIt)
{
    for (const CountingCase& c : CountingCases()) {
        SCOPED_TRACE(c.name);
        CheckCounts(c);
    }
    // A fixed seed repeats the same timelines on every run with the same standard library, so a
    // failing round can be run again by its number.
    std::mt19937 random(20270104);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        CheckCounts(RandomCountingCase(random));
    }
}

// The box of a run that marks, whole.
// A run whose objects show a mark opens the mark list without moving the
// edit; a row gives the edit's frame, and the line's own number, memo and
// list. A run that shows none leaves the list as it was.
TEST(ExEditCommand, ShowsItsMarksInTheMarkList)
{
    Timeline t;
    std::string clip = t.Clip("a.ts", "30 見どころ\n31\n");
    FakeExEditVideo video = t.Video(1, 0, 49, clip);
    // Frame 0 shows video frame 20, so the entries 30 and 31 land on the edit's frames 10 and 11.
    video.position = 21;
    t.exedit.Add(video);
    t.Run();
    ASSERT_TRUE(t.host.view.shown);
    EXPECT_TRUE(t.host.moves.empty());
    // Checked with ASSERT because the cells below are read from row 0, which has to exist.
    ASSERT_EQ(MarkListNow().frames, (std::vector<int32_t>{10, 11}));
    std::wstring cells[5];
    for (int column = 0; column < 5; ++column) {
        MarkCellText(MarkListNow(), 0, static_cast<MarkColumn>(column), &cells[column]);
    }
    // The edit's frame 10 counted from 1. Its time is 10 / 30 of a second, cut to 0.33, and the
    // number 30 further on is the list's own, not shifted by the object's place.
    EXPECT_EQ(cells[0], L"11");
    EXPECT_EQ(cells[1], L"00:00:00.33");
    EXPECT_EQ(cells[2], WideFromUtf8("見どころ"));
    EXPECT_EQ(cells[3], L"30");
    EXPECT_EQ(cells[4], WideFromUtf8((clip + ".txt").c_str()));

    Timeline none;
    // The object shows video frames 0 to 49 and the list names only 70, so the run succeeds
    // without a mark and the window isn't made.
    none.exedit.Add(none.Video(1, 0, 49, none.Clip("b.ts", "70\n")));
    none.Run();
    EXPECT_FALSE(none.host.view.made) << "no object shows a mark";
}

TEST(ExEditCommand, BoxOfARunThatMarks)
{
    Timeline t;
    std::string path = t.Clip("a.ts", "10\n60\n120\n");
    FakeExEditVideo second = t.Video(0, 50, 99, path);
    second.position = 101;
    t.exedit.Add(second);
    // Added after the right-hand piece, yet told first: the blocks go by start frame on a layer,
    // not by the order of the records.
    t.exedit.Add(t.Video(0, 0, 49, path));
    t.Run();
    EXPECT_TRUE(t.OnlyMarked({10, 70}));
    EXPECT_EQ(t.Box(), WithDir("2 フレームにマークを付けました。\n{howto}\n\n"
                               "レイヤー 1、開始フレーム 1: {dir}/a.ts\n"
                               "1 フレームにマークを付けました（前からマークのあったフレーム: 0）。\n\n"
                               "レイヤー 1、開始フレーム 51: {dir}/a.ts\n"
                               "1 フレームにマークを付けました（前からマークのあったフレーム: 0）。",
                               t));
    EXPECT_EQ(t.host.boxes[0].type, UINT{MB_OK | MB_ICONINFORMATION});
}

// A recording cut into pieces has its list read once, whatever the pieces.
TEST(ExEditCommand, OneReadingOfAListForEveryPiece)
{
    Timeline t;
    std::string path = t.Clip("a.ts", "10\n60\n120\n");
    for (int piece = 0; piece < 5; ++piece) {
        // Pieces of 40 frames in turn on layers 0 and 1. Each one's position continues where the
        // piece before left off, so an entry lands on the frame of its own number: 120 is the
        // first frame of the fourth piece.
        FakeExEditVideo video = t.Video(piece % 2, piece * 40, piece * 40 + 39, path);
        video.position = piece * 40 + 1;
        t.exedit.Add(video);
    }
    // Used only to count the readings; none is made to fail.
    FailingReads reads(neverFail);
    t.Run();
    EXPECT_EQ(reads.ReadsFromTheStart(), 1);
    EXPECT_TRUE(t.OnlyMarked({10, 60, 120}));
}

// The editor is never asked about a frame past its edit.
TEST(ExEditCommand, AsksNothingPastTheEdit)
{
    Timeline t;
    // Entries 50 and 60 lie inside the object but would be frames 300 and 310, past the last
    // frame, 299.
    t.exedit.Add(t.Video(0, 250, 349, t.Clip("a.ts", "0\n49\n50\n60\n")));
    t.Run();
    EXPECT_TRUE(t.OnlyMarked({250, 299}));
    for (const std::string& call : t.host.calls) {
        // The fake notes a call as its name, a space and the frame number, which is what the next
        // line reads back.
        if (call.starts_with("get_frame_status ") || call.starts_with("set_frame_status ")) {
            EXPECT_LT(std::stoi(call.substr(call.find(' ') + 1)), editFrames) << call;
        }
    }
}

}  // namespace

namespace {

TEST(ExEditCommand, MenuItemAtInit)
{
    // A bare host without ExEdit: the items are added at init whether or not ExEdit is there.
    FakeHost host;
    host.Send(WM_FILTER_INIT);
    ASSERT_EQ(host.menuItems.size(), 2u);
    const char* names[] = {"cueHarvestのリストで拡張編集にマークを付ける", "マーク一覧を表示"};
    for (size_t n = 0; n < 2; ++n) {
        const FakeHost::MenuItem& item = host.menuItems[n];
        EXPECT_EQ(item.name, Cp932(names[n]));
        EXPECT_EQ(item.fp, &host.filter);
        EXPECT_EQ(item.hwnd, host.hwnd);
        EXPECT_EQ(item.key, 0);
        EXPECT_EQ(item.flag, 0);
    }
    EXPECT_NE(host.menuItems[0].id, host.menuItems[1].id);
    // Another id is some other plug-in's business.
    host.calls.clear();
    // One above the larger id belongs to neither item. Such an id, and 0, must pass without a
    // single call to the editor and without opening the mark list.
    EXPECT_EQ(host.Choose(std::max(host.menuItems[0].id, host.menuItems[1].id) + 1), FALSE);
    EXPECT_EQ(host.Choose(0), FALSE);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(host.view.made);
}

// The command and the marking on open keep apart: the window's switch does
// not stop the command, and the command leaves the once-per-file state as
// it was.
TEST(ExEditCommand, ApartFromTheMarkingOnOpen)
{
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "window shown" : "window hidden");
        Timeline t;
        t.host.windowShown = shown;
        // A list for the opened file itself, naming another frame than the object's list, so that
        // frame 1 shows the marking on open and frame 5 the command.
        std::string source = t.Clip("opened.ts", "1\n");
        t.host.sourceName = source.c_str();
        t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", "5\n")));
        // The command runs before the file-open message. Had it used up the once-per-file state,
        // frame 1 would stay unmarked below even with the window shown.
        t.Run();
        EXPECT_TRUE(t.OnlyMarked({5}));
        t.host.Send(WM_FILTER_FILE_OPEN);
        EXPECT_TRUE(t.OnlyMarked(shown ? std::set<int>{1, 5} : std::set<int>{5}));
        std::string caption = t.Caption();
        t.Run();  // again: nothing new
        EXPECT_EQ(t.Caption(), caption);
        // Frame 5 was marked by the first run, so the second counts it as marked before.
        EXPECT_NE(t.Box().find("前からマークのあったフレーム: 1"), std::string::npos);
    }
}

TEST(ExEditCommand, ReadErrorKeepsTheLinesReadWhole)
{
    Timeline t;
    // The three bytes before the failure are "4", a line end and "8". The 8 could be the start of
    // a longer number, so it isn't marked.
    t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", "4\n8\n12")));
    {
        FailingReads failing(3);  // before the line end after 8: only 4 was read whole
        t.Run();
    }
    EXPECT_TRUE(t.OnlyMarked({4}));
    // The block names the list and not the video, since it is the list that failed to read, and it
    // still counts the mark made from the whole line.
    EXPECT_EQ(t.Box(), WithDir("1 フレームにマークを付けました。\n{howto}\n\nレイヤー 1、開始フレーム 1: {dir}/a.ts.txt\n"
                               "1 フレームにマークを付けました（前からマークのあったフレーム: 0）。\n"
                               "フレームリストの読み込みが途中で失敗しました。読めた行のフレームにはマークを"
                               "付けました。もう一度実行してください。",
                               t));
}

TEST(ExEditCommand, BoxTellsTenObjectsAndCountsTheRest)
{
    Timeline t;
    // Twelve objects without a list give twelve blocks to tell: ten are written out and the last
    // paragraph counts the other 2.
    for (int layer = 0; layer < 12; ++layer) {
        t.exedit.Add(t.Video(layer, 0, 9, t.Clip("missing" + std::to_string(layer) + ".ts", nullptr)));
    }
    t.Run();
    std::string box = t.Box();
    EXPECT_NE(box.find("レイヤー 10、"), std::string::npos);
    EXPECT_EQ(box.find("レイヤー 11、"), std::string::npos);
    EXPECT_EQ(box.substr(box.rfind("\n\n") + 2), "ほかに 2 個のオブジェクトがあります（表示しきれません）。");
}

// What is kept of a list is bounded by the edit, however long the object
// and its clip.
TEST(ExEditCommand, ListKeptWithinTheEdit)
{
    Timeline t;
    // The second entry lies within both the object and the clip but far past the edit's 300
    // frames. Even one bit for each of the object's frames would take about 250 MB, against the 1
    // MiB allowed below.
    FakeExEditVideo video = t.Video(0, 0, 2000000000, t.Clip("a.ts", "5\n1999999999\n"));
    video.clipFrames = 2100000000;
    t.exedit.Add(video);
    // Begun after the timeline is laid out, so that the memory the fixture takes isn't measured.
    AllocationPeak peak;
    t.Run();
    EXPECT_TRUE(t.OnlyMarked({5}));
    EXPECT_LT(peak.Bytes(), 1 << 20);
}

// ExEdit's memory as it reads is never written.
TEST(ExEditCommand, NeverWritesExEdit)
{
    Timeline t;
    t.exedit.Add(t.Video(1, 0, 99, t.Clip("a.ts", plainList)));
    t.exedit.Add(FakeExEditControl{0, 200, 250, 0, true});
    // A copy of all the fake's memory, not a reference, so the comparison after the run sees any
    // byte written.
    auto before = t.exedit.regions;
    t.Run();
    EXPECT_TRUE(t.OnlyMarked({5, 50, 99}));
    EXPECT_TRUE(before == t.exedit.regions);
}

// What does not read as 0.92 lays it out refuses the whole command, or,
// for one object's own data, that object.
TEST(ExEditCommand, UnexpectedMemory)
{
    const char* const unexpected =
        "拡張編集のデータが、このプラグインの知っている拡張編集 0.92 の形と違うため、読むのをやめました。"
        "マークは付けていません。";
    struct Fault {
        const char* name;
        // Gets the index of the one video record, and spoils a single thing in a timeline that
        // would otherwise be marked.
        std::function<void(Timeline&, int video)> spoil;
        const char* box;  // the whole box, or a part of it after the object's line
    };
    const Fault faults[] = {
        {"more records than the table holds",
         [](Timeline& t, int) { t.exedit.Poke(uint64_t{t.exedit.base} + exedit::objectCountAt, int32_t{1001}); },
         unexpected},
        {"a count below 0",
         [](Timeline& t, int) { t.exedit.Poke(uint64_t{t.exedit.base} + exedit::objectCountAt, int32_t{-1}); },
         unexpected},
        {"the table nowhere",
         [](Timeline& t, int) {
             t.exedit.Poke(uint64_t{t.exedit.base} + exedit::objectTableAt, uint32_t{0x7F000000});
         },
         unexpected},
        {"no table, though objects are counted",
         [](Timeline& t, int) { t.exedit.Poke(uint64_t{t.exedit.base} + exedit::objectTableAt, uint32_t{0}); },
         unexpected},
        {"filter 0 is not 動画ファイル",
         [](Timeline& t, int) {
             t.exedit.Poke(uint64_t{t.exedit.filtersStart} + 64, '\0');
         },
         unexpected},
        {"filter 0's name 動画ファイル but for its last byte",
         [](Timeline& t, int) {
             // Only the last byte of the name is wrong, so comparing a part of it would not
             // notice.
             t.exedit.Poke(uint64_t{t.exedit.filtersStart} + 64 + std::strlen(exedit::videoFilterName) - 1, 'x');
         },
         unexpected},
        {"filter 93's name 時間制御 but for its last byte",
         [](Timeline& t, int) {
             t.exedit.Poke(uint64_t{t.exedit.filtersStart} + 256 + 64 + std::strlen(exedit::timeControlFilterName) - 1,
                           'x');
         },
         unexpected},
        {"filter 93 is nowhere",
         [](Timeline& t, int) {
             t.exedit.Poke(uint64_t{t.exedit.base} + exedit::filterTableAt + 4 * 93, uint32_t{0x7F000000});
         },
         unexpected},
        {"a count past any timeline's",
         [](Timeline& t, int) {
             // The capacity is raised beyond the count, so the count isn't refused for exceeding
             // the table. Only the command's own limit, maxRecords, can refuse it.
             t.exedit.Poke(uint64_t{t.exedit.base} + exedit::objectCapacityAt, int32_t{exedit::maxRecords + 1000});
             t.exedit.Poke(uint64_t{t.exedit.base} + exedit::objectCountAt, int32_t{exedit::maxRecords + 1});
         },
         unexpected},
        {"the shown scene unreadable",
         [](Timeline& t, int) { t.exedit.regions.erase(t.exedit.base + exedit::shownSceneAt); },
         unexpected},
        {"filter 0's name nowhere",
         [](Timeline& t, int) {
             t.exedit.Poke(uint64_t{t.exedit.filtersStart} + offsetof(EXEDIT_FILTER, name), uint32_t{0x7F000000});
         },
         unexpected},
        {"参照ファイル not a button",
         [](Timeline& t, int) {
             t.exedit.Poke(uint64_t{t.exedit.filtersStart} + 128 + 4 * exedit::referenceCheck, int32_t{0});
         },
         unexpected},
        {"a layer below 0",
         [](Timeline& t, int video) { t.exedit.Record(video).layer = t.exedit.Record(video).layer_again = -1; },
         "このオブジェクトはスキップしました。オブジェクトのレイヤーかフレームのデータが、このプラグインの知っている拡張編集 0.92 の形と違います。"},
        {"a start below 0", [](Timeline& t, int video) { t.exedit.Record(video).frame_begin = -1; }, "このオブジェクトはスキップしました。オブジェクトのレイヤーかフレームのデータが、このプラグインの知っている拡張編集 0.92 の形と違います。"},
        {"an end before the start",
         [](Timeline& t, int video) { t.exedit.Record(video).frame_end = -1; },
         "このオブジェクトはスキップしました。オブジェクトのレイヤーかフレームのデータが、このプラグインの知っている拡張編集 0.92 の形と違います。"},
        {"the extra data nowhere",
         [](Timeline& t, int) {
             t.exedit.Poke(uint64_t{t.exedit.base} + exedit::extraDataAt, uint32_t{0x7F000000});
         },
         "このオブジェクトはスキップしました。動画のファイル名を読み取れません。"},
        {"a path not ended within its 260 bytes",
         [](Timeline& t, int) {
             // All 260 bytes are filled with no ending zero, and the first makes it a full path,
             // so the missing end is the only thing wrong with it.
             std::string path(260, 'x');
             path[0] = '/';
             t.exedit.Poke(uint64_t{t.exedit.ExtraOf(0)} + 4, *reinterpret_cast<const char(*)[260]>(path.data()));
         },
         "このオブジェクトはスキップしました。動画のファイル名を読み取れません。"},
        {"tracks past the object's own",
         [](Timeline& t, int video) { t.exedit.Record(video).filter[0].track_begin = 63; },
         "このオブジェクトはスキップしました。再生位置と再生速度の設定を読み取れません。"},
        {"more tracks than a record holds",
         [](Timeline& t, int video) { t.exedit.Record(video).track_n = exedit::objectTracks + 1; },
         "このオブジェクトはスキップしました。再生位置と再生速度の設定を読み取れません。"},
        {"more checks than a record holds",
         [](Timeline& t, int video) { t.exedit.Record(video).check_n = exedit::objectChecks + 1; },
         "このオブジェクトはスキップしました。再生位置と再生速度の設定を読み取れません。"},
        {"no frame count",
         [](Timeline& t, int) {
             t.exedit.Poke(uint64_t{t.exedit.ExtraOf(0)} + 4 + offsetof(EXEDIT_VIDEO_EXTRA, frame_n), int32_t{0});
         },
         "このオブジェクトはスキップしました。動画のフレーム数とフレームレートを読み取れません。"},
        {"再生位置 0",
         [](Timeline& t, int video) { t.exedit.Record(video).track_value_left[0] = 0; },
         "このオブジェクトはスキップしました。再生位置が 1 より小さくなっています。"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        Timeline t;
        int video = t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList)));
        fault.spoil(t, video);
        t.Run();
        EXPECT_TRUE(t.OnlyMarked({}));
        std::string box = t.Box();
        // Compares the pointers, not the texts. Entries that refuse the whole command have to name
        // the variable unexpected; the same words written out again would take the other branch.
        if (fault.box == unexpected) {
            EXPECT_EQ(box, unexpected);
        } else {
            // Takes the last line of the box alone, as the line before it holds the object's place
            // and path.
            EXPECT_EQ(box.substr(box.rfind('\n') + 1), fault.box) << box;
        }
    }
}

// A timeline of as many records as the command reads, the last a video:
// the records before it zeros, none in use, at no cost to the fake.
TEST(ExEditCommand, ATimelineOfTheMostRecordsRead)
{
    Timeline t;
    // Copied out of the fake's own table before the command is pointed at another, so the record
    // can be placed at that one's end.
    const EXEDIT_OBJECT video = t.exedit.Record(t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", plainList))));
    const uint32_t table = 0x50000000;
    // The address of the last record, index maxRecords - 1. All the bytes from the table's start
    // up to it are the zeros set next.
    const uint32_t last = table + static_cast<uint32_t>(exedit::maxRecords - 1) * sizeof(EXEDIT_OBJECT);
    t.exedit.zeros[table] = last - table;
    auto bytes = reinterpret_cast<const unsigned char*>(&video);
    t.exedit.regions[last].assign(bytes, bytes + sizeof video);
    // Count and capacity are both exactly maxRecords, the most that is accepted; UnexpectedMemory
    // has the refusal at one more.
    t.exedit.Poke(uint64_t{t.exedit.base} + exedit::objectCapacityAt, int32_t{exedit::maxRecords});
    t.exedit.Poke(uint64_t{t.exedit.base} + exedit::objectCountAt, int32_t{exedit::maxRecords});
    t.exedit.Poke(uint64_t{t.exedit.base} + exedit::objectTableAt, table);
    t.Run();
    EXPECT_TRUE(t.OnlyMarked({5, 50, 99})) << t.Box();
}

// A control whose range cannot be read may reach the video.
TEST(ExEditCommand, ControlRangeUnreadableReaches)
{
    Timeline t;
    t.exedit.Add(t.Video(5, 0, 99, t.Clip("a.ts", plainList)));
    int control = t.exedit.Add(FakeExEditControl{0, 0, 99, 1, true});
    // As laid, range 1 from layer 0 would stop at layer 1 and miss the video on layer 5. The
    // offset now leads outside the extra data, so the range can't be read and the video is
    // refused.
    t.exedit.Record(control).extra_offset = 0x7FFFFFF0;
    t.Run();
    EXPECT_TRUE(t.OnlyMarked({}));
    EXPECT_NE(t.Box().find("レイヤー 1、開始フレーム 1 の時間制御"), std::string::npos) << t.Box();
}

// Memory running out at any allocation: no crash, no leak, no list left
// open, only listed frames marked, and a box that says what is true: the
// command stopped partway, or, once the run is over, only its report was
// lost, with whether it marked any frame.
TEST(ExEditCommand, OutOfMemoryAtEveryAllocation)
{
    const std::string stopped = "メモリが足りないため、コマンドを途中で止めました。それまでに付けたマークは残っています。";
    const std::string marked = "マークはすべて付けましたが、メモリが足りないため結果を表示できません。";
    const std::string nothing = "マークは付けていません。メモリが足りないため理由を表示できません。";
    struct Fixture {
        const char* name;
        std::function<void(Timeline&)> lay;
        // Leaves out frames that lay marked itself; those are joined to these in the loop before
        // the comparison.
        std::set<int> marks;  // once the run is over
        // A reference to one of the strings above, which live longer than the fixtures. It differs
        // by fixture because the box must say whether the finished run marked anything.
        const std::string& reportLost;
    };
    const Fixture fixtures[] = {
        {"two lists, three objects, one list missing",
         [](Timeline& t) {
             std::string a = t.Clip("a.ts", "5\n60\n");
             t.exedit.Add(t.Video(0, 0, 49, a));
             FakeExEditVideo second = t.Video(0, 50, 99, a);
             second.position = 51;
             t.exedit.Add(second);
             t.exedit.Add(t.Video(1, 0, 99, t.Clip("b.ts", "7\n")));
             t.exedit.Add(t.Video(2, 0, 99, t.Clip("c.ts", nullptr)));
         },
         {5, 60, 7},
         marked},
        {"one mark", [](Timeline& t) { t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", "5\n"))); }, {5}, marked},
        {"nothing new",
         [](Timeline& t) {
             t.exedit.Add(t.Video(0, 0, 99, t.Clip("a.ts", "5\n")));
             t.host.frames[5].edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
         },
         {},
         nothing},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        bool completed = false;
        long firstReportLost = -1;
        // Lets that many allocations succeed before they fail, and goes up by one until a run
        // needs no more than it is given. The bound stops the loop if that never comes.
        for (long successes = 0; !completed && successes < 10000; ++successes) {
            SCOPED_TRACE(successes);
            Timeline t;
            fixture.lay(t);
            const std::set<int> before = t.Marked();
            std::set<int> all = before;
            all.insert(fixture.marks.begin(), fixture.marks.end());
            size_t openBefore = OpenFiles();
            {
                // The scope covers the run alone. Laying out the timeline before it and the checks
                // after it allocate too, and must not fail.
                FailingAllocations failing(successes);
                t.Run();
                completed = !failing.Failed();
            }
            EXPECT_EQ(OpenFiles(), openBefore);
            std::set<int> now = t.Marked();
            // A run cut short may have made some of the marks, in any number, but none outside the
            // full set.
            EXPECT_TRUE(std::includes(all.begin(), all.end(), now.begin(), now.end()));
            EXPECT_TRUE(t.OnlyMarked(now));
            ASSERT_EQ(t.host.boxes.size(), 1u);
            if (completed) {
                EXPECT_EQ(now, all);
            } else if (t.Box() != stopped && t.Box() != fixture.reportLost) {
                // Only the mark list, shown after the run, ran short: the
                // box tells the run whole.
                EXPECT_EQ(now, all);
                // Here the marks are all made and the box is whole, so the failure has to have
                // left its trace in the mark list instead.
                EXPECT_EQ(MarkListNow().shows, MarkListRows::Shows::OutOfMemory);
            } else if (t.Box() == fixture.reportLost) {
                EXPECT_EQ(now, all);
                if (firstReportLost < 0) {
                    // Remembers the earliest point at which all the marks were already made and
                    // only the report was lost.
                    firstReportLost = successes;
                }
            } else {
                EXPECT_EQ(t.Box(), stopped);
                // Once the run is over, a later failure can only lose the report.
                EXPECT_LT(firstReportLost, 0) << "stopped after the report was lost at " << firstReportLost;
            }
        }
        // Tells a loop that ended with a run free of failures from one that hit its bound.
        EXPECT_TRUE(completed);
        // Makes sure the lost-report box was really met, or the checks on it would have passed
        // without being tried.
        EXPECT_GE(firstReportLost, 0) << "no run lost only its report";
    }
}

}  // namespace

namespace {

// Every text the command shows is quoted in the guide, in both halves (the
// English half quotes the Japanese the user sees, skip reasons after their
// common start), filled in as its examples are.
TEST(ExEditGuide, QuotesEveryText)
{
    std::wstring halves[2];
    // ASSERT, since without both halves every search below would fail with a misleading message.
    ASSERT_TRUE(GuideHalves(WideFromUtf8(ReadWholeFile(GUIDE_FILE).c_str()), halves));
    const std::string skipStart = "このオブジェクトはスキップしました。";
    // Goes through the enumerators by number up to Count, so a text added before Count is checked
    // without a change here.
    for (int n = 0; n < static_cast<int>(AufText::Count); ++n) {
        auto text = static_cast<AufText>(n);
        if (text == AufText::BoxTitle) {
            continue;  // the plug-in's name
        }
        // The values are those of the guide's own examples, so changing an example there means
        // changing it here. The information text is turned into code page 932 first, because the
        // whole is converted to UTF-8 after filling.
        std::string said = Utf8(Fill(TextOf(text), {{"count", text == AufText::MoreObjects ? "5" : "12"},
                                                         {"information", Cp932("拡張編集(exedit) version 0.93rc1 by ＫＥＮくん")},
                                                         {"layer", "2"},
                                                         {"frame", "101"},
                                                         {"path", "C:\\rec\\a.ts"},
                                                         {"marked", "12"},
                                                         {"already", "0"},
                                                         {"clip_rate", "60 fps"},
                                                         {"clip_fraction", "60"},
                                                         {"edit_rate", "30 fps"},
                                                         {"control_layer", "1"},
                                                         {"control_frame", "1"}}));
        if (said.starts_with(skipStart)) {
            // Cut off because the English half quotes only the reason after it; the same shortened
            // text is looked for in both halves.
            said.erase(0, skipStart.size());
        }
        std::wstring quoted = Unwrapped(WideFromUtf8(said.c_str()));
        for (int half = 0; half < 2; ++half) {
            EXPECT_NE(halves[half].find(quoted), std::wstring::npos)
                << (half == 0 ? "the Japanese" : "the English") << " half lacks " << said;
        }
    }
}

}  // namespace
