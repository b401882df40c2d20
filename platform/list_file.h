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

// The file layer's own operations on a handle; ListFile calls them.
bool ListFileRead(ListFileHandle file, unsigned char* buffer, size_t size, size_t* got);
void ListFileClose(ListFileHandle file);

// An opened list, closed when this goes, whatever ends its reading: the
// opens below put the handle in one on the line that opens it, and a reading
// takes it over by moving it.
struct ListFile {
    ListFile() = default;
    ~ListFile() { Close(); }
    ListFile(ListFile&& other) noexcept : handle(other.handle), open(other.open) { other.open = false; }
    ListFile& operator=(ListFile&& other) noexcept
    {
        if (this != &other) {
            Close();
            handle = other.handle;
            open = other.open;
            other.open = false;
        }
        return *this;
    }
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;

    // Takes an open handle; one held before is closed.
    void Own(ListFileHandle opened)
    {
        Close();
        handle = opened;
        open = true;
    }

    // Reads up to size bytes into buffer and stores the count read in *got, 0
    // at the end of the file. Returns false when the read failed (a disk
    // error, a network share that went away): the file cannot be read to its
    // end.
    bool Read(unsigned char* buffer, size_t size, size_t* got) const { return ListFileRead(handle, buffer, size, got); }

    void Close()
    {
        if (open) {
            open = false;
            ListFileClose(handle);
        }
    }

    ListFileHandle handle{};
    bool open = false;
};

// Opens the file at path (on Windows, in the ANSI code page, as AviUtl names
// files) for reading, into *file. On Windows others may read it meanwhile but
// none may write it, and the open fails while someone else has it open for
// writing or without letting others read. Fails too for a folder.
bool ListFileOpen(const char* path, ListFile* file);

// As ListFileOpen, saying why it did not open.
ListOpen ListFileOpenAnsi(const char* path, ListFile* file);

// As ListFileOpenAnsi, for a full path in UTF-8, as AviUtl2 names files, saying
// why it did not open. On Windows the file is opened by its wide-character
// name behind the \\?\ prefix, so that paths past 260 characters open too.
ListOpen ListFileOpenUtf8(const char* path, ListFile* file);
