// A stand-in for the editor in native tests: the editor's side of the edit
// (fake_aviutl.h), the captions the plug-in sets and the boxes it shows, and
// its messages sent the way the editor sends them.
#pragma once

#include <string>
#include <vector>

#include "fake_aviutl.h"
#include "host_abi.h"

// The mark list's window as the native tests see it (mark_list_view.h).
struct FakeMarkListView {
    bool made = false;
    bool shown = false;
    bool refuseToMake = false;  // as where Windows could make no window
    HWND owner = nullptr;
    size_t rows = 0;
    int changes = 0;        // ViewRowsChanged calls
    bool moveSoon = false;  // a rest is being waited for
    int closes = 0;
};

struct FakeHost : FakeAviUtl {
    FakeHost();
    ~FakeHost();

    // Sends a message to the plug-in the way the editor does.
    BOOL Send(UINT message, WPARAM wparam = 0);

    // The editor's answer to a choice of the menu item the plug-in added.
    BOOL Choose(int id);

    // Hands the messages posted to the plug-in's window to its window
    // procedure, in order, as the editor's message loop does; the results.
    std::vector<BOOL> Pump();

    // The choosing in the mark list rests.
    void Rest();

    FakeMarkListView view;
    struct Posted {
        HWND window;
        UINT message;
    };
    std::vector<Posted> posted;

    const std::vector<std::string>& Captions() const;

    HWND hwnd;

    struct Box {
        HWND owner;
        std::string text;
        std::string title;
        UINT type;
    };
    std::vector<Box> boxes;
};

std::string Cp932(const char* utf8);
std::string Utf8FromCp932(const std::string& cp932);
