#include "memo.h"

#include "cp932.h"
#include "wide_text.h"

namespace {

constexpr char32_t replacement = 0xFFFD;

bool IsBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000;
}

bool IsSeparator(char32_t c)
{
    return c == ',' || c == ';' || c == ':' || c == 0x3001 || c == 0xFF0C || c == 0xFF1A || c == 0xFF1B;
}

bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Whether p starts a UTF-8 sequence that end cuts short: a lead byte of a
// longer one and, up to end, what some valid character starts with (no
// overlong form, surrogate or point past U+10FFFF).
bool CutShortUtf8(const unsigned char* p, const unsigned char* end)
{
    int length = Utf8Length(*p);
    if (length < 2 || end - p >= length) {
        return false;
    }
    for (const unsigned char* q = p + 1; q != end; ++q) {
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (q == p + 1) {
            low = *p == 0xE0 ? 0xA0 : *p == 0xF0 ? 0x90 : 0x80;
            high = *p == 0xED ? 0x9F : *p == 0xF4 ? 0x8F : 0xBF;
        }
        if (*q < low || *q > high) {
            return false;
        }
    }
    return true;
}

// The code points of the bytes, in order. A character the capacity cut at
// the end is left out; anything else that is not text is U+FFFD.
std::u32string Decode(const unsigned char* bytes, size_t size, bool cut, MemoEncoding encoding)
{
    std::u32string points;
    const unsigned char* p = bytes;
    const unsigned char* end = bytes + size;
    while (p != end) {
        char32_t point = replacement;
        size_t taken = 1;
        if (encoding == MemoEncoding::Utf16) {
            if (end - p < 2) {
                break;  // half a unit: none is kept so
            }
            char32_t unit = p[0] | char32_t{p[1]} << 8;
            taken = 2;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (end - p < 4) {
                    if (cut) {
                        break;
                    }
                } else if (char32_t low = p[2] | char32_t{p[3]} << 8; low >= 0xDC00 && low <= 0xDFFF) {
                    point = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    taken = 4;
                }
            } else if (unit < 0xDC00 || unit > 0xDFFF) {
                point = unit;
            }
        } else if (encoding == MemoEncoding::Utf8) {
            int length = DecodeUtf8(p, end, &point);
            if (length > 0) {
                taken = static_cast<size_t>(length);
            } else {
                point = replacement;
                if (cut && CutShortUtf8(p, end)) {
                    break;  // the start of a character the capacity cut
                }
            }
        } else {
            unsigned char lead = *p;
            bool leadByte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
            if (lead < 0x80) {
                point = lead;
            } else if (lead >= 0xA1 && lead <= 0xDF) {
                point = 0xFF61 + (lead - 0xA1);  // half-width katakana
            } else if (leadByte && end - p < 2) {
                if (cut) {
                    break;
                }
            } else if (leadByte) {
                unsigned char trail = p[1];
                bool trailByte = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
                if (trailByte) {
                    taken = 2;
                    if (!Cp932Pair(lead, trail, &point)) {
                        point = replacement;
                    }
                }
            }
        }
        points += point;
        p += taken;
    }
    return points;
}

size_t Units(char32_t c)
{
    return c >= 0x10000 ? 2 : 1;
}

}  // namespace

bool MemoIsUtf8(const unsigned char* bytes, size_t size, bool cut)
{
    const unsigned char* p = bytes;
    const unsigned char* end = bytes + size;
    while (p != end) {
        char32_t point;
        int taken = DecodeUtf8(p, end, &point);
        if (taken > 0) {
            p += taken;
            continue;
        }
        // Valid only as the start of a sequence that the end cut short.
        return cut && CutShortUtf8(p, end);
    }
    return true;
}

std::wstring MemoText(const unsigned char* bytes, size_t size, bool cut, MemoEncoding encoding)
{
    // Control characters are dropped first, so that none stands between the
    // number and the memo's start or after its end; a tab is a blank.
    std::u32string points;
    for (char32_t c : Decode(bytes, size, cut, encoding)) {
        if (c == '\t') {
            points += ' ';
        } else if (!IsControl(c)) {
            points += c;
        }
    }
    size_t at = 0;
    while (at < points.size() && IsBlank(points[at])) {
        ++at;
    }
    if (at < points.size() && IsSeparator(points[at])) {
        ++at;
        while (at < points.size() && IsBlank(points[at])) {
            ++at;
        }
    }
    size_t end = at;
    for (size_t units = 0; end < points.size() && units + Units(points[end]) <= memoUnits; ++end) {
        units += Units(points[end]);
    }
    while (end > at && IsBlank(points[end - 1])) {
        --end;
    }
    std::wstring text;
    for (; at < end; ++at) {
        AppendPoint(text, points[at]);
    }
    return text;
}
