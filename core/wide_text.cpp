/*
 * Builds wide strings from UTF-8 text, decoded one code point at a time, and from integers, whose
 * digits WideDigits writes backwards into a Digits that WideNumber turns into a string.
 */
#include "wide_text.h"

#include <cstring>

std::wstring WideFromUtf8(const char* text, bool* valid)
{
    if (valid != nullptr) {
        *valid = true;
    }
    std::wstring out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + std::strlen(text);
    while (p != end) {
        char32_t point;
        int taken = DecodeUtf8(p, end, &point);
        if (taken > 0) {
            AppendPoint(out, point);
            p += taken;
        } else {
            AppendPoint(out, 0xFFFD);
            // Only one byte is passed over, so decoding resumes at the very next one.
            ++p;
            if (valid != nullptr) {
                *valid = false;
            }
        }
    }
    return out;
}

Digits WideDigits(int64_t number)
{
    // Negated as unsigned, since the lowest int64_t has no positive counterpart in its own type.
    uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    // Written in place from the last digit, the room neither cleared nor
    // moved: a log line of many objects asks for several a line.
    size_t size = number < 0 ? 2 : 1;
    // Counts the digits after the first: -120 starts at 2 and ends at 4.
    for (uint64_t rest = magnitude / 10; rest != 0; rest /= 10) {
        ++size;
    }
    Digits digits;
    digits.size = size;
    wchar_t* at = digits.text + size;
    // The body runs once even for 0, which so gets its digit.
    do {
        *--at = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) {
        *--at = L'-';
    }
    return digits;
}

std::wstring WideNumber(int64_t number)
{
    return std::wstring(WideDigits(number));
}
