/*
 * Implements the list file calls on POSIX descriptors: open hands out a descriptor for the caller
 * to read in blocks and then close, and a call interrupted by a signal is restarted.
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

size_t ListFileRead(ListFileHandle file, unsigned char* buffer, size_t size)
{
    ssize_t got;
    do {
        got = ::read(file, buffer, size);
    } while (got < 0 && errno == EINTR);
    // End of file and a failed read both give 0.
    return got > 0 ? static_cast<size_t>(got) : 0;
}

void ListFileClose(ListFileHandle file)
{
    ::close(file);
}
