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

}  // namespace

FailingReads::FailingReads(off_t failAt, off_t interruptAt)
{
    armed = true;
    failOffset = failAt;
    interruptOffset = interruptAt;
}

FailingReads::~FailingReads()
{
    armed = false;
}

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t size)
{
    struct stat info;
    off_t at = armed && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::lseek(fd, 0, SEEK_CUR)
                                                                           : -1;
    if (at < 0) {
        return __real_read(fd, buffer, size);
    }
    if (at == interruptOffset) {
        interruptOffset = -1;
        errno = EINTR;
        return -1;
    }
    if (at >= failOffset) {
        errno = EIO;
        return -1;
    }
    return __real_read(fd, buffer, std::min(size, static_cast<size_t>(failOffset - at)));
}
