// Texts for the host, which takes wchar_t (UTF-16 on Windows).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The bytes of the UTF-8 sequence a lead byte starts, 1 to 4; 0 for a byte
// that starts none.
inline int Utf8Length(unsigned char lead);

// The code point of the UTF-8 sequence at p, before end, in *point; returns
// the bytes it takes, or 0 where p holds no whole, valid sequence (a byte
// that starts none, a sequence cut short, an overlong form, a surrogate, a
// point past U+10FFFF).
inline int DecodeUtf8(const unsigned char* p, const unsigned char* end, char32_t* point);

// Appends a code point as wchar_t: a surrogate pair past U+FFFF where
// wchar_t is UTF-16.
inline void AppendPoint(std::wstring& out, char32_t point);

// UTF-8 to wide text; each invalid byte becomes U+FFFD, so a path the host
// gave in bad UTF-8 still shows as much of itself as can be read. *valid, when
// given, says whether every byte was valid.
std::wstring WideFromUtf8(const char* text, bool* valid = nullptr);

// A whole number in decimal, made without allocating.
struct Digits {
    wchar_t text[24];
    size_t size;
    operator std::wstring_view() const { return {text, size}; }
};
Digits WideDigits(int64_t number);

// The same as a string.
std::wstring WideNumber(int64_t number);

// Inline, for the memo loops that call them a character at a time.
inline int Utf8Length(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4                                   ? 4
                                                                                          : 0;
}

inline int DecodeUtf8(const unsigned char* p, const unsigned char* end, char32_t* point)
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

inline void AppendPoint(std::wstring& out, char32_t point)
{
    if (sizeof(wchar_t) == 2 && point >= 0x10000) {
        point -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (point >> 10));
        out += static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
    } else {
        out += static_cast<wchar_t>(point);
    }
}
