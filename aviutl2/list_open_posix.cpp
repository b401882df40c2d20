#include <cerrno>
#include <string>

#include "list_open.h"

ListOpen OpenVideoList(const char* videoPath, ListFileHandle* file)
{
    std::string path = std::string(videoPath) + ".txt";
    errno = 0;  // a folder opens, then is refused with errno untouched
    if (ListFileOpen(path.c_str(), file)) {
        return ListOpen::Opened;
    }
    return errno == ENOENT || errno == ENOTDIR ? ListOpen::Missing : ListOpen::Failed;
}
