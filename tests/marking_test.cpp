#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "captions.h"
#include "distinct_status.h"
#include "failing_reads.h"
#include "fake_host.h"
#include "marking.h"
#include "temp_dir.h"

namespace {

using Calls = std::vector<std::string>;

const std::string idle = Cp932(idleCaptionUtf8);
const std::string failure = Cp932(failureCaptionUtf8);
const std::string done = Cp932(doneCaptionUtf8);

// A pass asks both, in this order, even when the window is hidden or the file information is
// refused, so every table case expects them first.
const Calls questions = {"get_file_info", "is_filter_window_disp"};

bool operator==(const FRAME_STATUS& a, const FRAME_STATUS& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

Calls Concat(Calls a, const Calls& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An edit of 10 frames beside a.ts, whose list the test writes or leaves out.
struct Edit {
    Edit()
    {
        // The host gets a pointer into source, not a copy, so source must stay unchanged while the
        // host uses it; declared before host, it also outlives it.
        source = dir.File("a.ts");
        host.sourceName = source.c_str();
        host.frames = DistinctFrames(10);
    }

    void WriteList(const std::string& bytes)
    {
        dir.Write("a.ts.txt", bytes);
    }

    // Sends a message; the plug-in must answer FALSE to every one.
    void Send(UINT message)
    {
        EXPECT_EQ(host.Send(message), FALSE) << "message " << message;
    }

    // Every frame as it started, but for the mark bit on the given ones.
    void ExpectFrames(const std::vector<int>& marked) const
    {
        ASSERT_EQ(host.frames.size(), 10u);
        auto isMarked = [&](int n) { return std::count(marked.begin(), marked.end(), n) != 0; };
        EXPECT_EQ(FirstFrameNotAsMarked(host.frames.data(), 10, isMarked), -1) << "first frame that differs";
    }

    // True when the next update does nothing at all, which is the applied state.
    bool Applied()
    {
        // The probe is a real update: in the clear state it runs a pass, with its calls, marks and
        // caption. Call it after the checks it could disturb, or on purpose to apply the list.
        Calls before = host.calls;
        size_t captions = host.Captions().size();
        Send(WM_FILTER_UPDATE);
        bool quiet = host.calls == before && host.Captions().size() == captions;
        return quiet;
    }

    TempDir dir;
    std::string source;
    FakeHost host;
};

struct PassCase {
    const char* name;
    bool shown = true;
    bool fileInfoRefused = false;
    bool fillRefusedFileInfo = false;
    int fileFlag = FILE_INFO_FLAG_VIDEO;
    bool nullName = false;
    std::optional<std::string> list = "1\n";  // nullopt: no list beside the source
    // Counted in bytes: with "3\n1\n5\n" and 5, the reads give "3\n1\n5" and fail at the last line
    // end, so 3 and 1 are marked and 5 is not.
    off_t failReadAt = neverFail;             // reads of the list fail from here on
    const std::string* caption = &done;
    Calls framesCalls = {};  // host calls between the two questions and the caption
    std::vector<int> marked = {};
    // Whether the next update stays silent. It takes a list read to its end; after an idle or
    // failed pass the next message must try again.
    bool applied = false;
};

// GoogleTest calls this to print a parameter; without it the struct would be dumped as raw bytes.
void PrintTo(const PassCase& c, std::ostream* os)
{
    *os << c.name;
}

const PassCase passCases[] = {
    {.name = "window_hidden", .shown = false, .caption = &idle},
    {.name = "no_video", .fileFlag = FILE_INFO_FLAG_AUDIO, .caption = &idle},
    {.name = "no_flags", .fileFlag = 0, .caption = &idle},
    {.name = "file_info_refused", .fileInfoRefused = true, .caption = &idle},
    // A refusal counts even when the record was filled, with a list there.
    {.name = "file_info_filled_but_refused",
     .fileInfoRefused = true,
     .fillRefusedFileInfo = true,
     .caption = &idle},
    {.name = "hidden_and_refused", .shown = false, .fileInfoRefused = true, .caption = &idle},
    {.name = "list_missing", .list = std::nullopt, .caption = &failure},
    {.name = "null_name", .nullName = true, .caption = &idle},
    {.name = "empty_list",
     .fileFlag = FILE_INFO_FLAG_VIDEO | FILE_INFO_FLAG_AUDIO,
     .list = "",
     .framesCalls = {"get_frame_n"},
     .applied = true},
    // The list is read whole first, then its frames are marked in order.
    {.name = "entries_out_of_order",
     .list = "3\n1\n",
     .framesCalls = {"get_frame_n", "get_frame_status 1", "set_frame_status 1", "get_frame_status 3",
                     "set_frame_status 3"},
     .marked = {1, 3},
     .applied = true},
    {.name = "read_fails_at_the_first_read", .failReadAt = 0, .caption = &failure, .framesCalls = {"get_frame_n"}},
    // "5" was read, but not the end of its line: it might have gone on "57".
    {.name = "read_fails_inside_a_line",
     .list = "3\n1\n5\n",
     .failReadAt = 5,
     .caption = &failure,
     .framesCalls = {"get_frame_n", "get_frame_status 1", "set_frame_status 1", "get_frame_status 3",
                     "set_frame_status 3"},
     .marked = {1, 3}},
};

class MarkingPass : public testing::TestWithParam<PassCase> {};

TEST_P(MarkingPass, OnUpdateAndOnFileOpen)
{
    const PassCase& c = GetParam();
    for (UINT message : {WM_FILTER_UPDATE, WM_FILTER_FILE_OPEN}) {
        Edit edit;
        if (c.list) {
            edit.WriteList(*c.list);
        }
        edit.host.windowShown = c.shown;
        edit.host.fileInfoRefused = c.fileInfoRefused;
        edit.host.fillRefusedFileInfo = c.fillRefusedFileInfo;
        edit.host.fileFlag = c.fileFlag;
        if (c.nullName) {
            edit.host.sourceName = nullptr;
        }
        // Stays in force to the end of the loop body, so the update sent by Applied meets the same
        // failure and runs another pass.
        FailingReads failing(c.failReadAt);

        edit.Send(message);

        // Comparing the whole log also shows that no frame is stored without being read first, and
        // that the caption is set once, at the end.
        EXPECT_EQ(edit.host.calls, Concat(Concat(questions, c.framesCalls), {"caption"}));
        EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{*c.caption});
        edit.ExpectFrames(c.marked);
        EXPECT_EQ(edit.Applied(), c.applied);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkingPass, testing::ValuesIn(passCases),
                         [](const testing::TestParamInfo<PassCase>& info) { return info.param.name; });

// ExEdit's project made by a drop has a made-up name without a folder; a
// list of that name in the editor's working folder is not its list.
TEST(MarkingPass, NameWithoutFolderOpensNothing)
{
    TempDir dir;
    const char* name = "64x48_30fps_44100Hz.exedit";
    dir.Write(std::string(name) + ".txt", "1\n");
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    FakeHost host;
    host.frames = DistinctFrames(10);
    host.sourceName = name;
    host.fileFlag = FILE_INFO_FLAG_VIDEO | FILE_INFO_FLAG_AUDIO;
    FailingReads reads(neverFail);
    for (UINT message : {WM_FILTER_FILE_OPEN, WM_FILTER_UPDATE}) {
        host.calls.clear();
        EXPECT_EQ(host.Send(message), FALSE);
        EXPECT_EQ(host.calls, Concat(questions, {"caption"}));
        EXPECT_EQ(host.Captions().back(), idle);
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(reads.ReadsFromTheStart(), 0);
    EXPECT_EQ(FirstFrameNotAsMarked(host.frames.data(), 10, [](int) { return false; }), -1);
}

TEST(MarkingState, MissingListIsRetriedUntilItAppears)
{
    Edit edit;
    edit.Send(WM_FILTER_UPDATE);
    edit.Send(WM_FILTER_FILE_OPEN);
    EXPECT_EQ(edit.host.Captions(), (std::vector<std::string>{failure, failure}));

    edit.WriteList("2\n");
    edit.Send(WM_FILTER_UPDATE);
    EXPECT_EQ(edit.host.Captions().back(), done);
    edit.ExpectFrames({2});
    EXPECT_TRUE(edit.Applied());
}

TEST(MarkingState, FailedReadIsReadAgainInFull)
{
    Edit edit;
    edit.WriteList("2\n4\n6\n");
    {
        FailingReads failing(3);
        edit.Send(WM_FILTER_FILE_OPEN);
        EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{failure});
        edit.ExpectFrames({2});
    }
    edit.host.calls.clear();
    edit.Send(WM_FILTER_UPDATE);
    EXPECT_EQ(edit.host.calls,
              Concat(questions, {"get_frame_n", "get_frame_status 2", "get_frame_status 4",
                                 "set_frame_status 4", "get_frame_status 6", "set_frame_status 6",
                                 "caption"}))
        << "2, marked by the failed read, is not marked again";
    EXPECT_EQ(edit.host.Captions().back(), done);
    edit.ExpectFrames({2, 4, 6});
    EXPECT_TRUE(edit.Applied());
}

TEST(MarkingState, AppliedIsQuiet)
{
    Edit edit;
    edit.WriteList("1\n");
    edit.Send(WM_FILTER_FILE_OPEN);
    edit.host.calls.clear();

    // A changed list, a hidden window or a vanished list make no difference now.
    edit.WriteList("5\n");
    edit.Send(WM_FILTER_UPDATE);
    edit.host.windowShown = false;
    edit.Send(WM_FILTER_FILE_OPEN);
    edit.Send(WM_FILTER_UPDATE);
    edit.host.windowShown = true;
    std::filesystem::remove(edit.dir.File("a.ts.txt"));
    edit.Send(WM_FILTER_UPDATE);

    // Once the list is applied not even the two questions are asked, and frame 5 from the changed
    // list stays unmarked.
    EXPECT_TRUE(edit.host.calls.empty());
    EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{done});
    edit.ExpectFrames({1});
}

TEST(MarkingState, CloseAndReopenAppliesAgain)
{
    Edit edit;
    edit.WriteList("1\n4\n");
    edit.Send(WM_FILTER_FILE_OPEN);
    edit.host.calls.clear();

    edit.Send(WM_FILTER_FILE_CLOSE);
    EXPECT_TRUE(edit.host.calls.empty());
    EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{done}) << "close leaves the caption";

    edit.Send(WM_FILTER_FILE_OPEN);
    EXPECT_EQ(edit.host.calls,
              Concat(questions, {"get_frame_n", "get_frame_status 1", "get_frame_status 4", "caption"}))
        << "read again, and found marked";
    EXPECT_EQ(edit.host.Captions(), (std::vector<std::string>{done, done}));
    edit.ExpectFrames({1, 4});
}

TEST(MarkingState, NextFileIsMarkedFromItsOwnList)
{
    Edit edit;
    edit.WriteList("1\n");
    edit.dir.Write("b.ts.txt", "6\n");
    edit.Send(WM_FILTER_FILE_OPEN);
    edit.Send(WM_FILTER_FILE_CLOSE);

    std::string other = edit.dir.File("b.ts");
    edit.host.sourceName = other.c_str();
    edit.Send(WM_FILTER_FILE_OPEN);
    // Frame 1 keeps its mark because the test reuses the same frames; 6 stands only in b.ts.txt,
    // so the list followed the new source name.
    edit.ExpectFrames({1, 6});
}

TEST(MarkingState, CloseWhileClearChangesNothing)
{
    Edit edit;
    edit.WriteList("1\n");
    edit.Send(WM_FILTER_FILE_CLOSE);
    edit.Send(WM_FILTER_FILE_CLOSE);
    EXPECT_TRUE(edit.host.calls.empty());
    EXPECT_TRUE(edit.host.Captions().empty());

    edit.Send(WM_FILTER_UPDATE);
    EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{done});
}

