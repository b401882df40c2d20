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

// What follows each entry's number on its line, as the reader keeps it: the
// line's code units after the digits, each byte of a byte list, each UTF-16
// unit as two bytes, low first; at most capacity bytes, cut saying some were
// left out. Worked out on the whole list, apart from the line rule above.
struct ReferenceMemo {
    std::string bytes;
    bool cut;
};

inline std::vector<ReferenceMemo> ReferenceMemos(const std::string& list, size_t capacity)
{
    bool utf16 = list.rfind("\xFF\xFE", 0) == 0 || list.rfind("\xFE\xFF", 0) == 0;
    std::vector<unsigned> units;
    if (utf16) {
        bool little = list[0] == '\xFF';
        for (size_t i = 2; i + 1 < list.size(); i += 2) {
            unsigned first = static_cast<unsigned char>(list[i]);
            unsigned second = static_cast<unsigned char>(list[i + 1]);
            units.push_back(little ? first | second << 8 : first << 8 | second);
        }
    } else {
        for (size_t i = list.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; i < list.size(); ++i) {
            units.push_back(static_cast<unsigned char>(list[i]));
        }
    }
    units.erase(std::find(units.begin(), units.end(), 0x1Au), units.end());
    std::vector<std::vector<unsigned>> lines(1);
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] == '\r' || units[i] == '\n') {
            lines.emplace_back();
            if (units[i] == '\r' && i + 1 < units.size() && units[i + 1] == '\n') {
                ++i;
            }
        } else {
            lines.back().push_back(units[i]);
        }
    }
    std::vector<ReferenceMemo> memos;
    for (const std::vector<unsigned>& line : lines) {
        size_t at = 0;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\v' || line[at] == '\f')) {
            ++at;
        }
        if (at < line.size() && (line[at] == '-' || line[at] == '+')) {
            ++at;
        }
        size_t digits = at;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
            ++digits;
        }
        if (digits == at) {
            continue;
        }
        size_t significant = at;
        while (significant + 1 < digits && line[significant] == '0') {
            ++significant;
        }
        if (digits - significant > 10) {
            continue;
        }
        long long value = 0;
        for (size_t i = significant; i < digits; ++i) {
            value = value * 10 + (line[i] - '0');
        }
        bool negative = at > 0 && line[at - 1] == '-';
        if ((negative ? -value : value) < INT32_MIN || (negative ? -value : value) > INT32_MAX) {
            continue;
        }
        ReferenceMemo memo{std::string(), false};
        for (size_t i = digits; i < line.size(); ++i) {
            std::string unit = utf16 ? std::string{static_cast<char>(line[i] & 0xFF), static_cast<char>(line[i] >> 8)}
                                     : std::string(1, static_cast<char>(line[i]));
            if (memo.bytes.size() + unit.size() > capacity) {
                memo.cut = true;
                break;
            }
            memo.bytes += unit;
        }
        memos.push_back(memo);
    }
    return memos;
}