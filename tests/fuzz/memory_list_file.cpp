#include "memory_list_file.h"

#include <algorithm>
#include <cstring>

namespace {

const unsigned char* bytes = nullptr;
size_t byteCount = 0;
size_t readChunk = 0;
size_t readPosition = 0;
int openFiles = 0;

}  // namespace

void SetMemoryListFile(const unsigned char* data, size_t size, size_t chunk)
{
    bytes = data;
    byteCount = size;
    readChunk = chunk;
    readPosition = 0;
    openFiles = 0;
}

int OpenMemoryListFiles()
{
    return openFiles;
}

bool ListFileOpen(const char*, ListFileHandle* file)
{
    readPosition = 0;
    ++openFiles;
    *file = ListFileHandle{};
    return true;
}

size_t ListFileRead(ListFileHandle, unsigned char* buffer, size_t size)
{
    size_t count = std::min(size, byteCount - readPosition);
    if (readChunk != 0) {
        count = std::min(count, readChunk);
    }
    std::memcpy(buffer, bytes + readPosition, count);
    readPosition += count;
    return count;
}

void ListFileClose(ListFileHandle)
{
    --openFiles;
}
