/*
 * Backs the list file layer with POSIX descriptors. The opens go through ListFileOpen, which
 * leaves the descriptor in the caller's ListFile, and ListFileOpenAnsi then reads errno to tell a
 * missing file from other failures.
 */
#include "list_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ListFileOpen(const char* path, ListFile* file)
{
    file->Close();
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    file->Own(fd);
    // A folder opens here but not on Windows; refuse it the same way.
    struct stat info;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        file->Close();
        return false;
    }
    return true;
}

ListOpen ListFileOpenAnsi(const char* path, ListFile* file)
{
    errno = 0;  // a folder opens, then is refused with errno untouched
    if (ListFileOpen(path, file)) {
        return ListOpen::Opened;
    }
    // ENOTDIR means the path runs through something that is not a folder, so nothing can exist
    // under that name.
    return errno == ENOENT || errno == ENOTDIR ? ListOpen::Missing : ListOpen::Failed;
}

ListOpen ListFileOpenUtf8(const char* path, ListFile* file)
{
    return ListFileOpenAnsi(path, file);
}

bool ListFileRead(ListFileHandle file, unsigned char* buffer, size_t size, size_t* got)
{
    ssize_t count;
    // A read broken off by a signal before it got any bytes is tried again, or it would pass for a
    // disk error.
    do {
        count = ::read(file, buffer, size);
    } while (count < 0 && errno == EINTR);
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
