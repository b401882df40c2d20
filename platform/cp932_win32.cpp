/*
 * Converts the pair with the system's own table, accepting only a result of exactly one UTF-16
 * unit.
 */
#include "cp932.h"

#include <windows.h>

bool Cp932Pair(unsigned char lead, unsigned char trail, char32_t* point)
{
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    wchar_t wide[2];
    if (::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes, 2, wide, 2) != 1) {
        return false;
    }
    *point = wide[0];
    return true;
}
