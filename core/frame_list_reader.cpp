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

    if (!ListFileOpen(path, &file)) {
        return false;
    }
    ScanStart(scanner);
    length = 0;
    position = 0;
    return true;
}

bool FrameListReader::Next(int32_t* frame)
{
    while (!ScanEnded(scanner)) {
        if (position == length) {
            length = ListFileRead(file, buffer, sizeof buffer);
            position = 0;
            if (length == 0) {
                return ScanEnd(scanner, frame);
            }
        }
        const unsigned char* at = buffer + position;
        bool found = ScanBytes(scanner, &at, buffer + length, frame);
        position = static_cast<size_t>(at - buffer);
        if (found) {
            return true;
        }
    }
    return false;
}

void FrameListReader::Close()
{
    ListFileClose(file);
}
