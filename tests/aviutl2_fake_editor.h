// A stand-in for AviUtl2 in native tests: a scene of objects with the items a
// video object has, the timeline's marks with their memos, a log, and an edit
// section whose every function the plug-in may not call is left null, so that
// touching anything but marks crashes the test.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "aviutl2_abi.h"
#include "mark_command.h"

struct FakeObject {
    int layer;
    int start;
    int end;
    bool video;
    std::string file;  // UTF-8, as the host gives it
    std::string position = "0.000,1.000,再生範囲,0";
    std::string speed = "100.00";
};

struct FakeScene {
    FakeScene();
    ~FakeScene();
    FakeScene(const FakeScene&) = delete;
    FakeScene& operator=(const FakeScene&) = delete;

    // Runs the command inside an edit section, as the plug-in does.
    CommandReport Run(CommandScope scope);

    EDIT_INFO info{};
    std::vector<FakeObject> objects;
    std::vector<int> selected;  // indexes into objects
    int focus = -1;
    std::map<int, std::wstring> marks;  // frame, memo
    std::vector<int> markCalls;         // every set_mark_frame, in order
    std::vector<std::wstring> log;
};
