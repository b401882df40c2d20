// One object's part of a video's list as the frames it marks and their memos:
// repeated frames once, however long the object, each frame's memo chosen as
// the list gives them, and what is kept bounded by the frames shown and the
// memos, not by the lines. The cases come from an earlier reading that held
// its frames other ways, and hold this one to its answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "aviutl2_shortcuts.h"
#include "frame_list_reader.h"

#include "failing_allocations.h"
#include "list_file.h"
#include "video_list.h"
#include "temp_dir.h"
#include "wide_text.h"

namespace {

struct Read {
    std::vector<int> frames;
    int64_t outside;
    std::map<int, std::wstring> memos;  // the frames with one
    MemoEncoding encoding;
};

Read ReadList(const std::string& bytes, OBJECT_LAYER_FRAME span, int64_t shift = 0, int videoFrames = 1000000000)
{
    TempDir dir;
    ListFile file;
    EXPECT_EQ(ListFileOpenUtf8(dir.Write("a.ts.txt", bytes).c_str(), &file), ListOpen::Opened);
    ObjectList list;
    ReadObjectList(std::move(file), span, shift, videoFrames, &list);
    Read read{ListFrames(list), list.outside, {}, list.encoding};
    std::wstring memo;
    for (int frame : read.frames) {
        FrameMemo(list, frame, &memo);
        if (!memo.empty()) {
            read.memos[frame] = memo;
        }
    }
    return read;
}

// The lines, times over, with the line after.
std::string Repeat(const std::string& lines, int times, const std::string& after = std::string())
{
    std::string all;
    for (int n = 0; n < times; ++n) {
        all += lines;
    }
    return all + after;
}

// Lines enough that what is kept would show growing with them.
constexpr int manyLines = 200000;

TEST(ObjectList, RepeatedFramesOnceWhateverWayTheyAreKept)
{
    struct Case {
        const char* name;
        std::string list;
        OBJECT_LAYER_FRAME span;
        std::vector<int> frames;
        std::map<int, std::wstring> memos;
    };
    const Case cases[] = {
        {"a few, out of order", "7\n3\n7 seven\n3\n", {0, 0, 99}, {3, 7}, {{7, L"seven"}}},
        // A short object.
        {"one frame named often, a memo late", Repeat("5\n5 ,\n", manyLines, "5 late\n5 later\n"), {0, 0, 99},
         {5}, {{5, L"late"}}},
        // An object of a million frames.
        {"two frames on a long object, then a third",
         Repeat("900000\n12 \n", manyLines, "12 twelve\n13 x\n900000 far\n"), {0, 0, 999999}, {12, 13, 900000},
         {{12, L"twelve"}, {13, L"x"}, {900000, L"far"}}},
        // Of three million.
        {"two frames on an object of three million, then a third",
         Repeat("2900000\n12 \n", manyLines, "12 twelve\n13 x\n2900000 far\n"), {0, 0, 2999999},
         {12, 13, 2900000}, {{12, L"twelve"}, {13, L"x"}, {2900000, L"far"}}},
        {"many distinct frames, each twice", [] {
             std::string text;
             for (int n = 0; n < manyLines; ++n) {
                 text += std::to_string(manyLines - 1 - n) + "\n";
             }
             return text + text + "0 first\n";
         }(),
         {0, 0, 999999}, {}, {{0, L"first"}}},
        {"the span's last frame in a word of its own", Repeat("128\n0\n", manyLines), {0, 0, 128}, {0, 128}, {}},
        {"a span away from frame 0", Repeat("3\n1\n", manyLines), {0, 1000, 1099}, {1001, 1003}, {}},
        // Frames a power of two apart, each with a memo, where a table of
        // the memos by frame could put them all in one place.
        {"memos on frames 65,536 apart", [] {
             std::string text;
             for (int n = 0; n < 40; ++n) {
                 text += std::to_string(n * 65536) + " m" + std::to_string(n) + "\n";
             }
             return text;
         }(),
         {0, 0, 39 * 65536}, [] {
             std::vector<int> frames;
             for (int n = 0; n < 40; ++n) {
                 frames.push_back(n * 65536);
             }
             return frames;
         }(),
         [] {
             std::map<int, std::wstring> memos;
             for (int n = 0; n < 40; ++n) {
                 memos[n * 65536] = L"m" + std::to_wstring(n);
             }
             return memos;
         }()},
    };
    for (const Case& c : cases) {
        Read read = ReadList(c.list, c.span, 0);
        std::vector<int> frames = c.frames;
        if (frames.empty()) {
            for (int n = 0; n < manyLines; ++n) {
                frames.push_back(n);
            }
        }
        EXPECT_EQ(read.frames, frames) << c.name;
        EXPECT_EQ(read.memos, c.memos) << c.name;
        EXPECT_EQ(read.outside, 0) << c.name;
    }
}

TEST(ObjectList, EntriesOutsideTheObjectOrTheVideo)
{
    // Entry n lands on 100 + n - 10; the video has 50 frames.
    Read read = ReadList("9\n10 in\n49\n50\n-1\n40\n", {0, 100, 130}, 10, 50);
    EXPECT_EQ(read.frames, (std::vector<int>{100, 130}));
    EXPECT_EQ(read.memos, (std::map<int, std::wstring>{{100, L"in"}}));
    EXPECT_EQ(read.outside, 4);  // 9 before the object, 49 after it, 50 past the video, -1
}

// A list without a byte-order mark is UTF-8 while every memo is, frames
// outside the object and frames already settled too; a memo that is not
// turns every memo to Shift_JIS, each frame's first that is not empty there.
TEST(ObjectList, TheEncodingDecidedByTheLastMemoToo)
{
    const std::string sjisTe = "\x83\x65";              // テ
    const std::string ideographicSpace = "\xE3\x80\x80";  // a blank in UTF-8; not in Shift_JIS
    auto shiftJis = [](const std::string& bytes) {
        return MemoText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false,
                        MemoEncoding::ShiftJis);
    };
    struct Case {
        const char* name;
        std::string list;
        MemoEncoding encoding;
        std::map<int, std::wstring> memos;
    };
    const Case cases[] = {
        {"every memo UTF-8", "1 テ\n2 x\n", MemoEncoding::Utf8, {{1, WideFromUtf8("テ")}, {2, L"x"}}},
        {"a settled frame's later memo", "1 テスト\n1 " + sjisTe + "\n", MemoEncoding::ShiftJis,
         {{1, shiftJis("テスト")}}},
        {"a memo outside the object", "1 テスト\n999 " + sjisTe + "\n", MemoEncoding::ShiftJis,
         {{1, shiftJis("テスト")}}},
        {"blank in UTF-8 alone", "1 " + ideographicSpace + "\n1 y\n", MemoEncoding::Utf8, {{1, L"y"}}},
        {"blank in UTF-8 alone, then Shift_JIS", "1 " + ideographicSpace + "\n1 y\n2 " + sjisTe + "\n",
         MemoEncoding::ShiftJis, {{1, shiftJis(ideographicSpace)}, {2, WideFromUtf8("テ")}}},
        {"with UTF-8's mark", "\xEF\xBB\xBF" "1 a\n2 " + sjisTe + "\n", MemoEncoding::Utf8,
         {{1, L"a"}, {2, L"\xFFFD" L"e"}}},
        // ｱ, one byte in Shift_JIS and none a UTF-8 sequence starts with.
        {"a one-byte Shift_JIS memo, the only one", "1\xB1\n2\n", MemoEncoding::ShiftJis, {{1, L"\xFF71"}}},
        // The reader keeps 1,024 bytes: the memo ends inside テ, which a
        // whole memo would have finished.
        {"a UTF-8 memo cut inside a character, then others", "1 " + std::string(1023, 'x') + "テスト\n2 ok\n",
         MemoEncoding::Utf8, {{1, std::wstring(255, L'x')}, {2, L"ok"}}},
    };
    for (const Case& c : cases) {
        Read read = ReadList(c.list, {0, 0, 99});
        EXPECT_EQ(read.encoding, c.encoding) << c.name;
        EXPECT_EQ(read.memos, c.memos) << c.name;
    }
    EXPECT_FALSE(shiftJis(ideographicSpace).empty());
}

