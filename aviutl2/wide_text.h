// Texts for the host, which takes wchar_t (UTF-16 on Windows).
#pragma once

#include <cstdint>
#include <string>

// UTF-8 to wide text; each invalid byte becomes U+FFFD, so a path the host
// gave in bad UTF-8 still shows as much of itself as can be read.
std::wstring WideFromUtf8(const char* text);

// A whole number in decimal.
std::wstring WideNumber(int64_t number);
