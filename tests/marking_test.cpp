#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fake_host.h"
#include "marking.h"
#include "temp_dir.h"

namespace {

using Calls = std::vector<std::string>;

const std::string idle = Cp932("自動的にフレームリストを読込してマークします");
const std::string failure = Cp932("フレームリスト読込失敗");
const std::string done = Cp932("フレームリストからマークしました");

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

    // Frames as they should be after marking the given ones from the start.
    std::vector<FRAME_STATUS> MarkedCopy(const std::vector<int>& marked) const
    {
        std::vector<FRAME_STATUS> frames = DistinctFrames(10);
        for (int n : marked) {
            frames[static_cast<size_t>(n)].edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
        }
        return frames;
    }

    void ExpectFrames(const std::vector<int>& marked) const
    {
        std::vector<FRAME_STATUS> expected = MarkedCopy(marked);
        ASSERT_EQ(host.frames.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(host.frames[i] == expected[i]) << "frame " << i;
        }
    }

    // True when the next update does nothing at all, which is the applied state.
    bool Applied()
    {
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
    bool shown;
    bool fileInfoRefused;
    int fileFlag;
    bool nullName;
    std::optional<std::string> list;  // nullopt: no list beside the source
    const std::string* caption;
    Calls framesCalls;  // host calls between the two questions and the caption
    std::vector<int> marked;
    bool applied;
};

void PrintTo(const PassCase& c, std::ostream* os)
{
    *os << c.name;
}

const int video = FILE_INFO_FLAG_VIDEO;
const int audioOnly = FILE_INFO_FLAG_AUDIO;

const PassCase passCases[] = {
    {"window_hidden", false, false, video, false, "1\n", &idle, {}, {}, false},
    {"no_video", true, false, audioOnly, false, "1\n", &idle, {}, {}, false},
    {"no_flags", true, false, 0, false, "1\n", &idle, {}, {}, false},
    {"file_info_refused", true, true, video, false, "1\n", &idle, {}, {}, false},
    {"hidden_and_refused", false, true, video, false, "1\n", &idle, {}, {}, false},
    {"list_missing", true, false, video, false, std::nullopt, &failure, {}, {}, false},
    {"null_name", true, false, video, true, "1\n", &failure, {}, {}, false},
    {"empty_list", true, false, video | FILE_INFO_FLAG_AUDIO, false, "", &done, {}, {}, true},
    {"entries_in_file_order",
     true,
     false,
     video,
     false,
     "3\n1\n",
     &done,
     {"get_frame_status 3", "set_frame_status 3", "get_frame_status 1", "set_frame_status 1"},
     {1, 3},
     true},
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
        edit.host.fileFlag = c.fileFlag;
        if (c.nullName) {
            edit.host.sourceName = nullptr;
        }

        edit.Send(message);

        EXPECT_EQ(edit.host.calls, Concat(Concat(questions, c.framesCalls), {"caption"}));
        EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{*c.caption});
        edit.ExpectFrames(c.marked);
        EXPECT_EQ(edit.Applied(), c.applied);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkingPass, testing::ValuesIn(passCases),
                         [](const testing::TestParamInfo<PassCase>& info) { return info.param.name; });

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
              Concat(questions, {"get_frame_status 1", "set_frame_status 1", "get_frame_status 4",
                                 "set_frame_status 4", "caption"}));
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
    edit.ExpectFrames({});
    edit.Send(WM_FILTER_UPDATE);
    EXPECT_EQ(edit.host.Captions().back(), done);
    edit.ExpectFrames({1});
}

TEST(MarkingState, OtherMessagesAreIgnored)
{
    const UINT others[] = {0, 0x000C /* WM_SETTEXT */, 0x0010 /* WM_CLOSE */, WM_USER,
                           WM_FILTER_UPDATE - 1, WM_FILTER_FILE_CLOSE + 1, 0xFFFFFFFFu};
    Edit edit;
    edit.WriteList("1\n");
    for (UINT message : others) {
        edit.Send(message);
    }
    EXPECT_TRUE(edit.host.calls.empty());
    EXPECT_TRUE(edit.host.Captions().empty());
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
                  Concat(questions, {"get_frame_status 2", "set_frame_status 2", "get_frame_status 3",
                                     "set_frame_status 3", "caption"}))
            << inside;
        EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{done});
        edit.ExpectFrames({2, 3});
    }
}

TEST(MarkingNested, CloseInsideThePassReArms)
{
    Edit edit;
    edit.WriteList("2\n3\n");
    edit.host.during = [&](const std::string& call) {
        if (call == "get_frame_status 2") {
            edit.Send(WM_FILTER_FILE_CLOSE);
        }
    };
    edit.Send(WM_FILTER_FILE_OPEN);
    edit.host.during = nullptr;
    EXPECT_EQ(edit.host.Captions(), std::vector<std::string>{done});
    edit.ExpectFrames({2, 3});
    EXPECT_FALSE(edit.Applied());
}

TEST(MarkingRefusals, RefusedFramesAreSkippedNotOverwritten)
{
    // The fake accepts a store for frame 3 though it refuses to read it, so a
    // store of the record left over from frame 1 would show on frame 3.
    Edit edit;
    edit.host.refusedFrames = {3};
    edit.WriteList("1\n3\n-1\n10\n2147483647\n-2147483648\n5\n");
    edit.Send(WM_FILTER_FILE_OPEN);
    EXPECT_EQ(edit.host.calls,
              Concat(questions, {"get_frame_status 1", "set_frame_status 1", "get_frame_status 3",
                                 "get_frame_status -1", "get_frame_status 10",
                                 "get_frame_status 2147483647", "get_frame_status -2147483648",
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
    edit.host.frames[7].edit_flag = ~EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    FRAME_STATUS six = edit.host.frames[6];
    edit.WriteList("0\n6\n4\n4\n7\n");
    edit.Send(WM_FILTER_UPDATE);

    EXPECT_TRUE(edit.host.frames[6] == six);
    EXPECT_EQ(edit.host.frames[7].edit_flag, -1);
    edit.host.frames[6] = edit.MarkedCopy({6})[6];
    edit.host.frames[7] = edit.MarkedCopy({7})[7];
    edit.ExpectFrames({0, 4, 6, 7});
}

}  // namespace
