// The list file layer over bytes in memory, for fuzzing: every path opens the
// same bytes, and each read gives at most a set number of them, so that short
// reads and buffer refills fall at every place in the input.
#pragma once

#include <cstddef>

#include "list_file.h"

// The bytes every ListFileOpen opens; a chunk of 0 means reads as long as asked.
void SetMemoryListFile(const unsigned char* data, size_t size, size_t chunk);

// Files opened and not yet closed.
int OpenMemoryListFiles();
