// The reader's memos, kept apart from its plain reading, which the AviUtl
// plug-in links alone: the scanner gives the entries as it always does, and
// this loop watches it to keep the text after each number.
#include "frame_list_reader.h"

#include <cstring>

namespace {

constexpr unsigned char ctrlZ = 0x1A;

using State = FrameListScanner::State;
using Encoding = FrameListScanner::Encoding;

void Keep(FrameListMemo* memo, unsigned unit, size_t size)
{
    if (memo->length + size > FrameListMemo::capacity) {
        memo->cut = true;
        return;
    }
    memo->bytes[memo->length++] = static_cast<unsigned char>(unit);
    if (size == 2) {
        memo->bytes[memo->length++] = static_cast<unsigned char>(unit >> 8);
    }
}

void Clear(FrameListMemo* memo)
{
    memo->length = 0;
    memo->cut = false;
}

// Kept out of NextWithMemo, whose common path then saves no registers.
[[gnu::noinline]] bool NextWithMemoThroughBuffer(FrameListReader& reader, int32_t* frame, FrameListMemo* memo)
{
    FrameListScanner& scanner = reader.scanner;
    unsigned char* buffer = reader.buffer;
    size_t& position = reader.position;
    size_t& length = reader.length;
    while (!ScanEnded(scanner)) {
        if (bool more; !reader.Refill(frame, &more)) {
            return more;
        }
        // A line of the number alone has no memo.
        if (size_t used = ScanPlainLine(scanner, buffer + position, buffer + length, frame); used != 0) {
            position += used;
            return true;
        }
        unsigned char byte = buffer[position++];
        State before = scanner.state;
        bool wholeUnit = scanner.encoding == Encoding::Bytes || scanner.haveHalfUnit;
        unsigned char half = scanner.halfUnit;
        if (ScanByte(scanner, byte, frame)) {
            return true;  // the line ended, or the input: its memo is kept
        }
        bool afterNumber = before == State::Digits || before == State::NumberDone;
        if (afterNumber && scanner.state == State::NumberDone && wholeUnit) {
            unsigned unit = scanner.encoding == Encoding::Bytes     ? byte
                            : scanner.encoding == Encoding::Utf16Le ? half | unsigned{byte} << 8
                                                                    : unsigned{half} << 8 | byte;
            Keep(memo, unit, scanner.encoding == Encoding::Bytes ? 1 : 2);
            if (scanner.encoding == Encoding::Bytes) {
                // The rest of the line up to its end changes nothing in the
                // scanner but its note of a CR: taken at once.
                const unsigned char* from = buffer + position;
                const unsigned char* to = from;
                const unsigned char* end = buffer + length;
                while (to != end && *to != '\n' && *to != '\r' && *to != ctrlZ) {
                    ++to;
                }
                if (to != from) {
                    size_t room = FrameListMemo::capacity - memo->length;
                    size_t run = static_cast<size_t>(to - from);
                    std::memcpy(memo->bytes + memo->length, from, run < room ? run : room);
                    memo->length += run < room ? run : room;
                    memo->cut = memo->cut || run > room;
                    scanner.afterCr = false;
                    position += run;
                }
            }
        } else if (afterNumber && scanner.state != State::NumberDone && scanner.state != State::Digits) {
            Clear(memo);  // a line whose number gave no entry
        }
    }
    return false;
}

}  // namespace

bool FrameListReader::NextWithMemo(int32_t* frame, FrameListMemo* memo)
{
    Clear(memo);
    // The common line, the number alone, read here with no call.
    size_t used = ScanPlainLine(scanner, buffer + position, buffer + length, frame);
    if (used != 0) {
        position += used;
        return true;
    }
    return NextWithMemoThroughBuffer(*this, frame, memo);
}
