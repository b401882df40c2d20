/*
 * Builds a list's path from its source name, opens it and gives its entries one by one. Start
 * resets scanner and buffer, so it must have run, through Open or directly, before Next. Next
 * tries a plain line already buffered; other lines go to a loop that refills the buffer and feeds
 * the scanner.
 */
#include "frame_list_reader.h"

#include <cstring>

namespace {
constexpr char suffix[] = ".txt";
}

bool ListPathInto(std::string_view source, char* path, size_t size)
{
    // The suffix counts 5 with its zero, so 800 allows 795 source bytes; testing size first keeps
    // the subtraction from wrapping.
    if (size < sizeof suffix || source.size() > size - sizeof suffix) {
        return false;
    }
    std::memcpy(path, source.data(), source.size());
    std::memcpy(path + source.size(), suffix, sizeof suffix);
    return true;
}

std::string ListPathOf(std::string_view source)
{
    std::string path(source.size() + sizeof suffix - 1, '\0');
    // The extra one is the string's own terminator, overwritten with the suffix's zero.
    ListPathInto(source, path.data(), path.size() + 1);
    return path;
}

bool FrameListReader::Open(const char* sourceName)
{
    if (sourceName == nullptr || sourceName[0] == '\0') {
        return false;
    }
    char path[pathSize];
    ListFile opened;
    if (!ListPathInto(sourceName, path, sizeof path) || !ListFileOpen(path, &opened)) {
        return false;
    }
    // Reached only on success, so a failed Open leaves the reader's current list as it was.
    Start(std::move(opened));
    return true;
}

namespace {

// Kept out of Next, whose common path then saves no registers.
[[gnu::noinline]] bool NextThroughBuffer(FrameListReader& reader, int32_t* frame)
{
    while (!ScanEnded(reader.scanner)) {
        if (bool more; !reader.Refill(frame, &more)) {
            return more;
        }
        const unsigned char* at = reader.buffer + reader.position;
        // False means the block ran out or Ctrl+Z came; a line cut by the block's end goes on from
        // the scanner's state after Refill.
        bool found = ScanBytes(reader.scanner, &at, reader.buffer + reader.length, frame);
        reader.position = static_cast<size_t>(at - reader.buffer);
        if (found) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool FrameListReader::Next(int32_t* frame)
{
    // The common line is read here with no call, so nothing needs saving.
    size_t used = ScanPlainLine(scanner, buffer + position, buffer + length, frame);
    if (used != 0) {
        position += used;
        return true;
    }
    return NextThroughBuffer(*this, frame);
}

