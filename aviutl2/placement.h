// Where a video object's frames fall on the timeline, from the object's items
// as the host writes them (UTF-8 text).
//
// Entry n of a list (frame n of the video) lands on timeline frame
// start + n - shift, where shift is round(a * fps), a the start of the
// object's 再生位置 in seconds and fps the scene's rate / scale. That holds
// only while the object plays the video at its own speed, so a placement is
// made only when 再生速度 is exactly 100 and 再生位置 reads "a,b,再生範囲,0"
// (spaces around a field aside) with (b - a) * fps within one frame of the
// object's length. Anything else
// is refused with its reason: the plug-in never guesses where a frame went.
#pragma once

#include <cstdint>

enum class Skip : unsigned char {
    None,
    BadSceneRate,        // rate or scale not above 0
    BadObjectSpan,       // end before start
    SpeedUnreadable,     // 再生速度 missing or not a number
    OtherSpeed,          // 再生速度 other than 100
    PositionUnreadable,  // 再生位置 missing, or not "a,b,movement,flag" with numbers
    StaticPosition,      // 再生位置 one number: it does not move
    OtherMovement,       // a movement other than 再生範囲, or a flag other than 0
    SpanMismatch,        // (b - a) * fps not within one frame of the length
};

struct Placement {
    Skip skip;
    int64_t shift;  // when skip is None: timeline frame = start + n - shift
};

Placement PlaceVideo(const char* position, const char* speed, int rate, int scale, int start,
                     int end);

// Reads [begin, end) as a plain decimal: an optional sign, digits, and an
// optional point with more digits; at least one digit, at most 18, and
// nothing else. The host writes its numbers this way whatever the locale.
bool ParseDecimal(const char* begin, const char* end, double* value);
