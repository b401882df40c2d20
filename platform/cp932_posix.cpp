/*
 * Converts one double-byte character through an iconv descriptor kept between calls.
 */
#include "cp932.h"

#include <iconv.h>

#include <cstdint>

bool Cp932Pair(unsigned char lead, unsigned char trail, char32_t* point)
{
    // Opened once; code page 932 keeps no state between characters.
    static iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char out[8];
    char* inAt = in;
    char* outAt = reinterpret_cast<char*>(out);
    size_t inLeft = sizeof in;
    size_t outLeft = sizeof out;
    // Both bytes must be used up and exactly 4 of the 8 output bytes filled: a pair read as two
    // characters leaves outLeft at 0 and is refused.
    if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        outLeft != sizeof out - 4) {
        // Puts the descriptor back in its initial state, since the next call reuses it.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        return false;
    }
    *point = static_cast<char32_t>(out[0] | uint32_t{out[1]} << 8 | uint32_t{out[2]} << 16 | uint32_t{out[3]} << 24);
    return true;
}
