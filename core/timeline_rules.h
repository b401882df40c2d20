// What both editors' commands decide alike about a video on a timeline: two
// frame rates being the same, a time control's reach, and where a listed
// frame of the video lands. Editor-neutral: the editors' bindings turn their
// own records into these numbers.
#pragma once

#include <cstdint>

struct FrameRate {
    int rate;  // frames per second: rate / scale
    int scale;
};

// True when the two rates are equal as fractions: a.rate * b.scale ==
// b.rate * a.scale. Exact for every int input, since each product is below
// 2^62.
constexpr bool SameRate(FrameRate a, FrameRate b)
{
    return int64_t{a.rate} * b.scale == int64_t{b.rate} * a.scale;
}

// A time control whose range (how many layers below it it reaches) is range
// takes in a layer layersBelow under it: range 0 reaches every layer below.
// layersBelow is at least 1.
constexpr bool RangeReaches(uint64_t range, int layersBelow)
{
    return range == 0 || range >= static_cast<uint64_t>(layersBelow);
}

// Where the video's frames show on the timeline, for an object over the
// timeline frames [start, end] that shows the video's frame shift on its
// first frame and plays on one video frame per timeline frame: the entries
// that land inside [start, end] and among the video's frames [0,
// videoFrames) are [*low, *high], each on entry + *offset (start - shift).
// False where none lands, *high < *low. The sums are exact for every shift
// within +-2^62.
constexpr bool LandingRange(int64_t start, int64_t end, int64_t shift, int64_t videoFrames, int64_t* low,
                            int64_t* high, int64_t* offset)
{
    int64_t to = shift + (end - start);
    *low = shift > 0 ? shift : 0;
    *high = to < videoFrames - 1 ? to : videoFrames - 1;
    *offset = start - shift;
    return *low <= *high;
}

