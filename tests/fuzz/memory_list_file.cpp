/*
 * Serves the list-file calls from one borrowed buffer, which must outlive the reads; all handles
 * share a single read position, which each open rewinds.
 */
#include "memory_list_file.h"

#include <algorithm>
#include <cstring>

namespace {

const unsigned char* bytes = nullptr;
size_t byteCount = 0;
size_t readChunk = 0;
size_t readPosition = 0;
size_t failPosition = SIZE_MAX;
int openFiles = 0;

}  // namespace

void SetMemoryListFile(const unsigned char* data, size_t size, size_t chunk, size_t failAt)
{
    bytes = data;
    byteCount = size;
    readChunk = chunk;
    failPosition = failAt;
    readPosition = 0;
    openFiles = 0;
}

int OpenMemoryListFiles()
{
    return openFiles;
}

bool ListFileOpen(const char*, ListFile* file)
{
    readPosition = 0;
    ++openFiles;
    file->Own(ListFileHandle{});
    return true;
}

ListOpen ListFileOpenAnsi(const char* path, ListFile* file)
{
    return ListFileOpen(path, file) ? ListOpen::Opened : ListOpen::Failed;
}

bool ListFileRead(ListFileHandle, unsigned char* buffer, size_t size, size_t* got)
{
    // Tested before the end of the bytes, so a failAt equal to the size fails where a count of 0
    // would otherwise be given.
    if (readPosition >= failPosition) {
        return false;
    }
    // With 10 bytes, failAt 7 and chunk 4, large requests get 4, then 3, then a failure.
    size_t count = std::min({size, byteCount - readPosition, failPosition - readPosition});
    if (readChunk != 0) {
        count = std::min(count, readChunk);
    }
    std::memcpy(buffer, bytes + readPosition, count);
    readPosition += count;
    *got = count;
    return true;
}

void ListFileClose(ListFileHandle)
{
    // A second close takes this below zero, so comparing with 0 catches it as well as a leak.
    --openFiles;
}
