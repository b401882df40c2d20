// Opening and reading a frame list on disk, the one platform-specific part of
// the reader.
#pragma once

#include <cstddef>

#ifdef _WIN32
typedef void* ListFileHandle;  // a Windows file HANDLE
#else
typedef int ListFileHandle;  // a POSIX file descriptor
#endif

enum class ListOpen : unsigned char {
    Opened,
    Missing,  // no such file or folder
    Busy,     // another program has it open for writing: being written
    Failed,   // anything else: no access, a folder, a name Windows refuses
};

// Opens the file at path (on Windows, in the ANSI code page, as AviUtl names
// files) for reading. On Windows others may read it meanwhile but none may
// write it, and the open fails while someone else has it open for writing or
// without letting others read. Fails too for a folder.
bool ListFileOpen(const char* path, ListFileHandle* file);

// As ListFileOpen, saying why it did not open.
ListOpen ListFileOpenAnsi(const char* path, ListFileHandle* file);

// As ListFileOpenAnsi, for a full path in UTF-8, as AviUtl2 names files, saying
// why it did not open. On Windows the file is opened by its wide-character
// name behind the \\?\ prefix, so that paths past 260 characters open too.
ListOpen ListFileOpenUtf8(const char* path, ListFileHandle* file);

// Reads up to size bytes into buffer and stores the count read in *got, 0 at
// the end of the file. Returns false when the read failed (a disk error, a
// network share that went away): the file cannot be read to its end.
bool ListFileRead(ListFileHandle file, unsigned char* buffer, size_t size, size_t* got);

void ListFileClose(ListFileHandle file);
