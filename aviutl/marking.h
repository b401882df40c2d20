// The plug-in's logic: the window procedure the editor calls with its messages,
// and the pass that marks the frames a video's frame list names.
//
// While the plug-in's window is shown, the first update or file-open message
// for a video file reads the file's frame list once and sets the mark flag on
// every frame it names; closing the file arms the next pass. The caption of the
// plug-in's window tells the user what happened.
#pragma once

#include "host_abi.h"

// Acts on WM_FILTER_FILE_OPEN, WM_FILTER_UPDATE and WM_FILTER_FILE_CLOSE; on
// WM_FILTER_INIT adds the 拡張編集 command's menu item, and runs it on its
// WM_FILTER_COMMAND (exedit_command.h), whether the window is shown or not.
// Ignores every other message and returns FALSE for all of them.
BOOL HOST_CDECL FilterWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, void* editp,
                              FILTER* fp);

// One marking pass, with the window, filter record and edit of the message being
// handled. Shows the idle caption when the window is hidden, no video file is
// open, or its name is not a full path, and the failure caption when the list
// does not open. Otherwise marks
// every listed frame the editor knows and shows the done caption; or, when a
// read fails before the list's end, keeps the marks made from the lines read
// whole, shows the failure caption and leaves the list to be read again.
void MarkFromFrameList(HWND hwnd, FILTER* fp, void* editp);
