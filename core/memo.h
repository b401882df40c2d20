// The memo a list line gives the mark it sets: the text after the frame
// number, the new mark's memo in AviUtl2, the mark list's memo column in
// AviUtl.
//
// Control characters (U+0000-U+001F, U+007F-U+009F) are dropped first, but
// a tab becomes a space. After the number's digits, blanks (space, tab,
// U+3000) are skipped, then at most one separator among , ; : 、 ， ： ；,
// then blanks again; the rest of the line is the memo, without blanks at its
// end. So "120 シーン A" gives "シーン A", "30,本編" gives "本編", "50abc"
// gives "abc" and "60" none. A memo holds at most 255 UTF-16 code units, cut
// before the first character that would not fit whole.
//
// The memo is read in the list's own encoding: UTF-16 by its byte-order
// mark, UTF-8 by its; a list without one is UTF-8 when every memo in it is
// valid UTF-8, and Shift_JIS (code page 932) otherwise. What is not text in
// that encoding, a lone surrogate too, shows as U+FFFD.
#pragma once

#include <cstddef>
#include <string>

enum class MemoEncoding : unsigned char { Utf8, ShiftJis, Utf16 };

constexpr size_t memoUnits = 255;  // UTF-16 code units

// Whether the bytes kept of a memo (FrameListMemo) are valid UTF-8. With cut,
// a character cut short at their end by the reader's capacity counts as
// valid.
bool MemoIsUtf8(const unsigned char* bytes, size_t size, bool cut);

// Whether MemoTextInto of the same bytes would give a memo that is not
// empty; allocates nothing.
bool MemoHasText(const unsigned char* bytes, size_t size, bool cut, MemoEncoding encoding);

// The memo of the bytes kept after a number (FrameListMemo: UTF-16 code units
// low byte first) in that encoding, into *text, whose room is used again.
// Allocates, and so may throw.
void MemoTextInto(const unsigned char* bytes, size_t size, bool cut, MemoEncoding encoding, std::wstring* text);

// Text of code page 932 as wide text, such as a path AviUtl gives, each
// byte that is not a character of it U+FFFD. Allocates.
std::wstring WideFromShiftJis(const char* text);
