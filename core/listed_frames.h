// One reading of a video's list for the objects on a timeline that play the
// video: which frames each object shows the list names, and how many of the
// list's entries land in each, repeats included. Both editors' commands read
// their lists so, with memos or without.
//
// An object shows the video's frames [low, high], each on the timeline
// frame f + offset (ShownFrames). The frames are cut at every object's ends
// into stretches. What is kept, never more for the list's lines, is for each
// 64 frames from the lowest shown to the highest a block of 24 bytes (3 bits
// a frame): which of them the list names, where stretches start among them,
// and the stretch of the first; and for each stretch its count of entries,
// -1 where no object shows it (8 bytes, at most two stretches an object). So
// an entry lands with one look at its block, and one at its stretch where
// the block holds an object's end, in whatever order the list runs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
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
// video of videoFrames frames (LandingRange).
ShownFrames ShownByObject(int64_t start, int64_t end, int64_t shift, int64_t videoFrames);

// The part of shown that lands on the timeline frames [first, last].
ShownFrames ShownWithin(ShownFrames shown, int64_t first, int64_t last);

struct ListedFrames {
    std::vector<ShownFrames> objects;  // as the list was read for them

    // Frames from the lowest shown, first: block n holds frames first + 64 n
    // to first + 64 n + 63, and frame f is bit f - first.
    struct Block {
        uint64_t listed;   // the frames the list names
        uint64_t starts;   // the frames a stretch starts on, and the block's first
        uint32_t stretch;  // the stretch of the block's first frame
        uint32_t unused;
    };
    int64_t first = 0;
    int64_t last = -1;  // the highest frame shown
    std::vector<Block> blocks;
    std::vector<int64_t> entriesIn;  // by stretch; -1 where no object shows it

    int64_t entries = 0;  // every entry read
    bool readFailed = false;
    // How the list's text is written (FrameListReader).
    bool utf16 = false;
    bool utf8Mark = false;

    // Bits in all, a frame each from first to last.
    int64_t Bits() const { return last - first + 1; }

    // The bit of the object's first frame; its frames' bits run on from it.
    int64_t FirstBit(size_t object) const { return objects[object].low - first; }

    // each(block, its bits) for every block of the object's frames, the
    // bits of the list's frames it holds that the object shows, any or none;
    // ascending.
    template <typename Each>
    void ForEachListedWord(size_t object, Each each) const
    {
        const ShownFrames& shown = objects[object];
        if (shown.high < shown.low) {
            return;
        }
        auto from = static_cast<uint64_t>(shown.low - first);
        auto to = static_cast<uint64_t>(shown.high - first);
        for (uint64_t block = from / 64; block <= to / 64; ++block) {
            uint64_t bits = blocks[static_cast<size_t>(block)].listed;
            if (block == from / 64) {
                bits &= ~uint64_t{0} << (from % 64);
            }
            if (block == to / 64 && to % 64 != 63) {
                bits &= (uint64_t{1} << (to % 64 + 1)) - 1;
            }
            each(block, bits);
        }
    }

    // each(video frame, its bit) for every frame the object shows that the
    // list names, ascending.
    template <typename Each>
    void ForEachListed(size_t object, Each each) const
    {
        ForEachListedWord(object, [&](uint64_t block, uint64_t bits) {
            for (; bits != 0; bits &= bits - 1) {
                uint64_t bit = block * 64 + static_cast<uint64_t>(std::countr_zero(bits));
                each(first + static_cast<int64_t>(bit), static_cast<int64_t>(bit));
            }
        });
    }

    // The entries read that land among the object's frames, repeats included.
    int64_t EntriesIn(size_t object) const;

    // The bits set, in a few steps: std::popcount is a call into the runtime
    // where the build may not take the processor's own instruction.
    static uint64_t Ones(uint64_t x)
    {
        x -= (x >> 1) & 0x5555555555555555u;
        x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return (x * 0x0101010101010101u) >> 56;
    }

    size_t StretchOf(uint64_t bit) const { return StretchOf(blocks[static_cast<size_t>(bit / 64)], bit); }

    // The stretch of a bit, at once.
    static size_t StretchOf(const Block& block, uint64_t bit)
    {
        // Most blocks lie within one stretch.
        if (block.starts == 1) {
            return block.stretch;
        }
        uint64_t upTo = ~uint64_t{0} >> (63 - bit % 64);
        return block.stretch + static_cast<size_t>(Ones(block.starts & upTo)) - 1;
    }
};

// Lays the blocks and stretches out for the objects; no entry read yet.
// Allocates.
void PrepareListedFrames(const std::vector<ShownFrames>& objects, ListedFrames* listed);

// Lands each entry: sets its frame's bit where some object shows it, and
// counts it in its stretch. Entries close together, as lists mostly run,
// share a block, whose word of bits and count stay in registers until an
// entry needs another: one entry's store is not loaded again by the next.
struct Landing {
    explicit Landing(ListedFrames& into)
        : first(into.first), last(into.last), blocks(into.blocks.data()), entriesIn(into.entriesIn.data())
    {
    }

