// The mark list (マーク一覧): a window of the plug-in's own that lists every
// marked frame of the open edit, since AviUtl draws marks nowhere. A row
// gives the frame as AviUtl's title counts it (from 1), its time as ExEdit
// writes time, and, where the plug-in set the mark from a list since the
// file was opened, the line's memo, its number and the list's file
// (mark_notes.h). Choosing a row moves the edit there.
//
// The list moves the edit and asks for its refresh by posting to the
// plug-in's own window (fp->hwnd), whose window procedure has the edit: the
// editor takes set_frame only there, and redraws when the procedure returns
// TRUE.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host_abi.h"
#include "rate_text.h"

// The menu item's id, beside the 拡張編集 command's.
constexpr int markListMenuId = 2;

// The columns, left to right.
enum class MarkColumn : int { Frame, Time, Memo, ListFrame, List, Count };

// What the list holds.
struct MarkListRows {
    enum class Shows : unsigned char { NoFile, NoMarks, Marks, OutOfMemory };
    Shows shows = Shows::NoFile;
    std::vector<int32_t> frames;  // the marked frames, ascending
    FrameRate rate{0, 0};         // the edit's, for the times
};

// Every marked frame of the edit, asked of the editor frame by frame, into
// *rows. Where memory runs out, rows shows so and holds no frame.
void CollectMarkRows(EXFUNC* exfunc, void* editp, MarkListRows* rows) noexcept;

// The text of a row's cell, into *text. Allocates.
void MarkCellText(const MarkListRows& rows, size_t row, MarkColumn column, std::wstring* text);

// The line above the rows. Allocates.
std::wstring MarkListLine(const MarkListRows& rows);

// A time as ExEdit writes it, 00:00:03.33: hours, minutes, seconds and
// hundredths, cut down to the hundredth.
std::wstring TimeText(int64_t frame, FrameRate rate);

// What the plug-in's window procedure does for the list.
void AddMarkListMenu(HWND hwnd, FILTER* fp);
// The menu item: shows the list, made where it is not, and refreshes it.
void ShowMarkList(FILTER* fp, void* editp) noexcept;
// After a run of the command, which shows the list too where the run's
// objects show any mark.
void MarkListAfterRun(FILTER* fp, void* editp, bool show) noexcept;
// Refreshes a list that is shown; one not shown is refreshed when it is.
void RefreshMarkList(FILTER* fp, void* editp) noexcept;
// The file is closing: the list shows none, without asking the editor.
void MarkListFileClosed() noexcept;
// What the list posts to the plug-in's window: move the edit to the frame
// the list last chose, or refresh the list. Messages of their own, taken
// from the system once, so that none is the editor's: false for any other.
// Sets *result, TRUE where the edit moved.
bool MarkListMessage(UINT message, FILTER* fp, void* editp, BOOL* result) noexcept;
// The editor exits: the window goes, before the plug-in is unloaded.
void CloseMarkList() noexcept;

// What the window tells the list (mark_list_view.h).
// The user chose a row: the edit is to move to it, once the choosing rests.
void MarkListChosen(size_t row) noexcept;
// The choosing rests: the move is posted.
void MarkListMoveDue() noexcept;
// The user asked for a refresh.
void MarkListRefreshAsked() noexcept;
// The rows as the window draws them.
const MarkListRows& MarkListNow();