// The choice written plainly: every entry and memo read first, the encoding
// decided, then each frame's first memo that is not empty.
Read PlainRead(const std::string& bytes, OBJECT_LAYER_FRAME span)
{
    TempDir dir;
    FrameListReader reader;
    dir.Write("a.ts.txt", bytes);
    EXPECT_TRUE(reader.Open(dir.File("a.ts").c_str()));
    struct Line {
        int32_t entry;
        std::string memo;
        bool cut;
    };
    std::vector<Line> lines;
    FrameListMemo memo;
    int32_t entry;
    while (reader.NextWithMemo(&entry, &memo)) {
        lines.push_back({entry, std::string(reinterpret_cast<const char*>(memo.bytes), memo.length), memo.cut});
    }
    bool marked = reader.Utf16() || reader.Utf8Mark();
    MemoEncoding encoding = reader.Utf16() ? MemoEncoding::Utf16 : MemoEncoding::Utf8;
    reader.Close();
    for (const Line& line : lines) {
        const auto* at = reinterpret_cast<const unsigned char*>(line.memo.data());
        if (!marked && !line.memo.empty() && !MemoIsUtf8(at, line.memo.size(), line.cut)) {
            encoding = MemoEncoding::ShiftJis;
        }
    }
    Read read{{}, 0, {}, encoding};
    for (const Line& line : lines) {
        if (line.entry < span.start || line.entry > span.end) {
            ++read.outside;
            continue;
        }
        read.frames.push_back(line.entry);
        std::wstring text = MemoText(reinterpret_cast<const unsigned char*>(line.memo.data()), line.memo.size(),
                                     line.cut, encoding);
        if (!text.empty()) {
            read.memos.emplace(line.entry, text);  // the first stays
        }
    }
    std::sort(read.frames.begin(), read.frames.end());
    read.frames.erase(std::unique(read.frames.begin(), read.frames.end()), read.frames.end());
    return read;
}