    // The block whose word is being set, where it lies within one stretch
    // that an object shows, as most blocks do.
    struct Now {
        int64_t blockFirst;  // its first frame
        size_t block;
        uint64_t word;
        bool whole;      // within one shown stretch: none is looked at for each entry
        size_t stretch;  // the stretch counted in
        int64_t count;   // entries landed in it, not yet added to it
        // In a block that holds an object's end, the frames of the block in
        // the stretch counted in, where it is shown: [low, high).
        int64_t low;
        int64_t high;
    };

    // The entry's bit; -1 where no object shows its frame.
    int64_t Land(int64_t entry, Now* state)
    {
        auto in = static_cast<uint64_t>(entry - state->blockFirst);
        if (in < 64 && state->whole) {
            state->word |= uint64_t{1} << in;
            ++state->count;
            return static_cast<int64_t>(state->block * 64 + in);
        }
        return LandElsewhere(entry, state);
    }

    int64_t LandElsewhere(int64_t entry, Now* state)
    {
        if (entry >= state->low && entry < state->high) {
            ++state->count;
            state->word |= uint64_t{1} << (entry - state->blockFirst);
            return static_cast<int64_t>(state->block * 64) + (entry - state->blockFirst);
        }
        if (entry < first || entry > last) {
            return -1;
        }
        auto bit = static_cast<uint64_t>(entry - first);
        auto at = static_cast<size_t>(bit / 64);
        const ListedFrames::Block& block = blocks[at];
        const bool again = at == state->block;
        if (!again) {
            Put(*state);
            bool whole = block.starts == 1 && entriesIn[block.stretch] >= 0;
            *state = {first + static_cast<int64_t>(at) * 64, at, block.listed, whole, block.stretch, 0, 0, 0};
            if (whole) {
                return Land(entry, state);
            }
        }
        // A block that holds an object's end: the stretch looked at, its
        // count kept while entries stay in it.
        size_t stretch = ListedFrames::StretchOf(block, bit);
        if (stretch != state->stretch) {
            PutCount(*state);
            state->stretch = stretch;
        }
        if (entriesIn[stretch] < 0) {
            state->low = state->high = 0;
            return -1;
        }
        // From the stretch's start at or before the entry to the next, where
        // entries come to this block again, as lists in order do; one the
        // list only passes through is not worth the finding.
        if (again) {
            auto in = static_cast<unsigned>(bit % 64);
            uint64_t after = in == 63 ? 0 : block.starts & (~uint64_t{0} << (in + 1));
            state->low = state->blockFirst + (63 - std::countl_zero(block.starts & (~uint64_t{0} >> (63 - in))));
            state->high = state->blockFirst + (after == 0 ? 64 : std::countr_zero(after));
        }
        ++state->count;
        state->word |= uint64_t{1} << (bit % 64);
        return static_cast<int64_t>(bit);
    }

    // A run of entries, with what is being set in locals, which stay in
    // registers.
    void LandRun(const int32_t* run, size_t count)
    {
        Now local = now;
        for (size_t n = 0; n < count; ++n) {
            Land(run[n], &local);
        }
        now = local;
    }

    int64_t Land(int64_t entry) { return Land(entry, &now); }

    // What is being set, into its place; once the last entry has landed.
    void Put() { Put(now); }
    void Put(Now& state)
    {
        if (state.block != none) {
            blocks[state.block].listed = state.word;
        }
        PutCount(state);
    }
    void PutCount(Now& state)
    {
        if (state.count != 0) {
            entriesIn[state.stretch] += state.count;
            state.count = 0;
        }
    }

    static constexpr size_t none = ~size_t{0};
    // Copies, which the stores through the pointers cannot change.
    const int64_t first;
    const int64_t last;
    ListedFrames::Block* const blocks;
    int64_t* const entriesIn;
    Now now{0, none, 0, false, 0, 0, 0, 0};
};

// The reading takes no memo: the lines' numbers alone.
struct NoMemos {};

// Reads an opened list once for the objects, into *listed; the list is
// closed as the call ends. With a memo taker, take(frame, its bit or -1
// where no object shows it, memo, reader) is handed each entry whose line
// has a memo, in the list's order; lines of the number alone are read a
// run at a time either way. Allocates, and so may throw.
template <typename Take = NoMemos>
void ReadListedFrames(ListFile file, const std::vector<ShownFrames>& objects, ListedFrames* listed,
                      Take take = {})
{
    PrepareListedFrames(objects, listed);
    FrameListReader reader;
    reader.Start(std::move(file));
    Landing landing(*listed);
    FrameListMemo memo;
    int64_t entries = 0;
    for (;;) {
        // A plain line takes at least two bytes of the buffer.
        int32_t run[sizeof reader.buffer / 2];
        size_t plain = reader.PlainLines(run, std::size(run));
        landing.LandRun(run, plain);
        entries += static_cast<int64_t>(plain);
        int32_t entry;
        if constexpr (std::is_same_v<Take, NoMemos>) {
            if (!reader.Next(&entry)) {
                break;
            }
            ++entries;
            landing.Land(entry);
        } else {
            if (!reader.NextWithMemo(&entry, &memo)) {
                break;
            }
            ++entries;
            int64_t bit = landing.Land(entry);
            if (memo.length != 0) {
                take(entry, bit, memo, reader);
            }
        }
    }
    landing.Put();
    listed->entries = entries;
    listed->readFailed = reader.ReadFailed();
    listed->utf16 = reader.Utf16();
    listed->utf8Mark = reader.Utf8Mark();
}
