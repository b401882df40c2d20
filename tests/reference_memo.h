// The memo rule of memo.h written a second, plainer way, to check MemoText
// against: the bytes decoded whole into code points first, then the rule
// applied to the points, with none of the decoders' shortcuts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cp932.h"
#include "memo.h"

// A code point, and whether it is a Shift_JIS pair whose lead is not 0x81:
// such a pair is text wherever it stands, whatever the table makes of it.
struct ReferencePoint {
    char32_t point;
    bool plainPair;
};

// The code points of bytes kept after a number; with cut, a character the
// capacity cut at the end is left out.
inline std::vector<ReferencePoint> ReferencePoints(const std::string& text, bool cut, MemoEncoding encoding)
{
    std::vector<unsigned> bytes(text.begin(), text.end());
    for (unsigned& byte : bytes) {
        byte &= 0xFF;
    }
    std::vector<ReferencePoint> points;
    size_t n = 0;
    auto more = [&](size_t count) { return bytes.size() - n >= count; };
    while (n < bytes.size()) {
        unsigned b = bytes[n];
        if (encoding == MemoEncoding::Utf16) {
            if (!more(2)) {
                break;  // half a unit
            }
            unsigned unit = b | bytes[n + 1] << 8;
            n += 2;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (!more(2)) {
                    if (cut) {
                        break;
                    }
                    points.push_back({0xFFFD, false});
                    continue;
                }
                unsigned low = bytes[n] | bytes[n + 1] << 8;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    points.push_back({0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), false});
                    n += 2;
                } else {
                    points.push_back({0xFFFD, false});
                }
            } else {
                points.push_back({unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit, false});
            }
        } else if (encoding == MemoEncoding::Utf8) {
            // The sequence's length by its lead, then the least point it may
            // give and the range its continuations may take.
            size_t length = b < 0x80                  ? 1
                            : b >= 0xC2 && b <= 0xDF ? 2
                            : b >= 0xE0 && b <= 0xEF ? 3
                            : b >= 0xF0 && b <= 0xF4 ? 4
                                                     : 0;
            char32_t point = length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : length == 4 ? b & 0x07 : b;
            size_t got = 1;
            for (; length > 1 && got < length && n + got < bytes.size() && (bytes[n + got] & 0xC0) == 0x80; ++got) {
                point = point << 6 | (bytes[n + got] & 0x3F);
            }
            bool whole = length != 0 && got == length;
            bool valid = whole && !(length == 3 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) &&
                         !(length == 4 && (point < 0x10000 || point > 0x10FFFF));
            if (valid) {
                points.push_back({point, false});
                n += length;
                continue;
            }
            // Cut short by the end: left out where the bytes so far may
            // still become a valid character, else a bad byte like any other.
            if (cut && length > 1 && !whole && n + got == bytes.size()) {
                size_t missing = length - got;
                char32_t low = point << 6 * missing;
                char32_t high = low | ((char32_t{1} << 6 * missing) - 1);
                bool mayBecome = length == 2 ||
                                 (length == 3 && high >= 0x800 && !(low >= 0xD800 && high <= 0xDFFF)) ||
                                 (length == 4 && high >= 0x10000 && low <= 0x10FFFF);
                if (mayBecome) {
                    break;
                }
            }
            points.push_back({0xFFFD, false});
            ++n;
        } else {
            bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            if (b < 0x80) {
                points.push_back({b, false});
                ++n;
            } else if (b >= 0xA1 && b <= 0xDF) {
                points.push_back({0xFF61 + (b - 0xA1), false});
                ++n;
            } else if (lead && !more(2)) {
                if (cut) {
                    break;
                }
                points.push_back({0xFFFD, false});
                ++n;
            } else if (unsigned trail = lead ? bytes[n + 1] : 0;
                       lead && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))) {
                char32_t point = 0;
                auto first = static_cast<unsigned char>(b);
                if (!Cp932Pair(first, static_cast<unsigned char>(trail), &point) || point == 0) {
                    point = 0xFFFD;
                }
                points.push_back({point, b != 0x81});
                n += 2;
            } else {
                points.push_back({0xFFFD, false});
                ++n;
            }
        }
    }
    return points;
}

// The memo MemoText should give for the same bytes.
inline std::wstring ReferenceMemoText(const std::string& bytes, bool cut, MemoEncoding encoding)
{
    auto control = [](char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); };
    auto blank = [](char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; };
    auto separator = [](char32_t c) {
        return c == ',' || c == ';' || c == ':' || c == 0x3001 || c == 0xFF0C || c == 0xFF1A || c == 0xFF1B;
    };
    std::vector<ReferencePoint> points = ReferencePoints(bytes, cut, encoding);
    // Controls and blanks first, one separator, then blanks again.
    size_t start = 0;
    bool separated = false;
    for (; start < points.size(); ++start) {
        char32_t c = points[start].point;
        if (points[start].plainPair) {
            break;
        }
        if (c == '\t' || control(c) || blank(c)) {
            continue;
        }
        if (separated || !separator(c)) {
            break;
        }
        separated = true;
    }
    std::u32string kept;
    size_t units = 0;
    for (size_t n = start; n < points.size(); ++n) {
        char32_t c = points[n].point == '\t' ? U' ' : points[n].point;
        if (control(c)) {
            continue;
        }
        size_t size = c >= 0x10000 ? 2 : 1;
        if (units + size > memoUnits) {
            break;
        }
        units += size;
        kept += c;
    }
    while (!kept.empty() && blank(kept.back())) {
        kept.pop_back();
    }
    std::wstring text;
    for (char32_t c : kept) {
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            text += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            text += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            text += static_cast<wchar_t>(c);
        }
    }
    return text;
}
