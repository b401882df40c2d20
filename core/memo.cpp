#include "memo.h"

#include <cstdint>
#include <cstring>

#include "cp932.h"
#include "wide_text.h"

namespace {

constexpr char32_t replacement = 0xFFFD;

bool IsShiftJisLead(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsShiftJisTrail(unsigned char byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// What PairEntry gives for two bytes, where it is no character of U+00A0 to
// U+FFFF: not asked yet, no pair (the first is no lead or the second no
// trail), or a pair whose character is another (a control character, past
// U+FFFF), which the system is asked for again.
constexpr char16_t notAsked = 0;
constexpr char16_t notPair = 1;
constexpr char16_t otherPair = 2;

// What the system makes of two bytes, as PairEntry gives it.
[[gnu::noinline]] char16_t AskPair(unsigned char first, unsigned char second)
{
    char32_t point;
    return !IsShiftJisLead(first) || !IsShiftJisTrail(second)     ? notPair
           : !Cp932Pair(first, second, &point) || point == 0      ? char16_t{0xFFFD}
           : point >= 0xA0 && point <= 0xFFFF                     ? static_cast<char16_t>(point)
                                                                  : otherPair;
}

// Two bytes as code page 932 reads them, kept for each two once the system
// has been asked: a list's memos ask for the same few thousand pairs again
// and again, and one look then tells both whether they are a pair and its
// character. U+FFFD for a pair the code page has no character for.
inline char16_t PairEntry(unsigned char first, unsigned char second)
{
    static char16_t known[256 * 256];
    char16_t& entry = known[first << 8 | second];
    if (entry == notAsked) {
        entry = AskPair(first, second);
    }
    return entry;
}

// The character of a lead byte and a trail byte, or U+FFFD where code page
// 932 has none.
char32_t ShiftJisPair(unsigned char lead, unsigned char trail)
{
    char16_t entry = PairEntry(lead, trail);
    char32_t point = entry;
    if (entry == otherPair) {
        Cp932Pair(lead, trail, &point);
    }
    return point;
}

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

// The code point at p, before end, in *point; returns the bytes it takes,
// or 0 at a character the capacity cut at the end, which is left out.
// Anything else that is not text is U+FFFD.
[[gnu::always_inline]] inline size_t DecodePoint(const unsigned char* p, const unsigned char* end, bool cut,
                                                MemoEncoding encoding, char32_t* point)
{
    *point = replacement;
    size_t taken = 1;
    if (encoding == MemoEncoding::Utf16) {
        if (end - p < 2) {
            return 0;  // half a unit: none is kept so
        }
        char32_t unit = p[0] | char32_t{p[1]} << 8;
        taken = 2;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (end - p < 4) {
                if (cut) {
                    return 0;
                }
            } else if (char32_t low = p[2] | char32_t{p[3]} << 8; low >= 0xDC00 && low <= 0xDFFF) {
                *point = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                taken = 4;
            }
        } else if (unit < 0xDC00 || unit > 0xDFFF) {
            *point = unit;
        }
    } else if (encoding == MemoEncoding::Utf8) {
        int length = DecodeUtf8(p, end, point);
        if (length > 0) {
            taken = static_cast<size_t>(length);
        } else {
            *point = replacement;
            if (cut && CutShortUtf8(p, end)) {
                return 0;  // the start of a character the capacity cut
            }
        }
    } else {
        unsigned char lead = *p;
        bool leadByte = IsShiftJisLead(lead);
        if (lead < 0x80) {
            *point = lead;
        } else if (lead >= 0xA1 && lead <= 0xDF) {
            *point = 0xFF61 + (lead - 0xA1);  // half-width katakana
        } else if (leadByte && end - p < 2) {
            if (cut) {
                return 0;
            }
        } else if (leadByte) {
            if (IsShiftJisTrail(p[1])) {
                taken = 2;
                *point = ShiftJisPair(lead, p[1]);
            }
        }
    }
    return taken;
}

size_t Units(char32_t c)
{
    return c >= 0x10000 ? 2 : 1;
}

constexpr uint64_t highBits = 0x8080808080808080;

// Whether p starts a three-byte UTF-8 character of lead E1-EC, EE or EF,
// which every pair of continuation bytes makes valid: the kana and kanji of
// Japanese text, passed without a decode.
inline bool SafeThreeByteAt(const unsigned char* p, const unsigned char* end)
{
    return *p >= 0xE1 && *p <= 0xEF && *p != 0xED && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
           (p[2] & 0xC0) == 0x80;
}

// Whether the first six of eight bytes (first in the lowest) are two
// three-byte UTF-8 characters of leads E1-EC, EE or EF, which every pair of
// continuation bytes makes valid: the kana and kanji of Japanese text.
inline bool TwoSafeThreeByte(uint64_t word)
{
    if ((word & 0x0000C0C0F0C0C0F0) != 0x00008080E08080E0) {
        return false;
    }
    // Of the leads E0-EF, E0 and ED have continuations that are not valid.
    constexpr unsigned safeLeads = 0xFFFF & ~(1u << 0x0) & ~(1u << 0xD);
    return ((safeLeads >> (word & 0x0F)) & (safeLeads >> ((word >> 24) & 0x0F)) & 1) != 0;
}

// The character of the three bytes at the bottom of the word.
inline char32_t ThreeByteAt(uint64_t word)
{
    return static_cast<char32_t>((word & 0x0F) << 12 | (word >> 2 & 0xFC0) | (word >> 16 & 0x3F));
}

}  // namespace

bool MemoIsUtf8(const unsigned char* bytes, size_t size, bool cut)
{
    const unsigned char* p = bytes;
    const unsigned char* end = bytes + size;
    while (p != end) {
        if (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if ((word & highBits) == 0) {
                p += 8;
                continue;
            }
            if (TwoSafeThreeByte(word)) {
                p += 6;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        if (SafeThreeByteAt(p, end)) {
            p += 3;
            continue;
        }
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

namespace {

// Where the memo's first character starts, past the control characters and
// blanks after the number, one separator and the blanks after it; end where
// the memo is empty. Control characters are dropped before blanks are looked
// at, so that none stands between the number and the memo; a tab is a blank.
template <MemoEncoding encoding>
const unsigned char* MemoStart(const unsigned char* p, const unsigned char* end, bool cut)
{
    bool separator = false;
    char32_t c;
    while (p != end) {
        // Of the double-byte characters only some with lead 0x81 are blanks
        // or separators (U+3000, 、，：；): any other pair is text, whatever
        // the system's table makes of it.
        if (encoding == MemoEncoding::ShiftJis && end - p >= 2 && *p != 0x81 && IsShiftJisLead(*p) &&
            IsShiftJisTrail(p[1])) {
            return p;
        }
        size_t taken = DecodePoint(p, end, cut, encoding, &c);
        if (taken == 0) {
            return end;
        }
        if (c != '\t' && !IsControl(c) && !IsBlank(c)) {
            if (separator || !IsSeparator(c)) {
                return p;
            }
            separator = true;
        }
        p += taken;
    }
    return end;
}

}  // namespace

bool MemoHasText(const unsigned char* bytes, size_t size, bool cut, MemoEncoding encoding)
{
    const unsigned char* end = bytes + size;
    switch (encoding) {
    case MemoEncoding::Utf8:
        return MemoStart<MemoEncoding::Utf8>(bytes, end, cut) != end;
    case MemoEncoding::ShiftJis:
        return MemoStart<MemoEncoding::ShiftJis>(bytes, end, cut) != end;
    case MemoEncoding::Utf16:
        return MemoStart<MemoEncoding::Utf16>(bytes, end, cut) != end;
    }
    return false;
}

namespace {

// Takes the character at p into *c where it is one of those Japanese text is
// mostly made of, which is never a control character, a tab or past U+FFFF,
// and a blank only as U+3000. False, with p left as it is, for any other.
template <MemoEncoding encoding>
[[gnu::always_inline]] inline bool TakeDirect(const unsigned char*& p, const unsigned char* end, char32_t* c)
{
    unsigned char lead = *p;
    if (encoding != MemoEncoding::Utf16 && lead > ' ' && lead < 0x7F) {
        *c = lead;
        ++p;
        return true;
    }
    if constexpr (encoding == MemoEncoding::Utf8) {
        if (SafeThreeByteAt(p, end)) {
            *c = char32_t{lead & 0x0Fu} << 12 | char32_t{p[1] & 0x3Fu} << 6 | (p[2] & 0x3Fu);
            p += 3;
            return true;
        }
    } else if constexpr (encoding == MemoEncoding::ShiftJis) {
        if (lead >= 0xA1 && lead <= 0xDF) {
            *c = 0xFF61 + (lead - 0xA1u);  // half-width katakana
            ++p;
            return true;
        }
        if (end - p >= 2) {
            // No pair, or a pair of another character: taken below.
            char32_t pair = PairEntry(lead, p[1]);
            if (pair >= 0xA0) {
                *c = pair;
                p += 2;
                return true;
            }
        }
    }
    return false;
}

// The memo from its first character, in one encoding, into a buffer of its
// own, so that the text is written once.
template <MemoEncoding encoding>
void TextFrom(const unsigned char* p, const unsigned char* end, bool cut, std::wstring* text)
{
    // At most memoUnits UTF-16 units, so at most as many wchar_t either way.
    wchar_t out[memoUnits];
    size_t length = 0;
    size_t units = 0;
    size_t untilBlanks = 0;  // up to the last character that is not a blank
    // A character TakeDirect takes, once it is known to fit.
    auto putDirect = [&](char32_t taken) {
        ++units;
        out[length++] = static_cast<wchar_t>(taken);
        if (taken != 0x3000) {
            untilBlanks = length;
        }
    };
    char32_t c;
    while (p != end) {
        if constexpr (encoding == MemoEncoding::Utf8) {
            uint64_t word;
            if (end - p >= 8 && units + 2 <= memoUnits &&
                (std::memcpy(&word, p, sizeof word), TwoSafeThreeByte(word))) {
                putDirect(ThreeByteAt(word));
                putDirect(ThreeByteAt(word >> 24));
                p += 6;
                continue;
            }
        }
        if (TakeDirect<encoding>(p, end, &c)) {
            if (units == memoUnits) {
                break;
            }
            putDirect(c);
            continue;
        }
        size_t taken = DecodePoint(p, end, cut, encoding, &c);
        if (taken == 0) {
            break;
        }
        p += taken;
        if (c == '\t') {
            c = ' ';
        } else if (IsControl(c)) {
            continue;
        }
        if (units + Units(c) > memoUnits) {
            break;
        }
        units += Units(c);
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            out[length++] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out[length++] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[length++] = static_cast<wchar_t>(c);
        }
        if (!IsBlank(c)) {
            untilBlanks = length;
        }
    }
    text->assign(out, untilBlanks);
}

}  // namespace

void MemoTextInto(const unsigned char* bytes, size_t size, bool cut, MemoEncoding encoding, std::wstring* text)
{
    const unsigned char* end = bytes + size;
    switch (encoding) {
    case MemoEncoding::Utf8:
        TextFrom<MemoEncoding::Utf8>(MemoStart<MemoEncoding::Utf8>(bytes, end, cut), end, cut, text);
        break;
    case MemoEncoding::ShiftJis:
        TextFrom<MemoEncoding::ShiftJis>(MemoStart<MemoEncoding::ShiftJis>(bytes, end, cut), end, cut, text);
        break;
    case MemoEncoding::Utf16:
        TextFrom<MemoEncoding::Utf16>(MemoStart<MemoEncoding::Utf16>(bytes, end, cut), end, cut, text);
        break;
    }
}

std::wstring WideFromShiftJis(const char* text)
{
    std::wstring wide;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + std::strlen(text);
    while (p != end) {
        char32_t point;
        p += DecodePoint(p, end, false, MemoEncoding::ShiftJis, &point);
        AppendPoint(wide, point);
    }
    return wide;
}
