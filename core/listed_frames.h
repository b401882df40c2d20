// One reading of a video's list for the objects on a timeline that play the
// video: which of the frames each object shows the list names. Both
// editors' commands read their lists so.
//
// An object shows the video's frames [low, high], each on the timeline
// frame f + offset (ShownFrames). What is kept is a bit for each video frame
// some object shows, and a count of entries for each stretch of frames
// between the objects' ends: it is bounded by the frames the objects show,
// never by the list's lines. The memos, where wanted, are the caller's to
// keep as the reading hands them over.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame_list_reader.h"
#include "list_file.h"

// The video frames an object shows, [low, high], each on timeline frame
// f + offset; none where high < low.
struct ShownFrames {
    int64_t low;
    int64_t high;
    int64_t offset;
};

// For an object over the timeline frames [start, end] that shows the video's
// frame shift on its first frame and one more on each frame after, of a
// video of videoFrames frames (EntriesLanding).
ShownFrames ShownByObject(int64_t start, int64_t end, int64_t shift, int64_t videoFrames);

// The part of shown that lands on the timeline frames [first, last].
ShownFrames ShownWithin(ShownFrames shown, int64_t first, int64_t last);

struct ListedFrames {
    // The video frames cut at every object's ends: stretch k is [starts[k],
    // starts[k + 1]). One some object shows has its frames' bits from
    // bitAt[k] in bits, and entriesIn[k] entries; one none shows has bitAt
    // -1.
    std::vector<int64_t> starts;
    std::vector<int64_t> bitAt;
    std::vector<int64_t> entriesIn;
    std::vector<uint64_t> bits;
    int64_t entries = 0;  // every entry read
    bool readFailed = false;
    // How the list's text is written (FrameListReader).
    bool utf16 = false;
    bool utf8Mark = false;

    // each(video frame, its bit) for every frame of shown that the list
    // names, ascending. shown is one the list was read for.
    template <typename Each>
    void ForEachListed(const ShownFrames& shown, Each each) const
    {
        if (shown.high < shown.low) {
            return;
        }
        auto first = static_cast<uint64_t>(FirstBit(shown));
        uint64_t last = first + static_cast<uint64_t>(shown.high - shown.low);
        for (uint64_t word = first / 64; word <= last / 64; ++word) {
            uint64_t rest = bits[static_cast<size_t>(word)];
            if (word == first / 64) {
                rest &= ~uint64_t{0} << (first % 64);
            }
            if (word == last / 64 && last % 64 != 63) {
                rest &= (uint64_t{1} << (last % 64 + 1)) - 1;
            }
            for (; rest != 0; rest &= rest - 1) {
                uint64_t bit = word * 64 + static_cast<uint64_t>(std::countr_zero(rest));
                each(shown.low + static_cast<int64_t>(bit - first), static_cast<int64_t>(bit));
            }
        }
    }

    // The bit of shown's first frame. An object's frames are whole
    // stretches, each shown, so their bits run on from the first's.
    int64_t FirstBit(const ShownFrames& shown) const { return bitAt[StretchAt(shown.low)]; }

    // The entries read that land in shown, repeats included.
    int64_t EntriesIn(const ShownFrames& shown) const;

    // The stretch that starts at frame, one of starts.
    size_t StretchAt(int64_t frame) const;

    // Bits in all: one for each video frame some object shows.
    int64_t FramesShown() const;
};

// What the reading hands over of an entry with a memo: its video frame, its
// bit (-1 where no object shows it), the memo, and the reader, which knows
// how the list's text is written.
using MemoTaker = void (*)(void* context, int32_t frame, int64_t bit, const FrameListMemo& memo,
                           const FrameListReader& reader);

// Reads an opened list once for the objects, into *listed; the list is
// closed as the call ends. Allocates, and so may throw.
void ReadListedFrames(ListFile file, const std::vector<ShownFrames>& objects, ListedFrames* listed);

// The same, handing each entry whose line has a memo to take, in the list's
// order. (listed_frames_memo.cpp, which only AviUtl2's plug-in links.)
void ReadListedFramesWithMemos(ListFile file, const std::vector<ShownFrames>& objects, MemoTaker take,
                               void* context, ListedFrames* listed);
