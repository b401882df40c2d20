// The one open of a frame list on Windows, by a narrow or a wide name;
// private to the file layer.
#pragma once

#include <windows.h>

#include "list_file.h"

namespace listfile {

inline HANDLE CreateFileT(const char* name, DWORD share, DWORD flags)
{
    return ::CreateFileA(name, GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
}

inline HANDLE CreateFileT(const wchar_t* name, DWORD share, DWORD flags)
{
    return ::CreateFileW(name, GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
}

// The one open of a list, by either kind of name.
template <typename Char>
inline ListOpen OpenList(const Char* name, ListFile* file)
{
    file->Close();
    // FILE_SHARE_READ alone: a writer already holding the file makes this fail,
    // and no writer can get in while the list is being read.
    HANDLE handle = CreateFileT(name, FILE_SHARE_READ, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ListOpen::Missing
               : error == ERROR_SHARING_VIOLATION                             ? ListOpen::Busy
                                                                              : ListOpen::Failed;
    }
    file->Own(handle);
    return ListOpen::Opened;
}

}  // namespace listfile
