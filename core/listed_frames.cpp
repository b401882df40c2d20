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
    // Each object's first frame and the one past its last, each sorted; the
    // stretches start at both.
    std::vector<int64_t> firsts;
    std::vector<int64_t> pasts;
    for (const ShownFrames& shown : objects) {
        if (shown.low <= shown.high) {
            firsts.push_back(shown.low);
            pasts.push_back(shown.high + 1);
        }
    }
    if (firsts.empty()) {
        return;
    }
    std::sort(firsts.begin(), firsts.end());
    std::sort(pasts.begin(), pasts.end());
    std::vector<int64_t> starts(firsts.size() + pasts.size());
    std::merge(firsts.begin(), firsts.end(), pasts.begin(), pasts.end(), starts.begin());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // A stretch is shown where more objects begin at or before its start
    // than end there, counted in one walk along all three.
    size_t stretches = starts.size() - 1;
    listed->entriesIn.assign(stretches, -1);
    size_t begun = 0;
    size_t ended = 0;
    for (size_t k = 0; k < stretches; ++k) {
        while (begun < firsts.size() && firsts[begun] <= starts[k]) {
            ++begun;
        }
        while (ended < pasts.size() && pasts[ended] <= starts[k]) {
            ++ended;
        }
        if (begun > ended) {
            listed->entriesIn[k] = 0;
        }
    }
    listed->first = starts.front();
    listed->last = starts.back() - 1;
    listed->listed.assign(static_cast<size_t>(listed->Bits() + 63) / 64, 0);
    listed->blocks.assign(listed->listed.size(), ListedFrames::Block{1, 0, 0});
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

namespace {

// each(stretch, the bits of word in it) for each stretch of the block that
// holds any of them, cut where stretches start.
template <typename Each>
void ForEachStretchIn(const ListedFrames::Block& block, uint64_t word, Each each)
{
    size_t stretch = block.stretch;
    for (uint64_t starts = block.starts & (block.starts - 1); word != 0; ++stretch) {
        uint64_t below = starts == 0 ? ~uint64_t{0} : (starts & (0 - starts)) - 1;
        if ((word & below) != 0) {
            each(stretch, word & below);
        }
        word &= ~below;
        starts &= starts - 1;
    }
}

}  // namespace

void Landing::LandRun(const int32_t* run, size_t count)
{
    if (bits == 0) {
        return;  // no frame shown: no word to set
    }
    // Locals, which the stores through words cannot change.
    const int64_t from = first;
    const uint64_t end = bits;
    size_t at = inWord;
    uint64_t word = words[at];
    // The word's first frame, and its bits that are frames shown: one look
    // tells an entry of the word from any other.
    int64_t wordFirst = from + static_cast<int64_t>(at * 64);
    uint64_t inWordBits = std::min<uint64_t>(64, end - at * 64);
    // The frames the entries in the word being set repeated, and the
    // entries outside the frames shown since they came to it.
    uint64_t repeated = 0;
    size_t outside = 0;
    stay = {run, 0, word};
    const int32_t* const runEnd = run + count;
    for (const int32_t* entry = run; entry != runEnd; ++entry) {
        auto in = static_cast<uint64_t>(*entry - wordFirst);
        if (in >= inWordBits) {
            auto bit = static_cast<uint64_t>(*entry - from);
            if (bit >= end) {
                ++outside;
                continue;
            }
            const auto n = static_cast<size_t>(entry - run);
            EndStay(n - outside, at, word, repeated);
            at = static_cast<size_t>(bit / 64);
            word = words[at];
            wordFirst = from + static_cast<int64_t>(at * 64);
            inWordBits = std::min<uint64_t>(64, end - at * 64);
            in = bit % 64;
            stay = {run, n, word};
            outside = 0;
            repeated = 0;
        }
        const uint64_t mask = uint64_t{1} << in;
        repeated |= word & mask;
        word |= mask;
    }
    EndStay(count - outside, at, word, repeated);
    inWord = at;
}

void Landing::CountRepeats(size_t at, int64_t repeats, uint64_t repeated)
{
    std::vector<int64_t>& entriesIn = into.entriesIn;
    auto add = [&](size_t stretch, int64_t count) {
        if (entriesIn[stretch] >= 0) {
            entriesIn[stretch] += count;
        }
    };
    const ListedFrames::Block& block = into.blocks[at];
    const uint64_t blockFirst = uint64_t{at} * 64;
    size_t low = ListedFrames::StretchOf(block, blockFirst + static_cast<uint64_t>(std::countr_zero(repeated)));
    size_t high = ListedFrames::StretchOf(block, blockFirst + 63 - static_cast<uint64_t>(std::countl_zero(repeated)));
    if (low == high) {
        add(low, repeats);
        return;
    }
    if (static_cast<int64_t>(ListedFrames::Ones(repeated)) == repeats) {
        // Each frame once: the stretches' bits tell.
        ForEachStretchIn(block, repeated, [&](size_t stretch, uint64_t in) {
            add(stretch, static_cast<int64_t>(ListedFrames::Ones(in)));
        });
        return;
    }
    // The stay's entries again, as they came, up to its last repeat.
    uint64_t set = stay.before;
    for (size_t n = stay.from; repeats > 0; ++n) {
        auto bit = static_cast<uint64_t>(stay.run[n] - first);
        if (bit >= bits) {
            continue;
        }
        uint64_t mask = uint64_t{1} << (bit % 64);
        if ((set & mask) != 0) {
            add(ListedFrames::StretchOf(block, bit), 1);
            --repeats;
        }
        set |= mask;
    }
}

void Landing::Put()
{
    if (bits == 0) {
        return;
    }
    // Each stretch's frames named, a word at a time.
    std::vector<int64_t>& entriesIn = into.entriesIn;
    for (size_t at = 0; at < into.blocks.size(); ++at) {
        ForEachStretchIn(into.blocks[at], words[at], [&](size_t stretch, uint64_t in) {
            // The frames after the last stretch in its block are no stretch's.
            if (stretch < entriesIn.size() && entriesIn[stretch] >= 0) {
                entriesIn[stretch] += static_cast<int64_t>(ListedFrames::Ones(in));
            }
        });
    }
}
