// A stand-in for the editor in native tests: the editor's side of the edit
// (fake_aviutl.h), the captions the plug-in sets and the boxes it shows, and
// its messages sent the way the editor sends them.
#pragma once

#include <string>
#include <vector>

#include "fake_aviutl.h"
#include "host_abi.h"

struct FakeHost : FakeAviUtl {
    FakeHost();
    ~FakeHost();

    // Sends a message to the plug-in the way the editor does.
    BOOL Send(UINT message, WPARAM wparam = 0);

    // The editor's answer to a choice of the menu item the plug-in added.
    BOOL Choose(int id);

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
