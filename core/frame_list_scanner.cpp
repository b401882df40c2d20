#include "frame_list_scanner.h"

namespace {

using State = FrameListScanner::State;
using Encoding = FrameListScanner::Encoding;

// Byte-order marks, told apart by their first byte, and what they start.
struct Mark {
    unsigned char bytes[3];
    unsigned char size;
    Encoding encoding;
};
constexpr Mark marks[] = {
    {{0xEF, 0xBB, 0xBF}, 3, Encoding::Bytes},  // UTF-8: bytes as before, the mark skipped
    {{0xFF, 0xFE}, 2, Encoding::Utf16Le},
    {{0xFE, 0xFF}, 2, Encoding::Utf16Be},
};
constexpr unsigned char textByte = 0x80;  // stands for a code unit that is text
constexpr unsigned char ctrlZ = 0x1A;
constexpr uint32_t magnitudeLimit = 2147483648u;  // -INT32_MIN

bool IsBlank(unsigned char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\v' || byte == '\f';
}

bool IsDigit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

void AddDigit(FrameListScanner& scanner, unsigned char digit)
{
    if (scanner.tooLarge) {
        return;
    }
    uint64_t next = uint64_t{scanner.magnitude} * 10 + (digit - '0');
    if (next > magnitudeLimit) {
        scanner.tooLarge = true;
        return;
    }
    scanner.magnitude = static_cast<uint32_t>(next);
}

// Closes the current line; true when it held a number that fits.
bool EndLine(FrameListScanner& scanner, State next, int32_t* frame)
{
    bool hasNumber = scanner.state == State::Digits || scanner.state == State::NumberDone;
    bool fits = !scanner.tooLarge && (scanner.negative || scanner.magnitude < magnitudeLimit);
    int64_t value = scanner.negative ? -int64_t{scanner.magnitude} : int64_t{scanner.magnitude};

    scanner.state = next;
    scanner.negative = false;
    scanner.tooLarge = false;
    scanner.magnitude = 0;

    if (!hasNumber || !fits) {
        return false;
    }
    *frame = static_cast<int32_t>(value);
    return true;
}

// UTF-16 lines start in a state of their own, which the plain-line read
// never takes.
State LineStartFor(Encoding encoding)
{
    return encoding == Encoding::Bytes ? State::LineStart : State::UnitLineStart;
}

const Mark* MarkStartingWith(unsigned char byte)
{
    for (const Mark& mark : marks) {
        if (mark.bytes[0] == byte) {
            return &mark;
        }
    }
    return nullptr;
}

}  // namespace

void ScanStart(FrameListScanner& scanner)
{
    scanner = FrameListScanner{};
    scanner.state = State::ByteOrderMark;
}

bool ScanByte(FrameListScanner& scanner, unsigned char byte, int32_t* frame)
{
    if (scanner.state == State::Ended) {
        return false;
    }
    if (scanner.encoding != Encoding::Bytes) {
        // A code unit is read whole, then counts as a byte: itself below 0x80,
        // text otherwise.
        if (!scanner.haveHalfUnit) {
            scanner.halfUnit = byte;
            scanner.haveHalfUnit = true;
            return false;
        }
        scanner.haveHalfUnit = false;
        unsigned unit = scanner.encoding == Encoding::Utf16Le ? scanner.halfUnit | unsigned{byte} << 8
                                                              : unsigned{scanner.halfUnit} << 8 | byte;
        byte = unit < 0x80 ? static_cast<unsigned char>(unit) : textByte;
    }
    if (byte == ctrlZ) {
        return ScanEnd(scanner, frame);
    }
    bool afterCr = scanner.afterCr;
    scanner.afterCr = byte == '\r';
    if (byte == '\n' && afterCr) {
        return false;  // the LF of a CR LF; the CR already ended the line
    }
    if (byte == '\n' || byte == '\r') {
        return EndLine(scanner, LineStartFor(scanner.encoding), frame);
    }

    switch (scanner.state) {
    case State::ByteOrderMark: {
        if (scanner.markBytesSeen == 0) {
            scanner.markFirstByte = byte;
        }
        const Mark* mark = MarkStartingWith(scanner.markFirstByte);
        if (mark != nullptr && byte == mark->bytes[scanner.markBytesSeen]) {
            if (++scanner.markBytesSeen == mark->size) {
                scanner.encoding = mark->encoding;
                scanner.state = LineStartFor(mark->encoding);
            }
            return false;
        }
        if (scanner.markBytesSeen > 0) {
            scanner.state = State::Text;  // part of a mark is just text
            return false;
        }
        scanner.state = State::LineStart;
        [[fallthrough]];
    }
    case State::LineStart:
    case State::UnitLineStart:
        if (IsBlank(byte)) {
            return false;
        }
        if (byte == '+' || byte == '-') {
            scanner.negative = byte == '-';
            scanner.state = State::Sign;
            return false;
        }
        [[fallthrough]];
    case State::Sign:
    case State::Digits:
        if (IsDigit(byte)) {
            AddDigit(scanner, byte);
            scanner.state = State::Digits;
        } else {
            scanner.state = scanner.state == State::Digits ? State::NumberDone : State::Text;
        }
        return false;
    case State::NumberDone:
    case State::Text:
    case State::Ended:
        return false;
    }
    return false;
}

bool ScanBytes(FrameListScanner& scanner, const unsigned char** at, const unsigned char* end,
               int32_t* frame)
{
    const unsigned char* p = *at;
    while (p != end && scanner.state != State::Ended) {
        // Most lines are a number of a few digits and a line end; anything
        // else goes through the state machine a byte at a time.
        size_t used = ScanPlainLine(scanner, p, end, frame);
        if (used != 0) {
            *at = p + used;
            return true;
        }
        if (ScanByte(scanner, *p++, frame)) {
            *at = p;
            return true;
        }
    }
    *at = p;
    return false;
}

bool ScanEnd(FrameListScanner& scanner, int32_t* frame)
{
    if (scanner.state == State::Ended) {
        return false;
    }
    return EndLine(scanner, State::Ended, frame);
}
