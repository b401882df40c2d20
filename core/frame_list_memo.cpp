// The reader's memos, kept apart from its plain reading: the scanner gives
// the entries as it always does, and this loop watches it to keep the text
// after each number.
#include "frame_list_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr unsigned char ctrlZ = 0x1A;

using State = FrameListScanner::State;
using Encoding = FrameListScanner::Encoding;

void Append(FrameListMemo* memo, unsigned unit, size_t size)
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

// Where the run from p up to the line's end stops: at the first LF, CR or
// Ctrl+Z, or at end. Sixteen bytes are looked at together where SSE2 is
// there (every build that links this file is x86-64), since a memo is most
// of its line.
const unsigned char* LineRunEnd(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i z = _mm_set1_epi8(static_cast<char>(ctrlZ));
    while (end - p >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)),
                                     _mm_cmpeq_epi8(bytes, z));
        if (unsigned found = static_cast<unsigned>(_mm_movemask_epi8(stops)); found != 0) {
            return p + std::countr_zero(found);
        }
        p += 16;
    }
#endif
    while (p != end && *p != '\n' && *p != '\r' && *p != ctrlZ) {
        ++p;
    }
    return p;
}

// Where the run of whole UTF-16 code units from p stops: at the first LF, CR
// or Ctrl+Z unit, or where fewer than two bytes are left. Eight units are
// looked at together where SSE2 is there.
const unsigned char* UnitRunEnd(const unsigned char* p, const unsigned char* end, bool bigEndian)
{
    auto stop = [](unsigned unit) { return unit == '\n' || unit == '\r' || unit == ctrlZ; };
#if defined(__SSE2__)
    // A unit read in the other order than it is written: compare swapped.
    auto lane = [&](unsigned unit) {
        return _mm_set1_epi16(static_cast<short>(bigEndian ? unit << 8 : unit));
    };
    const __m128i lf = lane('\n');
    const __m128i cr = lane('\r');
    const __m128i z = lane(ctrlZ);
    while (end - p >= 16) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr)),
                                     _mm_cmpeq_epi16(units, z));
        if (unsigned found = static_cast<unsigned>(_mm_movemask_epi8(stops)); found != 0) {
            return p + std::countr_zero(found);
        }
        p += 16;
    }
#endif
    while (end - p >= 2 && !stop(bigEndian ? unsigned{p[0]} << 8 | p[1] : p[0] | unsigned{p[1]} << 8)) {
        p += 2;
    }
    return p;
}

// Reads the number at p when a line of bytes starts with one to seven digits
// and something else follows them within eight bytes: the scanner is left
// inside the number, as the digits a byte at a time would leave it, for the
// byte after them to go on from, and the digits' count is returned. 0
// otherwise, the scanner untouched.
size_t ScanNumberBeforeText(FrameListScanner& scanner, const unsigned char* p, const unsigned char* end)
{
    if (!AtPlainLineStart(scanner) || end - p < 8) {
        return 0;
    }
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    uint64_t values;
    uint64_t nonDigits = NonDigitMarks(word, &values);
    if (nonDigits == 0) {
        return 0;
    }
    size_t digits = static_cast<size_t>(std::countr_zero(nonDigits)) / 8;
    if (digits == 0) {
        return 0;
    }
    scanner.magnitude = DigitsValue(values, digits);
    scanner.state = State::Digits;
    return digits;
}

// The bytes of a UTF-16 line at p that is blanks, a sign, one to nine
// digits and its end (LF or CR LF), which can have no memo; 0 for any other
// line, and for one that does not end within the buffer.
size_t NumberAloneUnitLine(Encoding encoding, const unsigned char* p, const unsigned char* end)
{
    const unsigned char* at = p;
    auto unit = [&](unsigned* value) {
        if (end - at < 2) {
            return false;
        }
        *value = encoding == Encoding::Utf16Le ? at[0] | unsigned{at[1]} << 8 : unsigned{at[0]} << 8 | at[1];
        at += 2;
        return true;
    };
    unsigned c;
    do {
        if (!unit(&c)) {
            return 0;
        }
    } while (c == ' ' || c == '\t' || c == '\v' || c == '\f');
    if ((c == '+' || c == '-') && !unit(&c)) {
        return 0;
    }
    int digits = 0;
    for (; c >= '0' && c <= '9'; ++digits) {
        if (!unit(&c)) {
            return 0;
        }
    }
    if (digits == 0 || digits > 9 || (c == '\r' && !unit(&c)) || c != '\n') {
        return 0;
    }
    return static_cast<size_t>(at - p);
}

