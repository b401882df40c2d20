// The reading rule written a second, plainer way, to check the scanner against:
// whole-input string work instead of a byte-at-a-time state machine.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "read_cases.h"

// A list that starts with a UTF-16 mark, as the bytes its code units count
// as: a unit below 0x80 as that byte, any other as a byte of text.
inline std::string FromUtf16(const std::string& bytes, bool littleEndian)
{
    std::string narrow;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        unsigned char first = static_cast<unsigned char>(bytes[i]);
        unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
        unsigned unit = littleEndian ? first | second << 8 : first << 8 | second;
        narrow += unit < 0x80 ? static_cast<char>(unit) : '\x80';
    }
    return narrow;
}

// The list as the bytes its lines are read from: UTF-16 units as above, a
// UTF-8 mark dropped.
inline std::string ReferenceDecode(std::string bytes)
{
    if (bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0) {
        return FromUtf16(bytes, bytes[0] == '\xFF');
    }
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        bytes.erase(0, 3);
    }
    return bytes;
}

// True when a Ctrl-Z ends the list within these bytes.
inline bool ReferenceEndsAtCtrlZ(const std::string& bytes)
{
    return ReferenceDecode(bytes).find('\x1A') != std::string::npos;
}

// With cut, bytes are what was read before a read failed: unless a Ctrl-Z
// ended the list first, the last line was never ended and gives no entry.
inline Entries ReferenceRead(const std::string& list, bool cut = false)
{
    std::string bytes = ReferenceDecode(list);
    size_t ctrlZ = bytes.find('\x1A');
    cut = cut && ctrlZ == std::string::npos;
    bytes = bytes.substr(0, ctrlZ);
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            lines.back() += c;
        }
    }
    if (cut) {
        lines.pop_back();
    }
    Entries entries;
    for (const std::string& line : lines) {
        size_t start = line.find_first_not_of(" \t\v\f");
        if (start == std::string::npos) {
            continue;
        }
        bool negative = line[start] == '-';
        if (line[start] == '-' || line[start] == '+') {
            ++start;
        }
        size_t end = start;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9') {
            ++end;
        }
        std::string digits = line.substr(start, end - start);
        if (digits.empty()) {
            continue;
        }
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        if (digits.size() > 10) {
            continue;
        }
        long long value = std::stoll(digits) * (negative ? -1 : 1);
        if (value >= INT32_MIN && value <= INT32_MAX) {
            entries.push_back(static_cast<int32_t>(value));
        }
    }
    return entries;
}
