// One run of a command: the listed frames each object shows, marked through
// the editor, and counted by one rule for both editors.
//
// A frame is counted once in a run, for the first object that shows it: as
// marked now where the run marked it, or as marked before where it had a
// mark when the run began. An object after that one that shows the frame
// too counts it in neither, only as counted earlier, so that the objects'
// counts of marks add up to the run's.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>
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

// The word that holds bit place, rounded down where it is negative.
inline int64_t WordOf(int64_t place)
{
    return place >= 0 ? place / 64 : -((-place + 63) / 64);
}

// Sets the 64 bits given into the bits of words from bit place on, place
// before words' first where it is negative; each one set lies among them.
inline void GiveBits(uint64_t* words, int64_t place, uint64_t bits)
{
    if (bits == 0) {
        return;
    }
    const int64_t low = WordOf(place);
    auto shift = static_cast<unsigned>(place - low * 64);
    if (uint64_t part = bits << shift; part != 0) {
        words[low] |= part;
    }
    if (shift != 0) {
        if (uint64_t part = bits >> (64 - shift); part != 0) {
            words[low + 1] |= part;
        }
    }
}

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
    struct NoneTold {
        void operator()(int64_t, uint64_t, uint64_t) const {}
    };

    // With marked, marked(timeline frame of a word's first bit, the bits
    // of that word whose frames the run marked now, the word) is told of
    // each word of the object's frames that holds any, once its frames
    // have been asked.
    template <typename Mark, typename Marked = NoneTold>
    void MarkListed(const ListedFrames& listed, size_t object, Mark mark, MarkCounts* counts, Marked marked = {})
    {
        Tally tally{{}, counts, &total};
        if (before.empty()) {
            MarkEach<false>(listed, object, mark, marked, &tally.counts);
        } else {
            MarkEach<true>(listed, object, mark, marked, &tally.counts);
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
    // so that one without tests nothing more for them. A word of the
    // object's bits at a time: the frames counted before are taken together,
    // and only the others one by one.
    template <bool anyBefore, typename Mark, typename Marked>
    void MarkEach(const ListedFrames& listed, size_t object, Mark& mark, Marked& marked, MarkCounts* counts)
    {
        const ShownFrames& shown = listed.objects[object];
        // An object's frames have bits in a row: each frame and its place
        // here are the bit's plus a constant, kept in a register across the
        // editor's calls.
        const int64_t frameOfBit = shown.low + shown.offset - listed.FirstBit(object);
        const int64_t placeOfBit = frameOfBit - first;
        listed.ForEachListedWord(object, [&](uint64_t word, uint64_t bits) {
            if (bits == 0) {
                return;
            }
            // This word's frames here, from place on.
            const int64_t place = static_cast<int64_t>(word * 64) + placeOfBit;
            const uint64_t seen = Take(counted, place);
            counts->earlier += static_cast<int64_t>(ListedFrames::Ones(bits & seen));
            const uint64_t markedBefore = anyBefore ? Take(before, place) : 0;
            uint64_t now = 0;
            uint64_t markedNow = 0;
            for (uint64_t rest = bits & ~seen; rest != 0; rest &= rest - 1) {
                const auto at = static_cast<unsigned>(std::countr_zero(rest));
                const uint64_t mask = uint64_t{1} << at;
                const auto bit = static_cast<int64_t>(word * 64 + at);
                if ((markedBefore & mask) != 0) {
                    ++counts->before;
                    now |= mask;
                    continue;
                }
                switch (mark(bit + frameOfBit, bit)) {
                case FrameMarked::Now:
                    ++counts->now;
                    now |= mask;
                    if constexpr (!std::is_same_v<Marked, NoneTold>) {
                        markedNow |= mask;
                    }
                    break;
                case FrameMarked::Before:
                    ++counts->before;
                    now |= mask;
                    break;
                case FrameMarked::Unknown:
                    break;
                }
            }
            GiveBits(counted.data(), place, now);
            if (!std::is_same_v<Marked, NoneTold> && markedNow != 0) {
                marked(static_cast<int64_t>(word * 64) + frameOfBit, markedNow, word);
            }
        });
    }

    // The 64 bits of words from bit place on, none past their ends.
    static uint64_t Take(const std::vector<uint64_t>& words, int64_t place)
    {
        const int64_t low = WordOf(place);
        auto shift = static_cast<unsigned>(place - low * 64);
        uint64_t taken = 0;
        if (low >= 0 && static_cast<size_t>(low) < words.size()) {
            taken = words[static_cast<size_t>(low)] >> shift;
        }
        if (shift != 0 && low + 1 >= 0 && static_cast<size_t>(low + 1) < words.size()) {
            taken |= words[static_cast<size_t>(low + 1)] << (64 - shift);
        }
        return taken;
    }

    // A bit a frame over the frames covered, [first, last], for those the
    // run has counted, and for those listed as marked before it, where any
    // is.
    int64_t first = 0;
    int64_t last = -1;
    std::vector<uint64_t> counted;
    std::vector<uint64_t> before;
};
