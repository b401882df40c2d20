#include "wide_text.h"

#include <cstring>

int Utf8Length(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4                                   ? 4
                                                                                          : 0;
}

int DecodeUtf8(const unsigned char* p, const unsigned char* end, char32_t* point)
{
    if (p == end) {
        return 0;
    }
    unsigned char lead = *p;
    int more = Utf8Length(lead) - 1;
    if (more < 0 || end - p <= more) {
        return 0;
    }
    char32_t value = more == 0 ? lead : more == 1 ? lead & 0x1F : more == 2 ? lead & 0x0F : lead & 0x07;
    for (int n = 1; n <= more; ++n) {
        if ((p[n] & 0xC0) != 0x80) {
            return 0;
        }
        value = value << 6 | (p[n] & 0x3F);
    }
    // Overlong forms, surrogates and points past U+10FFFF are as invalid as
    // a cut sequence.
    if ((more == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
        (more == 3 && (value < 0x10000 || value > 0x10FFFF))) {
        return 0;
    }
    *point = value;
    return more + 1;
}

void AppendPoint(std::wstring& out, char32_t point)
{
    if (sizeof(wchar_t) == 2 && point >= 0x10000) {
        point -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (point >> 10));
        out += static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
    } else {
        out += static_cast<wchar_t>(point);
    }
}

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

std::wstring WideNumber(int64_t number)
{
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
        fraction.insert(0, 3 - fraction.size(), L'0');
        text = WideNumber(thousandths / 1000) + L"." + fraction + L" fps";
    }
    return text;
}

int64_t FpsThousandths(int rate, int scale)
{
    return (int64_t{rate} * 1000 * 2 + scale) / (int64_t{scale} * 2);
}
