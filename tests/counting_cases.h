// How a run counts the frames it marks, one table both commands are held to
// (exedit_test.cpp, aviutl2_test.cpp): a frame is counted once, for the
// first object that shows it (the upper layer, then the left), as marked now
// or as marked before the run; a later object that shows it counts it only
// as counted for an object before.
#pragma once

#include <set>
#include <string>
#include <vector>

struct CountingObject {
    int layer;  // 0-based
    int first;  // timeline frames [first, last], 30 frames a second
    int last;
    int shift;  // the video frame shown on first: a multiple of 3, so that AviUtl2's seconds are exact
    const char* video;  // beside its list, in the cases' lists
};

struct CountingCounts {
    int now;
    int before;
    int earlier;
};

struct CountingCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> lists;  // video, its list
    std::vector<CountingObject> objects;  // in the order they are counted
    std::set<int> markedBefore;           // timeline frames
    std::vector<CountingCounts> counts;   // each object's
    int marked;                           // the run's new marks
};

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