TEST(MarkingState, ShowingTheWindowRunsNothingByItself)
{
    Edit edit;
    edit.WriteList("1\n");
    edit.host.windowShown = false;
    edit.Send(WM_FILTER_UPDATE);
    EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{idle});

    edit.host.windowShown = true;
    // Changing the fake's flag sends no message, so nothing is marked until the next update. That
    // one runs a pass because the one with the window hidden did not count as applied.
    edit.ExpectFrames({});
    edit.Send(WM_FILTER_UPDATE);
    EXPECT_EQ(edit.host.Captions().back(), done);
    edit.ExpectFrames({1});
}

TEST(MarkingState, OtherMessagesAreIgnored)
{
    const UINT others[] = {0, 0x000C /* WM_SETTEXT */, 0x0010 /* WM_CLOSE */, WM_USER,
                           WM_FILTER_UPDATE - 1, WM_FILTER_INIT + 1,
                           WM_FILTER_COMMAND /* with another item's id, 0 */, 0xFFFFFFFFu};
    Edit edit;
    edit.WriteList("1\n");
    for (UINT message : others) {
        edit.Send(message);
    }
    EXPECT_TRUE(edit.host.calls.empty());
    EXPECT_TRUE(edit.host.Captions().empty());
    // This update also takes the state from clear to applied, so the second loop tries the same
    // messages in the other state.
    EXPECT_FALSE(edit.Applied()) << "still clear: the update ran a pass";

    edit.host.calls.clear();
    for (UINT message : others) {
        edit.Send(message);
    }
    EXPECT_TRUE(edit.Applied()) << "still applied";
    edit.ExpectFrames({1});
}

