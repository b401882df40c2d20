// The mark list against the fake editor and the fake window: its rows, the
// memos it shows, how it moves the edit, when it refreshes, and what it does
// short of memory and at the editor's exit.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "distinct_status.h"
#include "failing_allocations.h"
#include "fake_host.h"
#include "mark_list.h"
#include "mark_notes.h"
#include "marking.h"
#include "temp_dir.h"
#include "wide_text.h"

namespace {

std::wstring Cell(size_t row, MarkColumn column)
{
    std::wstring text;
    MarkCellText(MarkListNow(), row, column, &text);
    return text;
}

std::vector<std::wstring> Row(size_t row)
{
    std::vector<std::wstring> cells;
    for (int column = 0; column < static_cast<int>(MarkColumn::Count); ++column) {
        cells.push_back(Cell(row, static_cast<MarkColumn>(column)));
    }
    return cells;
}

std::wstring W(const char* utf8)
{
    return WideFromUtf8(utf8);
}

// An edit of 100 frames at 30 fps beside a.ts, the plug-in's window shown.
struct Edit {
    Edit()
    {
        source = dir.File("a.ts");
        host.sourceName = source.c_str();
        host.frames = DistinctFrames(100);
        host.Send(WM_FILTER_INIT);
    }

    void Open(const std::string& list)
    {
        dir.Write("a.ts.txt", list);
        host.Send(WM_FILTER_FILE_OPEN);
    }

    void Mark(int n, bool on)
    {
        int& flag = host.frames[static_cast<size_t>(n)].edit_flag;
        flag = on ? flag | EDIT_FRAME_EDIT_FLAG_MARKFRAME : flag & ~EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    }

    std::wstring Line() const { return MarkListLine(MarkListNow()); }

    TempDir dir;
    std::string source;
    FakeHost host;
};

TEST(MarkList, TimeAsExEditWritesIt)
{
    struct Case {
        int64_t frame;
        FrameRate rate;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, {30, 1}, L"00:00:00.00"},
        {100, {30, 1}, L"00:00:03.33"},
        // Cut down, never rounded up to the next second.
        {1798, {30000, 1001}, L"00:00:59.99"},
        {107892, {30000, 1001}, L"00:59:59.99"},
        {215783, {30000, 1001}, L"01:59:59.95"},
        {7200 * 60 + 59, {60, 1}, L"02:00:00.98"},
        // Products past 32 bits, and hours past two digits.
        {INT32_MAX, {INT32_MAX, INT32_MAX}, L"596523:14:07.00"},
        {5, {0, 1}, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeText(c.frame, c.rate), c.text) << c.frame << " at " << c.rate.rate << "/" << c.rate.scale;
    }
}

