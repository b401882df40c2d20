// A frame status unlike every other frame's, in each field and in the
// reserved words, so that a status stored on the wrong frame, or a field not
// passed back as read, shows in a comparison.
#pragma once

#include <cstring>

#include "host_abi.h"

inline FRAME_STATUS DistinctStatus(int n)
{
    FRAME_STATUS status = {};
    status.video = 1000 + n;
    status.audio = 2000 + n;
    status.inter = n % 3;
    status.index24fps = n;
    status.config = 7;
    status.vcm = n % 2;
    status.edit_flag = (n % 4 == 0 ? EDIT_FRAME_EDIT_FLAG_KEYFRAME : 0) |
                       (n % 5 == 0 ? EDIT_FRAME_EDIT_FLAG_NULLFRAME : 0);
    for (int k = 0; k < 9; ++k) {
        status.reserve[k] = n * 100 + k;
    }
    return status;
}

// The first of frames[0..count) that is not, byte for byte, DistinctStatus(n)
// with the mark bit set exactly where marked(n) holds; -1 when all are.
template <typename Marked>
int FirstFrameNotAsMarked(const FRAME_STATUS* frames, int count, Marked marked)
{
    for (int n = 0; n < count; ++n) {
        FRAME_STATUS expected = DistinctStatus(n);
        if (marked(n)) {
            expected.edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
        }
        if (std::memcmp(&expected, &frames[n], sizeof expected) != 0) {
            return n;
        }
    }
    return -1;
}
