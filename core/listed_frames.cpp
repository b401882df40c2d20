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
    // An object's frames are whole stretches, each shown.
    size_t to = StretchOf(static_cast<uint64_t>(shown.high - first));
    int64_t in = 0;
    for (size_t k = StretchOf(static_cast<uint64_t>(shown.low - first)); k <= to; ++k) {
        in += entriesIn[k];
    }
    return in;
}

void PrepareListedFrames(const std::vector<ShownFrames>& objects, ListedFrames* listed)
{
    *listed = ListedFrames{};
    listed->objects = objects;
    std::vector<int64_t> starts;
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
    auto stretchStarting = [&](int64_t frame) {
        return static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), frame) - starts.begin());
    };
    std::vector<int64_t> over(starts.size(), 0);
    for (const ShownFrames& shown : objects) {
        if (shown.low <= shown.high) {
            ++over[stretchStarting(shown.low)];
            --over[stretchStarting(shown.high + 1)];
        }
    }
    size_t stretches = starts.size() - 1;
    listed->entriesIn.assign(stretches, -1);
    int64_t objectsOver = 0;
    for (size_t k = 0; k < stretches; ++k) {
        objectsOver += over[k];
        if (objectsOver > 0) {
            listed->entriesIn[k] = 0;
        }
    }
    listed->first = starts.front();
    listed->last = starts.back() - 1;
    listed->blocks.assign(static_cast<size_t>(listed->Bits() + 63) / 64, ListedFrames::Block{0, 1, 0, 0});
    // Each block's first stretch and the stretches that start in it, in one
    // walk along both.
    size_t k = 0;
    for (size_t block = 0; block < listed->blocks.size(); ++block) {
        int64_t from = listed->first + static_cast<int64_t>(block) * 64;
        while (starts[k + 1] <= from) {
            ++k;
        }
        ListedFrames::Block& each = listed->blocks[block];
        each.stretch = static_cast<uint32_t>(k);
        // The end of the last stretch too, so that the frames after it in
        // its block are never taken for its own.
        for (size_t next = k + 1; next < starts.size() && starts[next] < from + 64; ++next) {
            each.starts |= uint64_t{1} << (starts[next] - from);
        }
    }
}
