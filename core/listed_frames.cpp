#include "listed_frames.h"

#include <algorithm>
#include <utility>

#include "timeline_rules.h"

ShownFrames ShownByObject(int64_t start, int64_t end, int64_t shift, int64_t videoFrames)
{
    int64_t low;
    int64_t high;
    int64_t offset;
    if (!LandingRange(start, end, shift, videoFrames, &low, &high, &offset)) {
        return {0, -1, offset};
    }
    return {low, high, offset};
}

ShownFrames ShownWithin(ShownFrames shown, int64_t first, int64_t last)
{
    shown.low = std::max(shown.low, first - shown.offset);
    shown.high = std::min(shown.high, last - shown.offset);
    return shown;
}

int64_t ListedFrames::EntriesIn(size_t object) const
{
    const ShownFrames& shown = objects[object];
    if (shown.high < shown.low) {
        return 0;
    }
    int64_t in = 0;
    for (size_t k = StretchOf(shown.low); k + 1 < starts.size() && starts[k] <= shown.high; ++k) {
        in += entriesIn[k];
    }
    return in;
}

namespace {

// The stretch that starts at frame, one of starts.
size_t StretchStarting(const std::vector<int64_t>& starts, int64_t frame)
{
    return static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), frame) - starts.begin());
}

}  // namespace

void PrepareListedFrames(const std::vector<ShownFrames>& objects, ListedFrames* listed)
{
    *listed = ListedFrames{};
    listed->objects = objects;
    std::vector<int64_t>& starts = listed->starts;
    for (const ShownFrames& shown : objects) {
        if (shown.low <= shown.high) {
            starts.push_back(shown.low);
            starts.push_back(shown.high + 1);
        }
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    if (starts.empty()) {
        return;
    }
    // How many objects show each stretch: +1 where one's frames begin, -1
    // past their end.
    std::vector<int64_t> over(starts.size(), 0);
    for (const ShownFrames& shown : objects) {
        if (shown.low <= shown.high) {
            ++over[StretchStarting(starts, shown.low)];
            --over[StretchStarting(starts, shown.high + 1)];
        }
    }
    size_t stretches = starts.size() - 1;
    listed->bitAt.assign(stretches, -1);
    listed->entriesIn.assign(stretches, 0);
    int64_t objectsOver = 0;
    int64_t bitsUsed = 0;
    for (size_t k = 0; k < stretches; ++k) {
        objectsOver += over[k];
        if (objectsOver > 0) {
            listed->bitAt[k] = bitsUsed;
            bitsUsed += starts[k + 1] - starts[k];
        }
    }
    listed->bits.assign(static_cast<size_t>((bitsUsed + 63) / 64), 0);
    // Each block's stretch, in one walk along both.
    auto blocks = static_cast<size_t>((starts.back() - 1 - starts.front()) / 64 + 1);
    listed->stretchOfBlock.resize(blocks);
    size_t k = 0;
    for (size_t block = 0; block < blocks; ++block) {
        int64_t frame = starts.front() + static_cast<int64_t>(block) * 64;
        while (starts[k + 1] <= frame) {
            ++k;
        }
        listed->stretchOfBlock[block] = static_cast<uint32_t>(k);
    }
}
