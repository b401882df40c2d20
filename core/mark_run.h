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

struct MarkRun {
    // Readies the run for objects that show these frames, none counted yet.
    // Allocates.
    void Cover(const std::vector<ShownFrames>& shown);

    // A timeline frame the editor listed as marked when the run began: it is
    // counted as marked before without asking the editor again. One no
    // object can show is passed over.
    // Allocates at the first.
    void MarkedBefore(int64_t frame)
    {
        if (frame >= first && frame <= last) {
            if (before.empty()) {
                before.assign(counted.size(), 0);
            }
            auto at = static_cast<uint64_t>(frame - first);
            before[static_cast<size_t>(at / 64)] |= uint64_t{1} << (at % 64);
        }
    }

    // Asks mark(timeline frame, the video frame's bit in listed) for each
    // listed frame of one of listed's objects that the run has not counted
    // yet, nor has listed as marked before, ascending; counts every listed
    // frame of the object into *counts and the run's total. The object's
    // frames are among those covered. Where mark throws, the frames before
    // are counted all the same.
    template <typename Mark>
    void MarkListed(const ListedFrames& listed, size_t object, Mark mark, MarkCounts* counts)
    {
        Tally tally{{}, counts, &total};
        const ShownFrames& shown = listed.objects[object];
        if (shown.high < shown.low) {
            return;
        }
        if (before.empty()) {
            MarkEach<false>(listed, object, mark, &tally.counts);
        } else {
            MarkEach<true>(listed, object, mark, &tally.counts);
        }
    }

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

    // The loop, built apart for a run with frames listed as marked before,
    // so that one without tests nothing more for them.
    template <bool anyBefore, typename Mark>
    void MarkEach(const ListedFrames& listed, size_t object, Mark& mark, MarkCounts* counts)
    {
        const ShownFrames& shown = listed.objects[object];
        // An object's frames have bits in a row: each frame and its place
        // here are the bit's plus a constant, kept in a register across the
        // editor's calls.
        uint64_t* const words = counted.data();
        const uint64_t* const listedBefore = before.data();
        const int64_t frameOfBit = shown.low + shown.offset - listed.FirstBit(object);
        const int64_t placeOfBit = frameOfBit - first;
        listed.ForEachListed(object, [&](int64_t, int64_t bit) {
            auto at = static_cast<uint64_t>(bit + placeOfBit);
            uint64_t& word = words[at / 64];
            const uint64_t mask = uint64_t{1} << (at % 64);
            if ((word & mask) != 0) {
                ++counts->earlier;
                return;
            }
            if (anyBefore && (listedBefore[at / 64] & mask) != 0) {
                ++counts->before;
            } else {
                switch (mark(bit + frameOfBit, bit)) {
                case FrameMarked::Now:
                    ++counts->now;
                    break;
                case FrameMarked::Before:
                    ++counts->before;
                    break;
                case FrameMarked::Unknown:
                    return;
                }
            }
            word |= mask;
        });
    }

    // A bit a frame over the frames covered, [first, last], for those the
    // run has counted, and for those listed as marked before it, where any
    // is.
    int64_t first = 0;
    int64_t last = -1;
    std::vector<uint64_t> counted;
    std::vector<uint64_t> before;
};
