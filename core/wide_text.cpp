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
    uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    Digits digits{};
    wchar_t* end = digits.text + sizeof digits.text / sizeof digits.text[0];
    wchar_t* at = end;
    do {
        *--at = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) {
        *--at = L'-';
    }
    digits.size = static_cast<size_t>(end - at);
    std::char_traits<wchar_t>::move(digits.text, at, digits.size);
    return digits;
}

std::wstring WideNumber(int64_t number)
{
    return std::wstring(WideDigits(number));
}
