#include "list_file.h"

#include <windows.h>

bool ListFileOpen(const char* path, ListFileHandle* file)
{
    // FILE_SHARE_READ alone: a writer already holding the file makes this fail,
    // and no writer can get in while the list is being read.
    HANDLE handle = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    *file = handle;
    return true;
}

bool ListFileRead(ListFileHandle file, unsigned char* buffer, size_t size, size_t* got)
{
    DWORD count = 0;
    if (!::ReadFile(static_cast<HANDLE>(file), buffer, static_cast<DWORD>(size), &count, nullptr)) {
        return false;
    }
    *got = count;
    return true;
}

void ListFileClose(ListFileHandle file)
{
    ::CloseHandle(static_cast<HANDLE>(file));
}
