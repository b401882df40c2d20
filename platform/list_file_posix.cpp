/*
 * Reads list files through POSIX descriptors, restarting open and read when a signal interrupts
 * them. The opens that give a reason go through ListFileOpen and judge by the errno it leaves.
 */
#include "list_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ListFileOpen(const char* path, ListFileHandle* file)
{
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    // A folder opens here but not on Windows; refuse it the same way.
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    *file = fd;
    return true;
}

ListOpen ListFileOpenAnsi(const char* path, ListFileHandle* file)
{
    errno = 0;  // a folder opens, then is refused with errno untouched
    if (ListFileOpen(path, file)) {
        return ListOpen::Opened;
    }
    // ENOTDIR means a parent in the path is not a folder, so the file counts as missing. Busy is
    // never given here.
    return errno == ENOENT || errno == ENOTDIR ? ListOpen::Missing : ListOpen::Failed;
}

ListOpen ListFileOpenUtf8(const char* path, ListFileHandle* file)
{
    // The path's bytes reach open unchanged, so UTF-8 needs no conversion.
    return ListFileOpenAnsi(path, file);
}

bool ListFileRead(ListFileHandle file, unsigned char* buffer, size_t size, size_t* got)
{
    ssize_t count;
    do {
        count = ::read(file, buffer, size);
    } while (count < 0 && errno == EINTR);
    // A count of 0 is the end of the file and succeeds; on failure *got keeps its old value.
    if (count < 0) {
        return false;
    }
    *got = static_cast<size_t>(count);
    return true;
}

void ListFileClose(ListFileHandle file)
{
    ::close(file);
}
