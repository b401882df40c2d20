// The scanner fed a byte at a time over a whole input: the plainest use of its
// state machine, for the tests and the reader's fuzz target to compare with.
#pragma once

#include <string>

#include "frame_list_scanner.h"
#include "read_cases.h"

inline Entries ScanAll(const std::string& bytes)
{
    FrameListScanner scanner;
    ScanStart(scanner);
    Entries entries;
    int32_t frame = 0;
    for (unsigned char byte : bytes) {
        if (ScanByte(scanner, byte, &frame)) {
            entries.push_back(frame);
        }
    }
    if (ScanEnd(scanner, &frame)) {
        entries.push_back(frame);
    }
    return entries;
}
