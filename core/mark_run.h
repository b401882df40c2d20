// One run of a command: the listed frames each object shows, marked through
// the editor, and counted by one rule for both editors.
//
// A frame is counted once in a run, for the first object that shows it: as
// marked now where the run marked it, or as marked before where it had a
// mark when the run began. An object after that one that shows the frame
// too counts it in neither, only as counted earlier, so that the objects'
// counts of marks add up to the run's.
#pragma once

#include <cstdint>
#include <vector>

#include "listed_frames.h"

// What the editor made of one frame it was asked to mark.
enum class FrameMarked : unsigned char {
    Now,      // the run marked it
    Before,   // it had a mark when the run began, which stays as it is
    Unknown,  // the editor could not say; nothing was done
};

struct MarkCounts {
    int64_t now = 0;
    int64_t before = 0;
    int64_t earlier = 0;  // counted for an object before
};

// Timeline frames as bits, over those where the objects' listed frames can
// land.
struct TimelineFrames {
    // Bits for every frame the shown frames land on, each clear. Allocates.
    void Cover(const std::vector<ShownFrames>& shown);

    bool Covers(int64_t frame) const { return frame >= first && frame <= last; }

    // These take a frame it covers.
    bool Has(int64_t frame) const
    {
        auto at = static_cast<uint64_t>(frame - first);
        return (bits[static_cast<size_t>(at / 64)] >> (at % 64) & 1) != 0;
    }
    void Set(int64_t frame)
    {
        auto at = static_cast<uint64_t>(frame - first);
        bits[static_cast<size_t>(at / 64)] |= uint64_t{1} << (at % 64);
    }

    int64_t first = 0;  // covered: [first, last], none where last < first
    int64_t last = -1;
    std::vector<uint64_t> bits;
};

struct MarkRun {
    // Readies the run for objects that show these frames. Allocates.
    void Cover(const std::vector<ShownFrames>& shown) { counted.Cover(shown); }

    // Asks mark(timeline frame, the video frame's bit in listed) for each
    // listed frame of shown the run has not counted yet, ascending, and
    // counts every listed frame of shown into *object and the run's total.
    // shown is one the list was read for, among those covered. Where mark
    // throws, the frames before are counted all the same.
    template <typename Mark>
    void MarkListed(const ListedFrames& listed, const ShownFrames& shown, Mark mark, MarkCounts* object)
    {
        Tally tally{{}, object, &total};
        MarkCounts& counts = tally.counts;
        TimelineFrames& seen = counted;
        listed.ForEachListed(shown, [&](int64_t videoFrame, int64_t bit) {
            int64_t frame = videoFrame + shown.offset;
            if (seen.Has(frame)) {
                ++counts.earlier;
                return;
            }
            switch (mark(frame, bit)) {
            case FrameMarked::Now:
                ++counts.now;
                break;
            case FrameMarked::Before:
                ++counts.before;
                break;
            case FrameMarked::Unknown:
                return;
            }
            seen.Set(frame);
        });
    }

    TimelineFrames counted;  // the frames counted so far
    MarkCounts total;

private:
    // Adds what was counted, however the loop ends.
    struct Tally {
        MarkCounts counts;
        MarkCounts* object;
        MarkCounts* total;
        ~Tally()
        {
            for (MarkCounts* into : {object, total}) {
                into->now += counts.now;
                into->before += counts.before;
                into->earlier += counts.earlier;
            }
        }
    };
};
