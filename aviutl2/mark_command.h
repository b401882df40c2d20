// The two menu commands: mark the frames that each video object's list names,
// on the timeline under the object.
//
// RunMarkCommand does the whole edit and runs inside one edit section, so that
// one command is one step of Undo. It only ever adds marks, each with the
// memo its list gives it (memo.h), on frames that have none: a frame already
// marked keeps its mark and memo, whether the host's mark list names it or
// only its memo shows it. Of two objects whose lists land on one frame, the
// first the command visits gives its memo. Each video's marks are set in
// ascending frame order, each frame once. Nothing else in the project is
// touched. It writes one line per video object to the
// editor's log, what it found first and the object and path last, since the
// editor cuts a line at 1,024 characters; what the user is told afterwards
// comes from MessageText, shown once the section has returned. Every text is
// in the editor's language (texts.h).
//
// Nothing escapes RunMarkCommand: when memory runs out it stops there, the
// marks set so far stay (they are part of the same Undo step), and the report
// says so.
#pragma once

#include <string>
#include <vector>

#include "aviutl2_abi.h"
#include "texts.h"

enum class CommandScope : unsigned char {
    Selected,  // the selected objects, or the focused one when none is selected
    Scene,     // every object of the scene
};

struct CommandReport {
    bool refused = false;      // the editor did not run the command
    bool outOfMemory = false;  // the command stopped for want of memory
    int videos = 0;
    int marked = 0;  // marks added, over every video
    // Each problem: the object and the path, then what is wrong, a line each.
    std::vector<std::wstring> problems;
};

// The tables the editor handed the plug-in; any may be null. Without a cache
// table no video's own rate can be had, and every video is skipped; without
// a config, every text is the Japanese.
struct HostTables {
    CACHE_HANDLE* cache;
    CONFIG_HANDLE* config;
    LOG_HANDLE* logger;
};

void RunMarkCommand(EDIT_SECTION* edit, const HostTables& host, CommandScope scope, CommandReport* report) noexcept;

// Runs the command in one edit section of the editor's; refused when the
// editor did not run it, which is logged.
void RunInEditSection(EDIT_HANDLE* editHandle, const HostTables& host, CommandScope scope,
                      CommandReport* report) noexcept;

// What the message box says after a command: empty when it marked frames
// without fault, and the marks are the answer. It allocates, and so may
// throw std::bad_alloc; ResultLostText is the box for that case.
std::wstring MessageText(CONFIG_HANDLE* config, CommandScope scope, const CommandReport& report);

// The box when MessageText could not be made: what is true of the command
// without its details, into buffer, allocating nothing.
void ResultLostText(CONFIG_HANDLE* config, const CommandReport& report, wchar_t* buffer, size_t size);

// The plug-in's name as the editor lists it, and the message boxes' title.
extern const wchar_t pluginName[];
