#include <windows.h>

#include <string>

#include "list_open.h"

namespace {

// The name Windows opens with no length limit: the full path behind \\?\,
// or \\?\UNC\ for a share. The prefix turns off Windows' own clean-up of
// the name (/, . and ..), which GetFullPathNameW has done by then.
std::wstring LongPathName(const std::wstring& path)
{
    DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return std::wstring();
    }
    std::wstring full(size, L'\0');
    DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return std::wstring();
    }
    full.resize(length);
    if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0) {
        return full;
    }
    if (full.compare(0, 2, L"\\\\") == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

}  // namespace

ListOpen OpenVideoList(const char* videoPath, ListFileHandle* file)
{
    int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, videoPath, -1, nullptr, 0);
    if (size <= 1) {
        return ListOpen::Failed;
    }
    std::wstring path(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, videoPath, -1, path.data(), size);
    path.resize(static_cast<size_t>(size - 1));
    std::wstring name = LongPathName(path + L".txt");
    if (name.empty()) {
        return ListOpen::Failed;
    }
    // FILE_SHARE_READ alone: a writer already holding the list makes this
    // fail, and no writer can get in while it is read.
    HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ListOpen::Missing
               : error == ERROR_SHARING_VIOLATION                             ? ListOpen::Busy
                                                                              : ListOpen::Failed;
    }
    *file = handle;
    return ListOpen::Opened;
}
