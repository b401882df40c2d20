// What both Wine test hosts report with: each failed check is a line naming
// the scenario it failed in, and the last line counts them.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

inline int failures = 0;
inline std::string scenario;

inline void Fail(const char* format, ...)
{
    ++failures;
    std::printf("FAILED [%s]: ", scenario.c_str());
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

#define CHECK(condition)                                \
    do {                                                \
        if (!(condition)) {                             \
            Fail("%s (line %d)", #condition, __LINE__); \
        }                                               \
    } while (0)
