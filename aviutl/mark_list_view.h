// The mark list's window as the list's logic drives it (mark_list.cpp): a
// real window in the .auf (mark_list_window_win32.cpp), a stand-in in the
// native tests. The window asks mark_list.h for its rows as it draws them.
#pragma once

#include <cstddef>

#include "host_abi.h"

// Makes the window where there is none, owned by owner, and shows it.
// False where it could not be made.
bool ViewShow(HWND owner) noexcept;
// Whether the window is there and shown.
bool ViewShown() noexcept;
// Tells the window the list's rows changed: rows of them, the line above
// them changed too. The selection and the scroll position stay, and no
// move follows.
void ViewRowsChanged(size_t rows) noexcept;
// The user's choosing is to rest before the edit moves: MarkListMoveDue
// follows once no other choice has come for a while.
void ViewMoveSoon() noexcept;
// The window goes.
void ViewClose() noexcept;

// Posts a message to a window, as PostMessage does.
bool ViewPost(HWND window, UINT message) noexcept;
// A message number no other window uses, taken by name, as
// RegisterWindowMessage gives it; 0 where none is had.
UINT ViewMessage(const char* name) noexcept;
