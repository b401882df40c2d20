// A stand-in for the editor in native tests: its four operations over an
// in-memory edit, a log of the calls the plug-in makes, the captions it sets,
// and a hook that lets a test send a nested message from inside any of them.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host_abi.h"

struct FakeHost {
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // Sends a message to the plug-in the way the editor does.
    BOOL Send(UINT message, WPARAM wparam = 0);

    // The editor's answer to a choice of the menu item the plug-in added.
    BOOL Choose(int id);

    const std::vector<std::string>& Captions() const;

    EXFUNC exfunc{};
    FILTER filter{};
    HWND hwnd;

    bool windowShown = true;
    bool fileInfoRefused = false;
    bool fillRefusedFileInfo = false;  // refuse, but fill the record first
    int fileFlag = FILE_INFO_FLAG_VIDEO | FILE_INFO_FLAG_AUDIO;
    const char* sourceName = nullptr;

    int videoRate = 30;  // the edit's rate, in get_file_info
    int videoScale = 1;

    std::vector<FRAME_STATUS> frames;  // numbers outside it are refused
    // Refused when read, yet taken when stored, so that a store the plug-in
    // should not have made shows in the frames.
    std::set<int> refusedFrames;

    // The filters get_filterp gives, from 0, null past the last.
    std::vector<FILTER*> filters;

    struct MenuItem {
        void* fp;
        std::string name;
        HWND hwnd;
        int id;
        int key;
        int flag;
    };
    std::vector<MenuItem> menuItems;

    struct Box {
        HWND owner;
        std::string text;
        std::string title;
        UINT type;
    };
    std::vector<Box> boxes;

    // "get_file_info", "is_filter_window_disp", "get_frame_status 7",
    // "set_frame_status 7", "caption", in call order. Off for benchmarks, where
    // building the names would cost more than the pass.
    std::vector<std::string> calls;
    bool recordCalls = true;

    // Called at the start of every host operation and caption change, with the
    // name the call log uses.
    std::function<void(const std::string& call)> during;
};

// Whether one of the editor's functions is running, whose allocations are
// the editor's (failing_allocations.h).
bool InFakeAviUtl();

// An edit whose frame n has DistinctStatus(n).
std::vector<FRAME_STATUS> DistinctFrames(int count);

std::string Cp932(const char* utf8);
std::string Utf8FromCp932(const std::string& cp932);
