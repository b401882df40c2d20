#include "wide_text.h"

namespace {

void Append(std::wstring& out, char32_t point)
{
    if (sizeof(wchar_t) == 2 && point >= 0x10000) {
        point -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (point >> 10));
        out += static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
    } else {
        out += static_cast<wchar_t>(point);
    }
}

}  // namespace

std::wstring WideFromUtf8(const char* text, bool* valid)
{
    if (valid != nullptr) {
        *valid = true;
    }
    std::wstring out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        unsigned char lead = *p;
        int more = lead < 0x80 ? 0 : lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                                 : lead >= 0xF0 && lead <= 0xF4                                   ? 3
                                                                                                  : -1;
        char32_t point = more == 0 ? lead : more == 1 ? lead & 0x1F : more == 2 ? lead & 0x0F : lead & 0x07;
        int taken = 1;
        for (; more > 0 && taken <= more; ++taken) {
            if ((p[taken] & 0xC0) != 0x80) {
                break;
            }
            point = point << 6 | (p[taken] & 0x3F);
        }
        // Overlong forms, surrogates and points past U+10FFFF are as invalid
        // as a cut sequence.
        bool whole = more >= 0 && taken == more + 1 &&
                     !(more == 2 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) &&
                     !(more == 3 && (point < 0x10000 || point > 0x10FFFF));
        if (whole) {
            Append(out, point);
            p += taken;
        } else {
            Append(out, 0xFFFD);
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
