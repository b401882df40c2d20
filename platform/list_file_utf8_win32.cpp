#include <string>

#include "list_file_win32.h"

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

ListOpen ListFileOpenUtf8(const char* path, ListFile* file)
{
    file->Close();
    int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (size <= 1) {
        return ListOpen::Failed;
    }
    std::wstring wide(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), size);
    wide.resize(static_cast<size_t>(size - 1));
    std::wstring name = LongPathName(wide);
    if (name.empty()) {
        return ListOpen::Failed;
    }
    return listfile::OpenList(name.c_str(), file);
}

