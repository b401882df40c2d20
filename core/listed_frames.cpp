#include "listed_frames.h"

#include <algorithm>
#include <utility>

#include "listed_frames_reading.h"
#include "timeline_rules.h"

ShownFrames ShownByObject(int64_t start, int64_t end, int64_t shift, int64_t videoFrames)
{
    int64_t low;
    uint64_t width;
    int64_t offset;
    if (!EntriesLanding(start, end, shift, videoFrames, &low, &width, &offset)) {
        return {0, -1, offset};
    }
    return {low, low + static_cast<int64_t>(width), offset};
}

ShownFrames ShownWithin(ShownFrames shown, int64_t first, int64_t last)
{
    shown.low = std::max(shown.low, first - shown.offset);
    shown.high = std::min(shown.high, last - shown.offset);
    return shown;
}

size_t ListedFrames::StretchAt(int64_t frame) const
{
    return static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), frame) - starts.begin());
}

int64_t ListedFrames::FramesShown() const
{
    int64_t shown = 0;
    for (size_t k = 0; k < bitAt.size(); ++k) {
        shown += bitAt[k] >= 0 ? starts[k + 1] - starts[k] : 0;
    }
    return shown;
}

int64_t ListedFrames::EntriesIn(const ShownFrames& shown) const
{
    if (shown.high < shown.low) {
        return 0;
    }
    int64_t in = 0;
    for (size_t k = StretchAt(shown.low); k + 1 < starts.size() && starts[k] <= shown.high; ++k) {
        in += entriesIn[k];
    }
    return in;
}

void PrepareListedFrames(const std::vector<ShownFrames>& objects, ListedFrames* listed)
{
    *listed = ListedFrames{};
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
            ++over[listed->StretchAt(shown.low)];
            --over[listed->StretchAt(shown.high + 1)];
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
}

void ReadListedFrames(ListFile file, const std::vector<ShownFrames>& objects, ListedFrames* listed)
{
    PrepareListedFrames(objects, listed);
    FrameListReader reader;
    reader.Start(std::move(file));
    ReadListedEntries(
        reader, listed, [&](int32_t* entry) { return reader.Next(entry); }, [](int32_t, int64_t) {});
}