// The same for a UTF-16 line: blanks, a sign and one to nine digits at its
// start, then a unit that is no digit and no line end, all within the
// buffer; the bytes of the number are taken, 0 otherwise.
size_t ScanUnitsBeforeText(FrameListScanner& scanner, const unsigned char* p, const unsigned char* end)
{
    if (scanner.state != State::UnitLineStart || scanner.haveHalfUnit || scanner.afterCr) {
        return 0;
    }
    const bool bigEndian = scanner.encoding == Encoding::Utf16Be;
    const unsigned char* at = p;
    auto unit = [&](unsigned* value) {
        if (end - at < 2) {
            return false;
        }
        *value = bigEndian ? unsigned{at[0]} << 8 | at[1] : at[0] | unsigned{at[1]} << 8;
        return true;
    };
    unsigned c;
    while (unit(&c) && (c == ' ' || c == '\t' || c == '\v' || c == '\f')) {
        at += 2;
    }
    bool negative = false;
    if (unit(&c) && (c == '+' || c == '-')) {
        negative = c == '-';
        at += 2;
    }
    uint32_t magnitude = 0;
    int digits = 0;
    while (unit(&c) && c >= '0' && c <= '9') {
        if (++digits > 9) {
            return 0;
        }
        magnitude = magnitude * 10 + (c - '0');
        at += 2;
    }
    if (digits == 0 || !unit(&c) || c == '\n' || c == '\r' || c == ctrlZ) {
        return 0;
    }
    scanner.negative = negative;
    scanner.magnitude = magnitude;
    scanner.state = State::Digits;
    return static_cast<size_t>(at - p);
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
        // Nor has a UTF-16 one, which the scanner reads faster whole.
        if (scanner.state == State::UnitLineStart && !scanner.haveHalfUnit && !scanner.afterCr &&
            memo->length == 0) {
            if (size_t line = NumberAloneUnitLine(scanner.encoding, buffer + position, buffer + length); line != 0) {
                const unsigned char* at = buffer + position;
                const unsigned char* lineEnd = at + line;
                bool found = ScanBytes(scanner, &at, lineEnd, frame);
                if (found && at != lineEnd) {
                    // The entry comes at a CR: its LF goes with it.
                    int32_t none;
                    ScanBytes(scanner, &at, lineEnd, &none);
                }
                position = static_cast<size_t>(at - buffer);
                if (found) {
                    return true;
                }
            }
        }
        position += scanner.encoding == Encoding::Bytes
                        ? ScanNumberBeforeText(scanner, buffer + position, buffer + length)
                        : ScanUnitsBeforeText(scanner, buffer + position, buffer + length);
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
            Append(memo, unit, scanner.encoding == Encoding::Bytes ? 1 : 2);
            if (scanner.encoding != Encoding::Bytes) {
                // So for whole code units, each kept low byte first.
                const unsigned char* from = buffer + position;
                const unsigned char* to = UnitRunEnd(from, buffer + length, scanner.encoding == Encoding::Utf16Be);
                if (to != from) {
                    size_t room = FrameListMemo::capacity - memo->length;
                    size_t run = static_cast<size_t>(to - from);
                    size_t kept = run < room ? run : room;  // both even
                    if (scanner.encoding == Encoding::Utf16Le) {
                        std::memcpy(memo->bytes + memo->length, from, kept);
                    } else {
                        for (size_t n = 0; n < kept; n += 2) {
                            memo->bytes[memo->length + n] = from[n + 1];
                            memo->bytes[memo->length + n + 1] = from[n];
                        }
                    }
                    memo->length += kept;
                    memo->cut = memo->cut || run > kept;
                    scanner.afterCr = false;
                    position += run;
                }
            } else {
                // The rest of the line up to its end changes nothing in the
                // scanner but its note of a CR: taken at once.
                const unsigned char* from = buffer + position;
                const unsigned char* end = buffer + length;
                const unsigned char* to = LineRunEnd(from, end);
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
