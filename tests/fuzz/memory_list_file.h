// The list file layer over bytes in memory, for fuzzing: every path opens the
// same bytes, and each read gives at most a set number of them, so that short
// reads, buffer refills and read failures fall at every place in the input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "list_file.h"

// The bytes every ListFileOpen opens; a chunk of 0 means reads as long as asked.
// Reads give the bytes before failAt, then fail, as a disk or a network share
// can; a failAt past the end never fails.
void SetMemoryListFile(const unsigned char* data, size_t size, size_t chunk,
                       size_t failAt = SIZE_MAX);

// Files opened and not yet closed.
int OpenMemoryListFiles();
