// Texts for the host, which takes wchar_t (UTF-16 on Windows).
#pragma once

#include <cstdint>
#include <string>

// The bytes of the UTF-8 sequence a lead byte starts, 1 to 4; 0 for a byte
// that starts none.
int Utf8Length(unsigned char lead);

// The code point of the UTF-8 sequence at p, before end, in *point; returns
// the bytes it takes, or 0 where p holds no whole, valid sequence (a byte
// that starts none, a sequence cut short, an overlong form, a surrogate, a
// point past U+10FFFF).
int DecodeUtf8(const unsigned char* p, const unsigned char* end, char32_t* point);

// Appends a code point as wchar_t: a surrogate pair past U+FFFF where
// wchar_t is UTF-16.
void AppendPoint(std::wstring& out, char32_t point);

// UTF-8 to wide text; each invalid byte becomes U+FFFD, so a path the host
// gave in bad UTF-8 still shows as much of itself as can be read. *valid, when
// given, says whether every byte was valid.
std::wstring WideFromUtf8(const char* text, bool* valid = nullptr);

// A whole number in decimal.
std::wstring WideNumber(int64_t number);

// A frame rate as the user reads it: "30 fps" for a whole number, else to
// three decimals, "29.970 fps" for 30000/1001; "? fps" for one that is not a
// rate.
std::wstring FpsText(int rate, int scale);

// The rate in thousandths of a frame per second, rounded, as FpsText shows
// it; two rates read alike when these are equal. Rate and scale above 0.
int64_t FpsThousandths(int rate, int scale);
