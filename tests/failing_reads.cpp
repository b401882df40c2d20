/*
 * Puts chosen errors into read() according to the file position. FailingReads sets shared offsets
 * and arms them; __wrap_read then finds the descriptor's position and picks an error, a shortened
 * read or the plain one. As the state is shared, one object at a time can be in force.
 */
#include "failing_reads.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

extern "C" ssize_t __real_read(int fd, void* buffer, size_t size);

namespace {

bool armed = false;
off_t failOffset;
off_t interruptOffset;
long readsFromTheStart = 0;

}  // namespace

FailingReads::FailingReads(off_t failAt, off_t interruptAt)
{
    armed = true;
    readsFromTheStart = 0;
    failOffset = failAt;
    interruptOffset = interruptAt;
}

FailingReads::~FailingReads()
{
    armed = false;
}

long FailingReads::ReadsFromTheStart() const
{
    return readsFromTheStart;
}

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t size)
{
    struct stat info;
    off_t at = armed && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::lseek(fd, 0, SEEK_CUR)
                                                                           : -1;
    if (at < 0) {
        return __real_read(fd, buffer, size);
    }
    readsFromTheStart += at == 0 ? 1 : 0;
    // Cleared first, so a retry at the same offset goes through.
    if (at == interruptOffset) {
        interruptOffset = -1;
        errno = EINTR;
        return -1;
    }
    if (at >= failOffset) {
        errno = EIO;
        return -1;
    }
    // With failOffset 3, a read of 100 bytes from 0 gets at most 3.
    return __real_read(fd, buffer, std::min(size, static_cast<size_t>(failOffset - at)));
}
