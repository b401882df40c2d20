// Texts for the host, which takes wchar_t (UTF-16 on Windows).
#pragma once

#include <cstdint>
#include <string>

// UTF-8 to wide text; each invalid byte becomes U+FFFD, so a path the host
// gave in bad UTF-8 still shows as much of itself as can be read.
std::wstring WideFromUtf8(const char* text);

// A whole number in decimal.
std::wstring WideNumber(int64_t number);

// A frame rate as the user reads it: "30 fps" for a whole number, else to
// three decimals, "29.970 fps" for 30000/1001; "? fps" for one that is not a
// rate. With withFraction, a rate that is not whole also gives its fraction,
// "29.970 fps (30000/1001)", to tell apart two that read the same.
std::wstring FpsText(int rate, int scale, bool withFraction = false);
