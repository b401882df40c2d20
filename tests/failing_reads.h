// Read failures for the native tests, under the real POSIX file layer: the
// test program is linked with -Wl,--wrap=read, so every read() it makes
// passes through here first.
#pragma once

#include <sys/types.h>

// While one exists, reads of any regular file behave as if the disk, or the
// network share the file lives on, failed at byte offset failAt: a read that
// would cross it stops there, and a read from there on fails with EIO. With
// interruptAt, the first read from that offset is interrupted by a signal
// (EINTR) once, which is no failure.
struct FailingReads {
    explicit FailingReads(off_t failAt, off_t interruptAt = -1);
    ~FailingReads();
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

    // How many reads of a regular file began at its start since: once for
    // each time a file was read from its beginning.
    long ReadsFromTheStart() const;
};

// Never fails: an interruption alone.
inline constexpr off_t neverFail = static_cast<off_t>(~0ull >> 1);
