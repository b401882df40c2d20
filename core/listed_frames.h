// One reading of a video's list for the objects on a timeline that play the
// video: which frames each object shows the list names, and how many of the
// list's entries land in each, repeats included. Both editors' commands read
// their lists so, with memos or without.
//
// An object shows the video's frames [low, high], each on the timeline
// frame f + offset (ShownFrames). The frames are cut at every object's ends
// into stretches. What is kept, never more for the list's lines, is for each
// 64 frames from the lowest shown to the highest a word of 8 bytes, which of
// them the list names, and a block of 16: where stretches start among them,
// and the stretch of the first (3 bits a frame); and for each stretch its
// count of entries, -1 where no object shows it (8 bytes, at most two
// stretches an object). So an entry lands with one look at its word, in
// whatever order the list runs, and a repeat with one at its block too.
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

    // Frames from the lowest shown, first: word n of listed and block n hold
    // frames first + 64 n to first + 64 n + 63, and frame f is bit f - first.
    int64_t first = 0;
    int64_t last = -1;  // the highest frame shown
    // The frames the list names, those between the objects too, which no
    // object's frames take in.
    std::vector<uint64_t> listed;
    struct Block {
        uint64_t starts;   // the frames a stretch starts on, and the block's first
        uint32_t stretch;  // the stretch of the block's first frame
        uint32_t unused;
    };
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

    // each(word, its bits) for every word of the object's frames, the bits
    // of the list's frames it holds that the object shows, any or none;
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
        for (uint64_t word = from / 64; word <= to / 64; ++word) {
            uint64_t bits = listed[static_cast<size_t>(word)];
            if (word == from / 64) {
                bits &= ~uint64_t{0} << (from % 64);
            }
            if (word == to / 64 && to % 64 != 63) {
                bits &= (uint64_t{1} << (to % 64 + 1)) - 1;
            }
            each(word, bits);
        }
    }

    // each(video frame, its bit) for every frame the object shows that the
    // list names, ascending.
    template <typename Each>
    void ForEachListed(size_t object, Each each) const
    {
        ForEachListedWord(object, [&](uint64_t word, uint64_t bits) {
            for (; bits != 0; bits &= bits - 1) {
                uint64_t bit = word * 64 + static_cast<uint64_t>(std::countr_zero(bits));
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

// Lands each entry: sets its frame's bit, in whatever order the list runs,
// with no look at the stretches; each stretch's entries are counted from its
// bits once the last has landed (Put), and its repeats as they come. The
// word being set stays in a register while entries stay in it, as lists
// mostly run, and so does a bit for each frame they repeat. As entries
// leave the word, its repeats, the entries that set nothing anew, are told
// to their stretches; only where the word holds an object's end and one
// frame repeated more than once are those entries looked at again one by
// one.
struct Landing {
    explicit Landing(ListedFrames& frames)
        : first(frames.first), bits(static_cast<uint64_t>(frames.Bits())), words(frames.listed.data()), into(frames)
    {
    }

    // Sets the entry's bit; its bit, or -1 where no object shows its frame.
    int64_t Land(int64_t entry)
    {
        auto bit = static_cast<uint64_t>(entry - first);
        if (bit >= bits) {
            return -1;
        }
        uint64_t& word = words[bit / 64];
        uint64_t mask = uint64_t{1} << (bit % 64);
        size_t stretch = into.StretchOf(bit);
        if ((word & mask) != 0 && into.entriesIn[stretch] >= 0) {
            ++into.entriesIn[stretch];
        }
        word |= mask;
        return into.entriesIn[stretch] >= 0 ? static_cast<int64_t>(bit) : -1;
    }

    // Lands a run of entries. Out of line, so that its loop has the
    // registers to itself.
    void LandRun(const int32_t* run, size_t count);

    // Once the last entry has landed: every stretch shown counted.
    void Put();

private:
    // A run's entries in one word, from run[from] on: touched only as they
    // come to a word and leave it, never for each entry.
    struct Stay {
        const int32_t* run;
        size_t from;
        uint64_t before;  // the word as they came to it
    };

    // The stay's word into its place, and its repeats, of the frames
    // repeated, into their stretches; toLessOutside is past its last entry,
    // less those outside the frames shown.
    void EndStay(size_t toLessOutside, size_t at, uint64_t word, uint64_t repeated)
    {
        words[at] = word;
        if (repeated != 0) {
            auto entries = static_cast<int64_t>(toLessOutside - stay.from);
            CountRepeats(at, entries - static_cast<int64_t>(ListedFrames::Ones(word & ~stay.before)), repeated);
        }
    }

    void CountRepeats(size_t at, int64_t repeats, uint64_t repeated);

    const int64_t first;
    const uint64_t bits;
    uint64_t* const words;
    ListedFrames& into;
    size_t inWord = 0;
    Stay stay{nullptr, 0, 0};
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
