// Turns the bytes of a frame list into frame numbers, in constant memory
// whatever the line lengths: a byte at a time, or a block at a time with the
// common lines read eight bytes at once.
//
// An entry is a whole line. A line ends at LF, at CR LF, at a lone CR, or at the
// end of the input; a Ctrl-Z byte (0x1A) ends the input wherever it stands. A
// UTF-8 byte-order mark at the very start of the input is skipped.
//
// Input that starts with a UTF-16 byte-order mark, FF FE or FE FF, is read as
// 16-bit code units, little- or big-endian, by the same rule: a code unit
// below 0x80 counts as the byte of that value, any other is text (full-width
// digits and spaces, a second mark, ...), and an odd last byte is ignored.
//
// A line gives a frame number when, after any blanks (space, tab, vertical tab,
// form feed) and an optional + or -, it has decimal digits; whatever follows the
// digits is ignored, so "42abc" gives 42 and "12 34" gives 12. A line without
// digits at that place gives no entry, and neither does a number outside the
// 32-bit signed range.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The last plain line's digits and line end, which the next is tried with
// first; both 0 when none yet.
struct PlainLineShape {
    unsigned char digits;
    unsigned char lineEnd;
};

struct FrameListScanner {
    enum class State : unsigned char {
        ByteOrderMark,  // at the start of input, maybe inside a byte-order mark
        LineStart,      // blanks so far
        UnitLineStart,  // the same in UTF-16 input, which no plain line read takes
        Sign,           // blanks, then + or -
        Digits,         // inside the number
        NumberDone,     // number read; ignoring the rest of the line
        Text,           // no number on this line; ignoring the rest of it
        Ended,
    };
    enum class Encoding : unsigned char { Bytes, Utf16Le, Utf16Be };
    State state;
    Encoding encoding;
    unsigned char markFirstByte;
    unsigned char markBytesSeen;
    bool haveHalfUnit;  // UTF-16: the first byte of a code unit is in halfUnit
    unsigned char halfUnit;
    bool afterCr;
    bool negative;
    bool tooLarge;
    uint32_t magnitude;
    PlainLineShape plain;
};

void ScanStart(FrameListScanner& scanner);

// Feeds one byte. Returns true when the byte completed a line that gives an
// entry, and stores its frame number.
bool ScanByte(FrameListScanner& scanner, unsigned char byte, int32_t* frame);

// Feeds the bytes from *at up to end, and stops after the first line that gives
// an entry, storing its frame number and returning true, or at end, or when the
// input has ended (Ctrl-Z). *at is left after the last byte used. Gives the
// same entries as ScanByte on each byte, only faster on plain number lines.
bool ScanBytes(FrameListScanner& scanner, const unsigned char** at, const unsigned char* end,
               int32_t* frame);

// Ends the input. Returns true when the last, unterminated line gives an entry.
bool ScanEnd(FrameListScanner& scanner, int32_t* frame);

// Ends the input where a failed read cut it short: the last line, whose end
// was never read, gives no entry.
inline void ScanCut(FrameListScanner& scanner)
{
    scanner.state = FrameListScanner::State::Ended;
}

inline bool ScanEnded(const FrameListScanner& scanner)
{
    return scanner.state == FrameListScanner::State::Ended;
}

// Eight bytes of a word, the first in the lowest, looked at as digits: the
// high bit of each byte that is not one, and in *values each byte XOR '0'
// (digits become 0..9, every other byte 10 or more). A carry out of a
// non-digit byte can only mark bytes after it, so the lowest mark is exact.
inline uint64_t NonDigitMarks(uint64_t word, uint64_t* values)
{
    *values = word ^ 0x3030303030303030u;
    return ((*values + 0x7676767676767676u) | *values) & 0x8080808080808080u;
}

// The number the first digits (1 to 8) bytes of a word hold, given as
// values: each byte XOR '0', the first digit in the lowest byte.
inline uint32_t DigitsValue(uint64_t values, size_t digits)
{
    // Leading zeros fill the word up to eight digits; then pairs, fours and
    // eights are summed in place.
    values <<= 8 * (8 - digits);
    values = (values * 10 + (values >> 8)) & 0x00FF00FF00FF00FFu;
    values = (values * 100 + (values >> 16)) & 0x0000FFFF0000FFFFu;
    values = (values * 10000 + (values >> 32)) & 0xFFFFFFFFu;
    return static_cast<uint32_t>(values);
}

// The plain-line read itself, for a scanner known to read bytes at a line
// start with no CR pending; the shape is the caller's, so that a loop over
// many lines can keep it in registers.
inline size_t ScanPlainLineShaped(PlainLineShape& shape, const unsigned char* p, const unsigned char* end,
                                  int32_t* frame)
{
    static_assert(std::endian::native == std::endian::little);
    if (end - p < 8) {
        return 0;
    }
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    uint64_t values;
    uint64_t nonDigits = NonDigitMarks(word, &values);

    // Lines come in runs of one length. Trying the last length first lets the
    // processor start on the next line before this one is read.
    size_t digits = shape.digits;
    size_t lineEnd = shape.lineEnd;
    uint64_t endBytes = lineEnd == 1 ? '\n' : '\r' | '\n' << 8;
    uint64_t endMask = lineEnd == 1 ? 0xFF : 0xFFFF;
    if (digits == 0 || (nonDigits & ((uint64_t{1} << 8 * digits) - 1)) != 0 ||
        ((word >> 8 * digits) & endMask) != endBytes) {
        digits = nonDigits == 0 ? 8 : static_cast<size_t>(std::countr_zero(nonDigits)) / 8;
        if (digits == 0) {
            return 0;
        }
        // The two bytes after the digits, from the word while it holds them.
        unsigned after = digits <= 6 ? static_cast<unsigned>(word >> (8 * digits)) & 0xFFFF
                         : p + digits + 1 < end ? p[digits] | unsigned{p[digits + 1]} << 8
                                                : 0;
        lineEnd = (after & 0xFF) == '\n' ? 1 : after == ('\r' | '\n' << 8) ? 2 : 0;
        if (lineEnd == 0) {
            return 0;
        }
        bool inWord = digits + lineEnd <= 8;
        shape.digits = inWord ? static_cast<unsigned char>(digits) : 0;
        shape.lineEnd = static_cast<unsigned char>(lineEnd);
    }
    *frame = static_cast<int32_t>(DigitsValue(values, digits));  // at most 99999999
    return digits + lineEnd;
}

// Whether the plain-line read may be tried: the scanner reads bytes and is
// at a line start with no CR pending.
inline bool AtPlainLineStart(const FrameListScanner& scanner)
{
    return scanner.state == FrameListScanner::State::LineStart && !scanner.afterCr;
}

// Reads a whole line at p when it is one to eight digits and LF or CR LF, the
// scanner reads bytes and is at a line start with no CR pending, and eight
// bytes are there:
// stores the frame number and returns the bytes used. Returns 0 otherwise,
// for ScanBytes to read the line. Inline, as the reader spends most of its
// time here.
inline size_t ScanPlainLine(FrameListScanner& scanner, const unsigned char* p,
                            const unsigned char* end, int32_t* frame)
{
    if (!AtPlainLineStart(scanner)) {
        return 0;
    }
    return ScanPlainLineShaped(scanner.plain, p, end, frame);
}