TEST(ObjectList, AgreesWithAPlainChoiceOnRandomLists)
{
    // Memos that are empty, blank or not UTF-8 in one decoding or another.
    const std::string memos[] = {"", " ", ",", " , ", "a", " b ", "テスト", "\xE3\x80\x80", "\x83\x65",
                                 "\x81\x40", "\x81\x41x", "\xC2\x9F", "\t\x01", "、", std::string(1100, 'z')};
    std::mt19937 random(20261218);
    for (int round = 0; round < 300; ++round) {
        int lines = round % 50 == 49 ? 150000 : static_cast<int>(random() % 40);
        int spread = round / 3 % 3 == 0 ? 4 : 200;
        std::string list = round % 7 == 0 ? "\xEF\xBB\xBF" : "";
        // Shift_JIS memos only rarely, so that most lists stay UTF-8.
        size_t kinds = round % 4 == 0 ? std::size(memos) : 8;
        for (int n = 0; n < lines; ++n) {
            list += std::to_string(static_cast<int>(random() % spread) - 2);
            list += random() % 3 == 0 ? "" : memos[random() % kinds];
            list += random() % 5 == 0 ? "\r\n" : "\n";
        }
        // Short, a million frames, and three million.
        const int spanEnds[] = {150, 999999, 2999999};
        OBJECT_LAYER_FRAME span{0, 0, spanEnds[round % 3]};
        Read plain = PlainRead(list, span);
        Read read = ReadList(list, span);
        ASSERT_EQ(read.frames, plain.frames) << "round " << round;
        ASSERT_EQ(read.outside, plain.outside) << "round " << round;
        ASSERT_EQ(read.encoding, plain.encoding) << "round " << round;
        ASSERT_EQ(read.memos, plain.memos) << "round " << round;
    }
}

// One reading for several objects gives each what a reading of its own
// would: objects that overlap, lie apart, or take none of the list.
TEST(ObjectList, OneReadingForSeveralObjectsAsEachAlone)
{
    const std::string memos[] = {"", " a", " テスト", " \x83\x65", ",b"};
    std::mt19937 random(20261220);
    TempDir dir;
    for (int round = 0; round < 120; ++round) {
        int lines = round % 10 == 9 ? 100000 : static_cast<int>(random() % 60);
        std::string list;
        for (int n = 0; n < lines; ++n) {
            list += std::to_string(static_cast<int>(random() % 400) - 5);
            list += memos[random() % (round % 3 == 0 ? 5 : 3)];
            list += "\n";
        }
        std::vector<ListTarget> targets;
        int count = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < count; ++k) {
            int start = static_cast<int>(random() % 500);
            int length = 1 + static_cast<int>(random() % 200);
            targets.push_back({{0, start, start + length - 1}, static_cast<int64_t>(random() % 300) - 50,
                               1 + static_cast<int>(random() % 400)});
        }
        std::string path = dir.Write("a.ts.txt", list);
        ListFile file;
        ASSERT_EQ(ListFileOpenUtf8(path.c_str(), &file), ListOpen::Opened);
        std::vector<ObjectList> together;
        ReadObjectLists(std::move(file), targets, &together);
        ASSERT_EQ(together.size(), targets.size());
        for (size_t k = 0; k < targets.size(); ++k) {
            Read alone = ReadList(list, targets[k].span, targets[k].shift, targets[k].videoFrames);
            EXPECT_EQ(ListFrames(together[k]), alone.frames) << "round " << round << ", object " << k;
            EXPECT_EQ(together[k].outside, alone.outside) << "round " << round << ", object " << k;
            EXPECT_EQ(together[k].encoding, alone.encoding) << "round " << round << ", object " << k;
            std::map<int, std::wstring> memosTogether;
            std::wstring memo;
            for (int frame : ListFrames(together[k])) {
                FrameMemo(together[k], frame, &memo);
                if (!memo.empty()) {
                    memosTogether[frame] = memo;
                }
            }
            EXPECT_EQ(memosTogether, alone.memos) << "round " << round << ", object " << k;
        }
    }
}

