#include "frame_list_reader.h"

#include <cstring>

bool FrameListReader::Open(const char* sourceName)
{
    static constexpr char suffix[] = ".txt";
    if (sourceName == nullptr || sourceName[0] == '\0') {
        return false;
    }
    // A name cut short would name some other file, so too long is a failure.
    char path[pathSize];
    size_t nameLength = 0;
    for (; sourceName[nameLength] != '\0'; ++nameLength) {
        if (nameLength == pathSize - sizeof suffix) {
            return false;
        }
        path[nameLength] = sourceName[nameLength];
    }
    std::memcpy(path + nameLength, suffix, sizeof suffix);

    ListFileHandle opened;
    if (!ListFileOpen(path, &opened)) {
        return false;
    }
    Start(opened);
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

void FrameListReader::Close()
{
    ListFileClose(file);
}
