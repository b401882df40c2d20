#include "windows_path.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A run of characters up to a separator, at least one; *at moves past it and
// the separator.
bool PathPart(const char** at)
{
    const char* p = *at;
    while (*p != '\0' && !IsSeparator(*p)) {
        ++p;
    }
    if (p == *at || *p == '\0') {
        return false;
    }
    *at = p + 1;
    return true;
}

}  // namespace

bool IsFullWindowsPath(const char* path)
{
    if (path == nullptr) {
        return false;
    }
    char drive = path[0];
    if (((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) && path[1] == ':' &&
        IsSeparator(path[2])) {
        return true;
    }
    if (!IsSeparator(path[0]) || !IsSeparator(path[1])) {
        return false;
    }
    const char* at = path + 2;
    return PathPart(&at) && PathPart(&at);  // server, then share
}

bool IsFullListPath(const char* path)
{
#ifdef _WIN32
    return IsFullWindowsPath(path);
#else
    return IsFullWindowsPath(path) || (path != nullptr && path[0] == '/');
#endif
}
