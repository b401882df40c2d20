// Shift_JIS as Windows reads it (code page 932), for the double-byte
// characters, which need the system's table.
#pragma once

// The character of a lead byte (0x81-0x9F, 0xE0-0xFC) and a trail byte
// (0x40-0x7E, 0x80-0xFC); false where code page 932 has none.
bool Cp932Pair(unsigned char lead, unsigned char trail, char32_t* point);
