// How many files the test process holds open: a list left open by a command
// shows here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iterator>

inline size_t OpenFiles()
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}
