// The .auf's menu command for 拡張編集 0.92: mark AviUtl's edit frames where
// each video (動画ファイル) object on ExEdit's Root timeline shows a frame
// its clip's list names (exedit_placement.h).
//
// Each clip's list is read once, however many objects play it. Marks are
// only ever added, each frame at most once; a frame already marked stays as
// it is, and nothing else in the edit, nor anything of ExEdit's, changes.
// Every run ends in one message box: how many frames it marked, how to
// reach the marks (AviUtl draws them nowhere), and each object's outcome,
// problems first; or why the command did nothing when it refused. The
// window's caption stays the marking on open's.
#pragma once

#include <string>
#include <vector>

#include "exedit_placement.h"
#include "host_abi.h"
#include "list_file.h"

// The menu item's id, as WM_FILTER_COMMAND's wparam gives it back.
constexpr int exeditMenuId = 1;

// Adds the menu item; the editor sends WM_FILTER_INIT once.
void AddExEditMenu(HWND hwnd, FILTER* fp);

// The command, for the window, filter record and edit of WM_FILTER_COMMAND.
// Nothing escapes it: when memory runs out it stops there, keeps the marks
// made and says so.
void MarkExEditTimeline(HWND hwnd, FILTER* fp, void* editp) noexcept;
