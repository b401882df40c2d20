// The two menu commands: mark the frames that each video object's list names,
// on the timeline under the object.
//
// RunMarkCommand does the whole edit and runs inside one edit section, so that
// one command is one step of Undo. It only ever adds marks, with an empty
// memo, on frames that have none: a frame already marked keeps its mark and
// memo. Nothing else in the project is touched. It writes one line per video
// object to the editor's log; what the user is told afterwards comes from
// MessageText, shown once the section has returned.
#pragma once

#include <string>
#include <vector>

#include "aviutl2_abi.h"

enum class CommandScope : unsigned char {
    Selected,  // the selected objects, or the focused one when none is selected
    Scene,     // every object of the scene
};

struct CommandReport {
    bool refused = false;  // the editor would not enter the edit section
    int videos = 0;
    int marked = 0;  // marks added, over every video
    // Each problem as a Japanese line, then the English one.
    std::vector<std::wstring> problems;
};

void RunMarkCommand(EDIT_SECTION* edit, CommandScope scope, LOG_HANDLE* logger,
                    CommandReport* report);

// What the message box says after a command: empty when it marked frames
// without fault, and the marks are the answer.
std::wstring MessageText(CommandScope scope, const CommandReport& report);

// The plug-in's name as the editor lists it, and the message boxes' title.
extern const wchar_t pluginName[];
