// A frame status unlike every other frame's, in each field and in the
// reserved words, so that a status stored on the wrong frame, or a field not
// passed back as read, shows in a comparison.
#pragma once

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
