// How the plug-in reads 拡張編集's memory: by address, copied or looked at in
// place, refusing what cannot be read either way, so that a table that is
// not where it should be ends in a refusal instead of a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Copies size bytes of the editor's process at address into out. False
// where any of them cannot be read, or lie past 4 GiB. On Windows the
// process's own memory (exedit_memory_win32.cpp); elsewhere, whoever links
// the binding supplies it, as the native tests' fake ExEdit does.
bool ReadEditorMemory(uint64_t address, void* out, size_t size);

// size bytes of the editor's process at address, to be read in place: null
// where any of them cannot be read, or lie past 4 GiB. On Windows the
// process's own memory, its pages looked at once for the whole span in
// place of a copy of each piece; elsewhere whoever links the binding
// supplies it, and what it gives may last only until its next call.
const unsigned char* EditorMemoryView(uint64_t address, size_t size);

// The file the module that starts at base was loaded from, into *path;
// false where none starts there. On Windows the process's own modules
// (exedit_memory_win32.cpp); elsewhere, whoever links the binding supplies
// it. Allocates, and so may throw.
bool EditorModuleFileName(uint64_t base, std::wstring* path);