// Each row: the frame from 1, its time, and for a mark the plug-in set from
// a list, the line's memo, its number and the list; a mark set otherwise
// has none.
TEST(MarkList, RowsWithTheMemosOfEachEncoding)
{
    struct Case {
        const char* name;
        std::string list;
        const char* memo;  // of frame 5's line, UTF-8
    };
    const Case cases[] = {
        {"Shift_JIS", Cp932("5 シーン１\r\n9\r\n"), "シーン１"},
        {"UTF-8 with a character Shift_JIS lacks", "5,ハイライト🎬\n9\n", "ハイライト🎬"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "5: 本編\n9\n", "本編"},
        {"UTF-16", std::string("\xFF\xFE" "5\0\t\0\xAB\x30\xC3\x30\xC8\x30\n\0" "9\0\n\0", 18), "カット"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit edit;
        edit.Mark(70, true);
        edit.host.Choose(markListMenuId);
        edit.Open(c.list);
        ASSERT_EQ(MarkListNow().frames, (std::vector<int32_t>{5, 9, 70}));
        EXPECT_EQ(edit.host.view.rows, 3u);
        const std::wstring list = W((edit.source + ".txt").c_str());
        EXPECT_EQ(Row(0), (std::vector<std::wstring>{L"6", L"00:00:00.16", W(c.memo), L"5", list}));
        EXPECT_EQ(Row(1), (std::vector<std::wstring>{L"10", L"00:00:00.30", L"", L"9", list}));
        EXPECT_EQ(Row(2), (std::vector<std::wstring>{L"71", L"00:00:02.33", L"", L"", L""}));
        EXPECT_EQ(Row(3), (std::vector<std::wstring>{L"", L"", L"", L"", L""})) << "past the last row";
        EXPECT_EQ(edit.Line(), W("3 フレームにマークがあります。行を選ぶと、そのフレームに移動します。"
                                 "AviUtl でマークを変えたときは「更新 (F5)」を押してください。"));
    }
}

// A frame's first memo that is not empty is its memo; the list's file is
// the one whose line set the mark, and a file closed takes its memos along.
TEST(MarkList, MemosLastAsLongAsTheFile)
{
    Edit edit;
    edit.host.Choose(markListMenuId);
    edit.Open("5\n5 two\n5 three\n");
    EXPECT_EQ(Cell(0, MarkColumn::Memo), L"two");

    edit.host.Send(WM_FILTER_FILE_CLOSE);
    EXPECT_TRUE(MarkListNow().frames.empty());
    EXPECT_EQ(edit.Line(), W("ファイルが開かれていません。"));
    std::string other = edit.dir.File("b.ts");
    edit.dir.Write("b.ts.txt", "7 b\n");
    edit.host.sourceName = other.c_str();
    edit.host.Send(WM_FILTER_FILE_OPEN);
    ASSERT_EQ(MarkListNow().frames, (std::vector<int32_t>{5, 7}));
    EXPECT_EQ(Row(0), (std::vector<std::wstring>{L"6", L"00:00:00.16", L"", L"", L""}))
        << "marked while a.ts was open: its memo went with it";
    EXPECT_EQ(Cell(1, MarkColumn::Memo), L"b");
    EXPECT_EQ(Cell(1, MarkColumn::List), W((other + ".txt").c_str()));
}

TEST(MarkList, EmptyStates)
{
    Edit edit;
    edit.host.Choose(markListMenuId);
    EXPECT_EQ(edit.Line(), W("マークの付いたフレームはありません。"));
    EXPECT_EQ(edit.host.view.rows, 0u);
    edit.host.frames.clear();
    edit.host.Choose(markListMenuId);
    EXPECT_EQ(edit.Line(), W("ファイルが開かれていません。"));
    edit.host.frames = DistinctFrames(100);
    edit.host.fileInfoRefused = true;
    edit.host.Choose(markListMenuId);
    EXPECT_EQ(edit.Line(), W("ファイルが開かれていません。"));
}

// A choice rests before it moves the edit, through a message posted to the
// plug-in's own window, where alone the editor takes set_frame; choices
// made before the rest end move it once, to the last.
TEST(MarkList, ChoosingMovesTheEditOnceItRests)
{
    Edit edit;
    edit.Open("5\n9\n40\n");
    edit.host.Choose(markListMenuId);
    edit.host.calls.clear();

    MarkListChosen(1);
    EXPECT_TRUE(edit.host.posted.empty()) << "not before the choosing rests";
    edit.host.Rest();
    ASSERT_EQ(edit.host.posted.size(), 1u);
    EXPECT_EQ(edit.host.Pump(), std::vector<BOOL>{TRUE}) << "TRUE: the editor redraws";
    EXPECT_EQ(edit.host.moves, std::vector<int>{9});
    EXPECT_EQ(edit.host.calls, std::vector<std::string>{"set_frame 9"});

    // A held key: one choice after another, then the rest.
    for (size_t row : {0, 1, 2, 1, 2}) {
        MarkListChosen(row);
    }
    edit.host.Rest();
    EXPECT_EQ(edit.host.Pump(), std::vector<BOOL>{TRUE});
    EXPECT_EQ(edit.host.moves, (std::vector<int>{9, 40}));

    // A move already posted carries the latest choice; a second message
    // finds nothing left to do.
    MarkListChosen(0);
    edit.host.Rest();
    MarkListChosen(1);
    edit.host.Rest();
    EXPECT_EQ(edit.host.Pump(), (std::vector<BOOL>{TRUE, FALSE}));
    EXPECT_EQ(edit.host.moves, (std::vector<int>{9, 40, 9}));

    // A choice the file's close overtakes moves nothing in the next file.
    MarkListChosen(0);
    edit.host.Send(WM_FILTER_FILE_CLOSE);
    edit.host.Send(WM_FILTER_FILE_OPEN);
    edit.host.Rest();
    EXPECT_EQ(edit.host.Pump(), std::vector<BOOL>{});
    EXPECT_EQ(edit.host.moves.size(), 3u);

    // Past the rows, and a rest with no choice, move nothing.
    MarkListChosen(3);
    edit.host.Rest();
    MarkListMoveDue();
    EXPECT_EQ(edit.host.Pump(), std::vector<BOOL>{});
    EXPECT_EQ(edit.host.moves.size(), 3u);
}

// The list is refreshed after each run of the marking on open and of the
// command, on open and close and when it is shown; when asked, through the
// plug-in's window; while hidden, not at all.
TEST(MarkList, RefreshTriggers)
{
    Edit edit;
    edit.host.Choose(markListMenuId);
    int changes = edit.host.view.changes;
    auto refreshed = [&] {
        bool was = edit.host.view.changes > changes;
        changes = edit.host.view.changes;
        return was;
    };
    edit.Open("5\n");
    EXPECT_TRUE(refreshed()) << "the marking on open";
    edit.host.Send(WM_FILTER_FILE_CLOSE);
    EXPECT_TRUE(refreshed()) << "close";
    edit.host.windowShown = false;
    edit.host.Send(WM_FILTER_FILE_OPEN);
    EXPECT_TRUE(refreshed()) << "open, with the marking on open off";
    edit.host.Send(WM_FILTER_UPDATE);
    EXPECT_FALSE(refreshed()) << "an update that marks nothing";

    edit.Mark(30, true);
    MarkListRefreshAsked();
    EXPECT_FALSE(refreshed()) << "not before the plug-in's window has the message";
    EXPECT_EQ(edit.host.Pump(), std::vector<BOOL>{FALSE});
    EXPECT_TRUE(refreshed());
    EXPECT_EQ(MarkListNow().frames, (std::vector<int32_t>{5, 30}));
    EXPECT_TRUE(edit.host.moves.empty()) << "a refresh moves nothing";

    // Hidden: nothing is asked of the editor until it is shown again.
    edit.host.view.shown = false;
    edit.host.calls.clear();
    edit.host.Send(WM_FILTER_FILE_OPEN);
    EXPECT_FALSE(refreshed());
    EXPECT_EQ(edit.host.calls, (std::vector<std::string>{"get_file_info", "is_filter_window_disp", "caption"}))
        << "the marking on open's questions alone";
    edit.host.Choose(markListMenuId);
    EXPECT_TRUE(refreshed());
    EXPECT_TRUE(edit.host.view.shown);
}

// Short of memory, the list says it could not be made; marks, notes and
// everything else stay.
TEST(MarkList, OutOfMemory)
{
    Edit edit;
    edit.Open("5 memo\n9\n20\n");
    bool completed = false;
    for (long successes = 0; !completed; ++successes) {
        SCOPED_TRACE(successes);
        {
            FailingAllocations failing(successes);
            edit.host.Choose(markListMenuId);
            completed = !failing.Failed();
        }
        if (!completed) {
            EXPECT_EQ(MarkListNow().shows, MarkListRows::Shows::OutOfMemory);
            EXPECT_TRUE(MarkListNow().frames.empty()) << "no row of a list cut short";
            EXPECT_EQ(edit.host.view.rows, 0u);
            EXPECT_EQ(edit.Line(), W("メモリが足りないため、マーク一覧を作れませんでした。"));
        }
        EXPECT_EQ(FirstFrameNotAsMarked(edit.host.frames.data(), 100, [](int n) { return n == 5 || n == 9 || n == 20; }),
                  -1);
    }

    EXPECT_EQ(MarkListNow().frames, (std::vector<int32_t>{5, 9, 20}));
    EXPECT_EQ(Cell(0, MarkColumn::Memo), L"memo") << "the notes stayed";
}

// The window goes at the editor's exit, and a window that cannot be made
// leaves the plug-in as it was.
TEST(MarkList, ExitAndNoWindow)
{
    Edit edit;
    edit.Open("5\n");
    edit.host.Choose(markListMenuId);
    MarkListChosen(0);
    edit.host.Send(WM_FILTER_EXIT);
    EXPECT_EQ(edit.host.view.closes, 1);
    EXPECT_FALSE(edit.host.view.made);
    EXPECT_TRUE(MarkListNow().frames.empty());
    edit.host.Rest();
    MarkListMoveDue();
    EXPECT_TRUE(edit.host.posted.empty()) << "nothing chosen survives the exit";

    Edit other;
    other.host.view.refuseToMake = true;
    other.host.calls.clear();
    EXPECT_EQ(other.host.Choose(markListMenuId), FALSE);
    EXPECT_FALSE(other.host.view.made);
    EXPECT_TRUE(other.host.calls.empty());
}

// A word's frames outside the segment, as a pass inside the run leaves
// them, are taken by none, nor written outside the segment's own room: the
// first segment's, with frames told before and after it.
TEST(MarkNotes, AWordIsTakenOnlyWithinItsSegment)
{
    MarkNotes notes;
    VideoList none;
    notes.Begin(5, 20, 0, notes.AddList("a.txt", MemoEncoding::Utf8));
    notes.AddWord(0, uint64_t{1} << 3 | uint64_t{1} << 11 | uint64_t{1} << 63, none, 0);
    notes.Settle();
    MarkNotes::Found found{};
    EXPECT_FALSE(notes.Find(3, &found));
    EXPECT_TRUE(notes.Find(11, &found));
    EXPECT_FALSE(notes.Find(63, &found));
    EXPECT_EQ(notes.words.size(), size_t{1});
}

// A frame's note is the latest segment's that marked it, with that
// segment's memo alone; segments may overlap, and are found by their frames.
TEST(MarkNotes, TheLatestSegmentThatMarkedAFrameNotesIt)
{
    MarkNotes notes;
    VideoList none;
    VideoList memos;
    const MemoStore::Kept memo = memos.store.Store(reinterpret_cast<const unsigned char*>("seven"), 5, false);
    uint32_t a = notes.AddList("a.txt", MemoEncoding::Utf8);
    EXPECT_EQ(notes.AddList("a.txt", MemoEncoding::Utf8), a);
    uint32_t b = notes.AddList("b.txt", MemoEncoding::Utf8);
    EXPECT_NE(b, a);

    auto bits = [](std::initializer_list<int> at) {
        uint64_t word = 0;
        for (int n : at) {
            word |= uint64_t{1} << n;
        }
        return word;
    };
    notes.Begin(0, 99, 0, a);
    notes.AddWord(0, bits({3, 7, 9, 63}), none, 0);
    notes.AddWord(64, bits({0, 35}), none, 1);
    notes.AddWord(40, bits({25}), none, 0);  // 65, in the segment's next word
    notes.AddMemo(7, memos, memo);
    // Marks told a word at a time: those outside the segment's frames are
    // another's, and taken by none here.
    notes.Begin(5, 20, 100, b);
    notes.AddWord(0, bits({3, 11, 25}), none, 0);
    notes.Settle();
    // Later, from a lower frame, its word not on one of the segment's:
    // found after 11's first segment, and taken.
    notes.Begin(0, 30, 500, a);
    notes.AddWord(10, bits({1}), none, 0);
    // A later run marks 7 again, its mark having gone: no memo now.
    notes.Begin(6, 8, -6, b);
    notes.AddWord(7, bits({0}), none, 0);
    notes.Settle();
    MarkNotes::Found found{};

    struct Expected {
        int32_t frame;
        bool noted;
        int64_t listFrame;
        uint32_t list;
        bool memo;
    };
    const Expected expected[] = {
        {3, true, 3, a, false},   {4, false, 0, 0, false},  {7, true, 1, b, false},  {9, true, 9, a, false},
        {11, true, 511, a, false}, {63, true, 63, a, false}, {64, true, 64, a, false}, {99, true, 99, a, false},
        {25, false, 0, 0, false},  {65, true, 65, a, false},   {100, false, 0, 0, false},
    };
    for (const Expected& e : expected) {
        found = {};
        ASSERT_EQ(notes.Find(e.frame, &found), e.noted) << e.frame;
        if (e.noted) {
            EXPECT_EQ(found.listFrame, e.listFrame) << e.frame;
            EXPECT_EQ(found.list, e.list) << e.frame;
            EXPECT_EQ(found.memo != nullptr, e.memo) << e.frame;
        }
    }
}

}  // namespace
