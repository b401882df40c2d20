/*
 * Hands narrow-name opens to the shared OpenList, and reads and closes to the Win32 handle calls.
 */
#include "list_file.h"

#include "list_file_win32.h"

bool ListFileOpen(const char* path, ListFile* file)
{
    return listfile::OpenList(path, file) == ListOpen::Opened;
}

ListOpen ListFileOpenAnsi(const char* path, ListFile* file)
{
    return listfile::OpenList(path, file);
}

bool ListFileRead(ListFileHandle file, unsigned char* buffer, size_t size, size_t* got)
{
    DWORD count = 0;
    // At the end of a file ReadFile succeeds with a count of 0, so only a real error returns
    // false.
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
