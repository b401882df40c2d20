// How a run counts the frames it marks, one table both commands are held to
// (exedit_test.cpp, aviutl2_test.cpp): a frame is counted once, for the
// first object that shows it (the upper layer, then the left), as marked now
// or as marked before the run; a later object that shows it counts it only
// as counted for an object before.
#pragma once

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

struct CountingObject {
    int layer;  // 0-based
    int first;  // timeline frames [first, last], 30 frames a second
    int last;
    int shift;  // the video frame shown on first: a multiple of 3, so that AviUtl2's seconds are exact
    std::string video;  // beside its list, in the cases' lists
};

struct CountingCounts {
    int now;
    int before;
    int earlier;
};

struct CountingCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> lists;  // video, its list
    std::vector<CountingObject> objects;  // in the order they are counted
    std::set<int> markedBefore;           // timeline frames
    std::vector<CountingCounts> counts;   // each object's
    int marked;                           // the run's new marks
};

// The counts by the rule, read plainly, frame by frame: objects in the
// order given, over an edit of 300 frames, each video of 1,000.
inline void CountPlainly(CountingCase* c)
{
    std::map<std::string, std::set<int>> listed;
    for (const auto& [video, list] : c->lists) {
        size_t at = 0;
        while (at < list.size()) {
            size_t end = list.find('\n', at);
            listed[video].insert(std::stoi(list.substr(at, end - at)));
            at = end + 1;
        }
    }
    std::set<int> counted;
    c->counts.clear();
    c->marked = 0;
    for (const CountingObject& object : c->objects) {
        CountingCounts counts{0, 0, 0};
        for (int entry : listed[object.video]) {
            int frame = object.first + entry - object.shift;
            if (entry < 0 || entry >= 1000 || frame < object.first || frame > object.last || frame >= 300) {
                continue;
            }
            if (counted.count(frame) != 0) {
                ++counts.earlier;
            } else if (c->markedBefore.count(frame) != 0) {
                ++counts.before;
            } else {
                ++counts.now;
            }
            counted.insert(frame);
        }
        c->counts.push_back(counts);
        c->marked += counts.now;
    }
}

// A timeline at random: up to ten objects of two videos on layers up to
// 100, one object a layer, ordered as counted; shuffled lists that repeat
// frames and name some no object shows; some frames marked before. Shifts
// and lengths in whole tenths of a second at 30 fps, so that the AviUtl2
// positions are exact.
inline CountingCase RandomCountingCase(std::mt19937& random)
{
    CountingCase c{"random", {}, {}, {}, {}, 0};
    const char* videos[] = {"a.ts", "b.ts"};
    for (const char* video : videos) {
        std::vector<int> entries;
        int lines = static_cast<int>(random() % 60);
        for (int n = 0; n < lines; ++n) {
            entries.push_back(static_cast<int>(random() % 400) - 20);
        }
        std::shuffle(entries.begin(), entries.end(), random);
        std::string list;
        for (int entry : entries) {
            list += std::to_string(entry) + "\n";
        }
        c.lists.emplace_back(video, list);
    }
    std::vector<int> layers(100);
    for (int n = 0; n < 100; ++n) {
        layers[static_cast<size_t>(n)] = n;
    }
    std::shuffle(layers.begin(), layers.end(), random);
    int count = 1 + static_cast<int>(random() % 10);
    for (int n = 0; n < count; ++n) {
        int length = 3 * (1 + static_cast<int>(random() % 20));
        int first = static_cast<int>(random() % static_cast<unsigned>(300 - length + 1));
        int shift = 3 * static_cast<int>(random() % 40);
        c.objects.push_back({layers[static_cast<size_t>(n)], first, first + length - 1, shift, videos[random() % 2]});
    }
    std::sort(c.objects.begin(), c.objects.end(), [](const CountingObject& a, const CountingObject& b) {
        return std::tie(a.layer, a.first) < std::tie(b.layer, b.first);
    });
    for (int n = 0; n < 20; ++n) {
        c.markedBefore.insert(static_cast<int>(random() % 300));
    }
    CountPlainly(&c);
    return c;
}

inline const std::vector<CountingCase>& CountingCases()
{
    static const std::vector<CountingCase> cases = {
        {"two objects on one frame",
         {{"a.ts", "5\n6\n"}},
         {{0, 0, 29, 0, "a.ts"}, {1, 0, 29, 0, "a.ts"}},
         {},
         {{2, 0, 0}, {0, 0, 2}},
         2},
        {"a frame marked before, shown by two",
         {{"a.ts", "5\n6\n"}},
         {{0, 0, 29, 0, "a.ts"}, {1, 0, 29, 0, "a.ts"}},
         {6},
         {{1, 1, 0}, {0, 0, 2}},
         1},
        {"repeats counted once",
         {{"a.ts", "5\n5\n6\n5\n6\n"}},
         {{0, 0, 29, 0, "a.ts"}, {1, 0, 29, 0, "a.ts"}},
         {5},
         {{1, 1, 0}, {0, 0, 2}},
         1},
        {"a later object that shows more",
         {{"a.ts", "5\n40\n"}},
         {{0, 0, 29, 0, "a.ts"}, {1, 0, 59, 0, "a.ts"}},
         {40},
         {{1, 0, 0}, {0, 1, 1}},
         1},
        {"two recordings' lists on one frame, the upper's read last",
         {{"z.ts", "5\n"}, {"a.ts", "35\n7\n"}},
         {{0, 0, 29, 0, "z.ts"}, {1, 0, 29, 30, "a.ts"}},
         {},
         {{1, 0, 0}, {0, 0, 1}},
         1},
        {"the left object first on its layer, the one below after",
         {{"a.ts", "5\n35\n"}},
         {{0, 0, 29, 0, "a.ts"}, {0, 30, 59, 30, "a.ts"}, {1, 0, 59, 0, "a.ts"}},
         {35},
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 2}},
         1},
    };
    return cases;
}