TEST(MarkingNested, UpdatesInsideThePassDoNothing)
{
    // The editor may deliver messages while the plug-in is inside one of its
    // calls or setting the caption; none of them may start a second pass.
    for (const char* inside : {"get_frame_status 2", "set_frame_status 2", "caption"}) {
        Edit edit;
        edit.WriteList("2\n3\n");
        int nested = 0;
        edit.host.during = [&](const std::string& call) {
            if (call == inside && nested++ == 0) {
                edit.Send(WM_FILTER_UPDATE);
                edit.Send(WM_FILTER_FILE_OPEN);
            }
        };
        edit.Send(WM_FILTER_FILE_OPEN);
        EXPECT_EQ(edit.host.calls,
                  Concat(questions, {"get_frame_n", "get_frame_status 2", "set_frame_status 2",
                                     "get_frame_status 3", "set_frame_status 3", "caption"}))
            << inside;
        EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{done});
        edit.ExpectFrames({2, 3});
    }
}

TEST(MarkingNested, UpdatesInsideTheFailureCaptionDoNothing)
{
    // The caption of a failed read is set before the list is armed again, so
    // a message nested in it starts no pass inside the pass.
    Edit edit;
    edit.WriteList("2\n3\n");
    FailingReads failing(3);
    int nested = 0;
    edit.host.during = [&](const std::string& call) {
        if (call == "caption" && nested++ == 0) {
            edit.Send(WM_FILTER_UPDATE);
            edit.Send(WM_FILTER_FILE_OPEN);
        }
    };
    edit.Send(WM_FILTER_FILE_OPEN);
    EXPECT_EQ(edit.host.calls,
              Concat(questions, {"get_frame_n", "get_frame_status 2", "set_frame_status 2", "caption"}));
    EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{failure});
    edit.ExpectFrames({2});
    EXPECT_FALSE(edit.Applied()) << "armed again once the pass ended";
}

