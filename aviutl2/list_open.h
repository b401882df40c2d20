// Opening a video's frame list: the video's path with ".txt" appended.
#pragma once

#include "list_file.h"

enum class ListOpen : unsigned char {
    Opened,
    Missing,  // no such file or folder
    Busy,     // another program has it open for writing: being written
    Failed,   // anything else: no access, a folder, a name Windows refuses
};

// videoPath is UTF-8, as the host gives it. On Windows the list is opened by
// its wide-character name, as a full path with the \\?\ prefix so that paths
// past 260 characters open too, and shared for reading only, like
// ListFileOpen. After Opened, the caller owns *file.
ListOpen OpenVideoList(const char* videoPath, ListFileHandle* file);
