// A stand-in for AviUtl2's scene, shared by the native tests and the Wine
// test host: objects with the items a video object has, the timeline's marks
// with their memos, a log, and an edit section over them. The section holds
// only the functions a marking plug-in may call; the rest are null, for the
// native tests to crash on and the Wine host to fill with traps.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "aviutl2_abi.h"

struct FakeObject {
    int layer;
    int start;
    int end;
    bool video;
    std::string file;  // UTF-8, as the host gives it
    std::string position = "0.000,1.000,再生範囲,0";
    std::string speed = "100.00";
};

// One at a time: the section's functions are plain functions, and find the
// scene through a pointer the constructor sets.
struct FakeScene {
    FakeScene();
    ~FakeScene();
    FakeScene(const FakeScene&) = delete;
    FakeScene& operator=(const FakeScene&) = delete;

    EDIT_SECTION section{};
    LOG_HANDLE logger{};
    EDIT_INFO info{};  // 30 fps, layers 0 to 9

    std::vector<FakeObject> objects;
    std::vector<int> selected;  // indexes into objects
    int focus = -1;
    std::map<int, std::wstring> marks;  // frame, memo
    std::vector<int> markCalls;         // every set_mark_frame, in order
    std::vector<std::wstring> log;

    // Set by whoever enters the section; a call outside it is a fault.
    bool inSection = false;
    // What the plug-in must never do: call outside the section, pass a
    // handle the scene never gave, or set a mark on a marked frame, which
    // would replace its memo.
    std::vector<std::string> faults;
};