// Lists whose frames move about a long object: each read gives the frames a
// plain set does, and keeps no more than a list of them would, twice.
TEST(ObjectList, FramesAsAPlainSetWhereverTheyMove)
{
    constexpr int span = 3000000;
    struct Case {
        const char* name;
        std::vector<int> entries;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto entry, int count) {
        Case c{name, {}};
        for (int n = 0; n < count; ++n) {
            c.entries.push_back(entry(n));
        }
        cases.push_back(std::move(c));
    };
    std::mt19937 random(20261219);
    add("descending from the span's end", [](int n) { return span - 1 - n; }, 400000);
    add("ascending from its start", [](int n) { return n; }, 400000);
    add("32,767 frames over and over", [](int n) { return n % 32767; }, 400000);
    add("two clusters far apart", [](int n) { return n % 2 == 0 ? n / 2 % 40000 : span - 1 - n / 2 % 40000; },
        400000);
    add("a cluster first, then frames on both sides of it",
        [](int n) { return n < 200000 ? 1500000 + n % 1000 : n % 2 == 0 ? n : span - n; }, 400000);
    add("spread at random", [&](int) { return static_cast<int>(random() % span); }, 300000);
    for (const Case& c : cases) {
        std::string list;
        for (int entry : c.entries) {
            list += std::to_string(entry) + "\n";
        }
        std::vector<int> expected = c.entries;
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        TempDir dir;
        ListFile file;
        ASSERT_EQ(ListFileOpenUtf8(dir.Write("a.ts.txt", list).c_str(), &file), ListOpen::Opened);
        ObjectList read;
        long long bytes;
        {
            AllocationPeak peak;
            ReadObjectList(std::move(file), {0, 0, span - 1}, 0, span, &read);
            bytes = peak.Bytes();
        }
        EXPECT_EQ(ListFrames(read), expected) << c.name;
        // The result itself, a bit for each frame of the object, and the
        // reader's own.
        long long floor = static_cast<long long>(FrameListMemo::capacity) * 64 + (1 << 18) * 4;
        EXPECT_LT(bytes, static_cast<long long>(expected.size() * sizeof(int)) * 4 + floor) << c.name;
    }
}

// What the command keeps grows with the distinct frames and their memos: a
// list that only repeats itself costs what one line does.
TEST(ObjectList, WhatIsKeptDoesNotGrowWithRepeatedLines)
{
    const std::string memo = "場面の切り替わりを示すメモを二十文字で書く";
    struct Case {
        const char* name;
        std::string list;
    };
    const Case cases[] = {
        {"one frame, a memo on every line", Repeat("5 " + memo + "\n", manyLines)},
        {"one frame, no memo", Repeat("5\n", manyLines * 5)},
        {"two frames far apart, memos", Repeat("5 " + memo + "\n999990 " + memo + "\n", manyLines)},
        {"a Shift_JIS memo first", Repeat("5 \x83\x65\n", manyLines)},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ListFile file;
        ASSERT_EQ(ListFileOpenUtf8(dir.Write("a.ts.txt", c.list).c_str(), &file), ListOpen::Opened);
        ObjectList list;
        long long bytes;
        {
            AllocationPeak peak;
            ReadObjectList(std::move(file), {0, 0, 999999}, 0, 1000000, &list);
            bytes = peak.Bytes();
        }
        EXPECT_FALSE(ListFrames(list).empty()) << c.name;
        // A memo block, the memos' table, and the bits.
        EXPECT_LT(bytes, 1 << 20) << c.name;
    }
}

}  // namespace
