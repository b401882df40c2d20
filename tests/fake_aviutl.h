// The editor's side of an edit as a filter plug-in meets it through EXFUNC,
// shared by the native tests (fake_host.h) and the Wine test host: the file
// open, the frames' statuses, the plug-in window's switch, the loaded
// filters and the menu items, with a log of the calls the plug-in makes and
// a hook that lets a test act from inside any of them. One at a time: the
// operations find it through a pointer the constructor sets.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host_abi.h"

struct FakeAviUtl {
    FakeAviUtl();
    ~FakeAviUtl();
    FakeAviUtl(const FakeAviUtl&) = delete;
    FakeAviUtl& operator=(const FakeAviUtl&) = delete;

    // The operations, and the plug-in's record as the editor hands it over.
    EXFUNC exfunc{};
    FILTER filter{};

    bool windowShown = true;
    bool fileInfoRefused = false;
    bool fillRefusedFileInfo = false;  // refuse, but fill the record first
    int fileFlag = FILE_INFO_FLAG_VIDEO | FILE_INFO_FLAG_AUDIO;
    const char* sourceName = nullptr;
    int videoRate = 30;  // the edit's rate, in get_file_info
    int videoScale = 1;

    std::vector<FRAME_STATUS> frames;  // numbers outside it are refused

    // The frame shown, as set_frame leaves it; and whether the editor is
    // inside a call of the plug-in's window procedure, where alone it takes
    // set_frame.
    int shownFrame = 0;
    int insideWindowProcedure = 0;
    std::vector<int> moves;  // each set_frame's frame, in order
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

    // "get_file_info", "is_filter_window_disp", "get_frame_status 7",
    // "set_frame_status 7", "get_frame_n", "set_frame 7", "get_filterp 0", "add_menu_item",
    // and what the binding of the test adds ("caption", "box"), in call
    // order. Off for benchmarks, where building the names would cost more
    // than the pass.
    std::vector<std::string> calls;
    bool recordCalls = true;

    // Called at the start of every host operation, with the name the call
    // log uses.
    std::function<void(const std::string& call)> during;

    // Told of what the plug-in did wrong, such as an editp or fp the editor
    // never gave: the native tests throw, the Wine host fails the scenario.
    void (*fault)(const char* what) = nullptr;

    // Logs a call and runs during.
    void Enter(const std::string& call);

    // The frames asked for with get_frame_status, in order.
    std::vector<int> FramesAsked() const;
};

// Held by each of the editor's operations while it runs: what they allocate
// is the editor's (failing_allocations.h), as InFakeAviUtl says.
struct AviUtlScope {
    AviUtlScope();
    ~AviUtlScope();
    AviUtlScope(const AviUtlScope&) = delete;
    AviUtlScope& operator=(const AviUtlScope&) = delete;
};
bool InFakeAviUtl();

// An edit whose frame n has DistinctStatus(n).
std::vector<FRAME_STATUS> DistinctFrames(int count);
