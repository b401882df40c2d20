// One reading of a list for the objects that play its video, against a
// plain reading: every entry read, then each object's frames and counts
// taken from them one by one.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "listed_frames.h"
#include "temp_dir.h"

namespace {

struct Memo {
    int32_t frame;
    bool shown;
    std::string bytes;
    bool operator==(const Memo&) const = default;
};

struct Reading {
    ListedFrames listed;
    std::vector<Memo> memos;
};

Reading Read(const std::string& list, const std::vector<ShownFrames>& objects, bool withMemos)
{
    TempDir dir;
    ListFile file;
    EXPECT_EQ(ListFileOpenUtf8(dir.Write("a.ts.txt", list).c_str(), &file), ListOpen::Opened);
    Reading reading;
    if (withMemos) {
        ReadListedFrames(std::move(file), objects, &reading.listed,
                         [&](int32_t frame, int64_t bit, const FrameListMemo& memo, const FrameListReader&) {
                             reading.memos.push_back(
                                 {frame, bit >= 0, std::string(reinterpret_cast<const char*>(memo.bytes), memo.length)});
                         });
    } else {
        ReadListedFrames(std::move(file), objects, &reading.listed);
    }
    return reading;
}

std::vector<int64_t> Listed(const ListedFrames& listed, size_t object)
{
    std::vector<int64_t> frames;
    listed.ForEachListed(object, [&](int64_t frame, int64_t) { frames.push_back(frame); });
    return frames;
}

// Objects whose frames meet, lie apart, nest, or show none; ends at every
// place in a word of bits, many in one; objects far apart; lists in and out
// of order, shuffled, repeating, with memos.
TEST(ListedFrames, AgreesWithAPlainReading)
{
    std::mt19937 random(20270102);
    const std::string memos[] = {"", " a", " テスト", ",b"};
    for (int round = 0; round < 600; ++round) {
        std::vector<ShownFrames> objects;
        // Every third round: many short objects spread over 100,000 frames.
        const bool wide = round % 3 == 2;
        int count = wide ? 1 + static_cast<int>(random() % 120) : 1 + static_cast<int>(random() % 5);
        for (int k = 0; k < count; ++k) {
            int64_t low = wide ? static_cast<int64_t>(random() % 100000) : static_cast<int64_t>(random() % 300) - 20;
            int64_t length = round % 5 == 0 ? 0 : static_cast<int64_t>(random() % (wide ? 20 : 200)) - 10;
            objects.push_back({low, low + length, static_cast<int64_t>(random() % 100)});
        }
        int lines = round % 40 == 39 ? 20000 : static_cast<int>(random() % 80);
        std::vector<std::pair<int32_t, std::string>> entries;
        std::string list;
        for (int n = 0; n < lines; ++n) {
            const ShownFrames& near = objects[random() % objects.size()];
            auto entry = wide && n % 2 == 0 ? static_cast<int32_t>(near.low + static_cast<int64_t>(random() % 30) - 5)
                         : wide           ? static_cast<int32_t>(random() % 100100) - 40
                                          : static_cast<int32_t>(random() % 360) - 40;
            std::string memo = memos[random() % (round % 2 == 0 ? 1 : 4)];
            entries.emplace_back(entry, memo);
            list += std::to_string(entry) + memo + "\n";
        }
        Reading reading = Read(list, objects, round % 2 == 1);
        SCOPED_TRACE(round);
        EXPECT_EQ(reading.listed.entries, lines);
        EXPECT_FALSE(reading.listed.readFailed);
        std::vector<Memo> memosExpected;
        for (const auto& [entry, memo] : entries) {
            bool shown = false;
            for (const ShownFrames& object : objects) {
                shown = shown || (entry >= object.low && entry <= object.high);
            }
            if (round % 2 == 1 && !memo.empty()) {
                memosExpected.push_back({entry, shown, memo});
            }
        }
        EXPECT_EQ(reading.memos, memosExpected);
        for (size_t k = 0; k < objects.size(); ++k) {
            const ShownFrames& object = objects[k];
            std::set<int64_t> frames;
            int64_t in = 0;
            for (const auto& entry : entries) {
                if (entry.first >= object.low && entry.first <= object.high) {
                    frames.insert(entry.first);
                    ++in;
                }
            }
            EXPECT_EQ(Listed(reading.listed, k), std::vector<int64_t>(frames.begin(), frames.end()));
            EXPECT_EQ(reading.listed.EntriesIn(k), in);
        }
    }
}

// Each object's first and last frames where their bits start and end a
// word, and the frame after a word's last.
TEST(ListedFrames, FramesAtTheEdgesOfAWord)
{
    const std::vector<ShownFrames> objects = {{0, 63, 0}, {64, 127, 1000}, {63, 64, 0}, {130, 130, 0}, {129, 200, 0}};
    Reading reading = Read("0\n63\n64\n127\n128\n130\n200\n", objects, false);
    EXPECT_EQ(Listed(reading.listed, 0), (std::vector<int64_t>{0, 63}));
    EXPECT_EQ(Listed(reading.listed, 1), (std::vector<int64_t>{64, 127}));
    EXPECT_EQ(Listed(reading.listed, 2), (std::vector<int64_t>{63, 64}));
    EXPECT_EQ(Listed(reading.listed, 3), (std::vector<int64_t>{130}));
    EXPECT_EQ(Listed(reading.listed, 4), (std::vector<int64_t>{130, 200}));
    // 128 lies between the objects: no object counts it.
    EXPECT_EQ(reading.listed.entries, 7);
    EXPECT_EQ(reading.listed.blocks.size(), size_t{4});
}

// Repeats are counted in their object's stretch when entries leave a word:
// past entries outside every object, within a word that holds an object's
// end (each frame repeated once, or one frame more often), and in frames
// between objects, which no object counts.
TEST(ListedFrames, RepeatsInTheirObjects)
{
    struct Case {
        const char* list;
        std::vector<ShownFrames> objects;
        std::vector<int64_t> entriesIn;
    };
    const Case cases[] = {
        {"5\n1000\n5\n-7\n5\n", {{0, 63, 0}}, {3}},
        {"3\n12\n3\n12\n", {{0, 9, 0}, {10, 63, 0}}, {2, 2}},
        {"3\n12\n3\n3\n12\n", {{0, 9, 0}, {10, 63, 0}}, {3, 2}},
        {"15\n15\n3\n25\n15\n", {{0, 9, 0}, {20, 30, 0}}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Lines past the last object after them, so that theirs are read as
        // a run, as a long list's are, not at the list's end.
        Reading reading = Read(std::string(c.list) + "1000000\n1000000\n", c.objects, false);
        for (size_t k = 0; k < c.objects.size(); ++k) {
            EXPECT_EQ(reading.listed.EntriesIn(k), c.entriesIn[k]) << "object " << k;
        }
    }
}

// What is kept is a block for each 64 frames from the lowest shown to the
// highest, whatever the list holds.
TEST(ListedFrames, KeptIsBoundedByTheFramesShown)
{
    std::string list;
    for (int n = 0; n < 100000; ++n) {
        list += std::to_string(n % 7 == 0 ? 5000000 + n : n % 640) + "\n";
    }
    Reading reading = Read(list, {{0, 639, 0}, {100, 199, 5}, {1000000, 1000639, 0}}, false);
    EXPECT_EQ(reading.listed.blocks.size(), size_t{1000640 / 64});
    EXPECT_EQ(reading.listed.entriesIn.size(), size_t{5});
    EXPECT_EQ(Listed(reading.listed, 1).size(), size_t{100});
    EXPECT_EQ(Listed(reading.listed, 2).size(), size_t{0});
}

TEST(ListedFrames, ShownByAnObjectWithinTheTimeline)
{
    // 再生位置 21 at frame 100: video frame f on 80 + f, for f from 20.
    ShownFrames shown = ShownByObject(100, 159, 20, 1000);
    EXPECT_EQ(shown.low, 20);
    EXPECT_EQ(shown.high, 79);
    EXPECT_EQ(shown.offset, 80);
    ShownFrames within = ShownWithin(shown, 0, 129);
    EXPECT_EQ(within.low, 20);
    EXPECT_EQ(within.high, 49);
    EXPECT_LT(ShownWithin(shown, 200, 300).high, ShownWithin(shown, 200, 300).low);
    EXPECT_LT(ShownByObject(0, 9, 50, 40).high, ShownByObject(0, 9, 50, 40).low);
}

}  // namespace
