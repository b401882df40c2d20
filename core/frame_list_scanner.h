// Turns the bytes of a frame list into frame numbers, one byte at a time, in
// constant memory whatever the line lengths.
//
// An entry is a whole line. A line ends at LF, at CR LF, at a lone CR, or at the
// end of the input; a Ctrl-Z byte (0x1A) ends the input wherever it stands. A
// UTF-8 byte-order mark at the very start of the input is skipped.
//
// A line gives a frame number when, after any blanks (space, tab, vertical tab,
// form feed) and an optional + or -, it has decimal digits; whatever follows the
// digits is ignored, so "42abc" gives 42 and "12 34" gives 12. A line without
// digits at that place gives no entry, and neither does a number outside the
// 32-bit signed range.
#pragma once

#include <cstdint>

struct FrameListScanner {
    enum class State : unsigned char {
        ByteOrderMark,  // at the start of input, maybe inside a byte-order mark
        LineStart,      // blanks so far
        Sign,           // blanks, then + or -
        Digits,         // inside the number
        NumberDone,     // number read; ignoring the rest of the line
        Text,           // no number on this line; ignoring the rest of it
        Ended,
    };
    State state;
    unsigned char markBytesSeen;
    bool afterCr;
    bool negative;
    bool tooLarge;
    uint32_t magnitude;
};

void ScanStart(FrameListScanner& scanner);

// Feeds one byte. Returns true when the byte completed a line that gives an
// entry, and stores its frame number.
bool ScanByte(FrameListScanner& scanner, unsigned char byte, int32_t* frame);

// Ends the input. Returns true when the last, unterminated line gives an entry.
bool ScanEnd(FrameListScanner& scanner, int32_t* frame);

inline bool ScanEnded(const FrameListScanner& scanner)
{
    return scanner.state == FrameListScanner::State::Ended;
}
