/*
 * Sizes a run's bitmap to span the timeline frames from the lowest shown to the highest.
 */
#include "mark_run.h"

#include <algorithm>

void MarkRun::Cover(const std::vector<ShownFrames>& shown)
{
    int64_t low = INT64_MAX;
    int64_t high = INT64_MIN;
    for (const ShownFrames& each : shown) {
        if (each.low <= each.high) {
            low = std::min(low, each.low + each.offset);
            high = std::max(high, each.high + each.offset);
        }
    }
    counted.clear();
    before.clear();
    // Where no object shows a frame, this empty range stays and MarkedBefore passes every frame
    // over.
    first = 0;
    last = -1;
    if (low <= high) {
        first = low;
        last = high;
        counted.assign(static_cast<size_t>((high - low) / 64 + 1), 0);
    }
}
