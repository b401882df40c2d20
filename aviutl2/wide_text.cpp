/*
 * Builds wide texts from UTF-8, whole numbers and frame rates; the rates are worked out in
 * integers alone, so no floating-point rounding touches them.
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
            // Just one byte is passed over, so reading resumes at the next valid one: E3 81 41
            // gives two U+FFFD and then A.
            ++p;
            if (valid != nullptr) {
                *valid = false;
            }
        }
    }
    return out;
}

std::wstring WideNumber(int64_t number)
{
    // Negated as unsigned, since the lowest int64_t has no positive counterpart.
    uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    std::wstring digits;
    do {
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    return number < 0 ? L"-" + digits : digits;
}

std::wstring FpsText(int rate, int scale)
{
    if (rate <= 0 || scale <= 0) {
        return L"? fps";
    }
    std::wstring text;
    if (rate % scale == 0) {
        text = WideNumber(rate / scale) + L" fps";
    } else {
        int64_t thousandths = FpsThousandths(rate, scale);
        std::wstring fraction = WideNumber(thousandths % 1000);
        // Keeps leading zeros: 24001/1000 leaves 1, shown as 24.001.
        fraction.insert(0, 3 - fraction.size(), L'0');
        text = WideNumber(thousandths / 1000) + L"." + fraction + L" fps";
    }
    return text;
}

int64_t FpsThousandths(int rate, int scale)
{
    // Adding half the divisor rounds to nearest: 30000/1001 gives 60001001 / 2002, which is 29970.
    return (int64_t{rate} * 1000 * 2 + scale) / (int64_t{scale} * 2);
}