TEST(MarkingNested, CloseInsideThePassReArms)
{
    // Before the pass's first mark, and after it: the close drops what the
    // pass noted so far, and the pass goes on marking.
    for (const char* inside : {"get_frame_status 2", "set_frame_status 2", "get_frame_status 3"}) {
        SCOPED_TRACE(inside);
        Edit edit;
        edit.WriteList("2\n3\n");
        edit.host.during = [&](const std::string& call) {
            if (call == inside) {
                edit.Send(WM_FILTER_FILE_CLOSE);
            }
        };
        edit.Send(WM_FILTER_FILE_OPEN);
        edit.host.during = nullptr;
        EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{done});
        edit.ExpectFrames({2, 3});
        EXPECT_FALSE(edit.Applied());
    }
}

TEST(MarkingRefusals, RefusedFramesAreSkippedNotOverwritten)
{
    // The fake takes a store for frame 3 though it refuses to read it, so a
    // store of a record it did not fill would show on frame 3. Frames past
    // the edit's are not asked for.
    Edit edit;
    edit.host.refusedFrames = {3};
    edit.WriteList("1\n3\n-1\n10\n2147483647\n-2147483648\n5\n");
    edit.Send(WM_FILTER_FILE_OPEN);
    EXPECT_EQ(edit.host.calls,
              Concat(questions, {"get_frame_n", "get_frame_status 1", "set_frame_status 1", "get_frame_status 3",
                                 "get_frame_status 5", "set_frame_status 5", "caption"}));
    EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{done});
    edit.ExpectFrames({1, 5});
    EXPECT_TRUE(edit.Applied());
}

TEST(MarkingEdit, KeepsEveryOtherFieldAndBit)
{
    Edit edit;
    // Frame 0 is a key frame and a null frame, 6 is marked already, 4 listed twice.
    edit.host.frames[6].edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    // Every bit but the mark is set, so adding the mark must give all ones, which is -1 in the
    // signed field.
    edit.host.frames[7].edit_flag = ~EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    FRAME_STATUS six = edit.host.frames[6];
    // Frame 4 listed twice and frame 6 marked beforehand catch code that flips the bit instead of
    // setting it: another flip would clear it.
    edit.WriteList("0\n6\n4\n4\n7\n");
    edit.Send(WM_FILTER_UPDATE);

    EXPECT_TRUE(edit.host.frames[6] == six);
    EXPECT_EQ(edit.host.frames[7].edit_flag, -1);
    // ExpectFrames compares with DistinctStatus, so the flags overwritten above are put back, with
    // the mark added; frame 7's other fields are still checked as the pass left them.
    edit.host.frames[7].edit_flag = DistinctStatus(7).edit_flag | EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    edit.ExpectFrames({0, 4, 6, 7});
}

}  // namespace
