// Reading the frame list from disk, the one platform-specific part of the reader.
#pragma once

#include <cstddef>

#ifdef _WIN32
typedef void* ListFileHandle;  // a Windows file HANDLE
#else
typedef int ListFileHandle;  // a POSIX file descriptor
#endif

// Opens the file at path for reading. On Windows others may read it meanwhile
// but none may write it, and the open fails while someone else has it open for
// writing or without letting others read. Fails too for a folder.
bool ListFileOpen(const char* path, ListFileHandle* file);

// Reads up to size bytes into buffer and stores the count read in *got, 0 at
// the end of the file. Returns false when the read failed (a disk error, a
// network share that went away): the file cannot be read to its end.
bool ListFileRead(ListFileHandle file, unsigned char* buffer, size_t size, size_t* got);

void ListFileClose(ListFileHandle file);
