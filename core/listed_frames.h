// One reading of a video's list for the objects on a timeline that play the
// video: which frames each object shows the list names, and how many of the
// list's entries land in each, repeats included. Both editors' commands read
// their lists so, with memos or without.
//
// An object shows the video's frames [low, high], each on the timeline
// frame f + offset (ShownFrames). The frames are cut at every object's
// ends into stretches; what is kept, never more for the list's lines, is
//   - a bit for each frame some object shows, a stretch's bits in a row
//     (1/8 byte a frame shown),
//   - each stretch's first frame, first bit and count of entries (24 bytes,
//     at most two stretches an object),
//   - for each 64 frames from the lowest shown to the highest, the stretch
//     its first frame is in (1/16 byte a frame), so that an entry finds its
//     stretch at once, whatever order the list runs in.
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
// video of videoFrames frames (ShownRange).
ShownFrames ShownByObject(int64_t start, int64_t end, int64_t shift, int64_t videoFrames);

// The part of shown that lands on the timeline frames [first, last].
ShownFrames ShownWithin(ShownFrames shown, int64_t first, int64_t last);

struct ListedFrames {
    std::vector<ShownFrames> objects;  // as the list was read for them

    // Stretch k is the frames [starts[k], starts[k + 1]). One some object
    // shows has its bits from bitAt[k], and entriesIn[k] entries; one none
    // shows has bitAt -1.
    std::vector<int64_t> starts;
    std::vector<int64_t> bitAt;
    std::vector<int64_t> entriesIn;
    std::vector<uint64_t> bits;
    // The stretch of frame starts[0] + 64 n, for each n up to the last
    // stretch's.
    std::vector<uint32_t> stretchOfBlock;

    int64_t entries = 0;  // every entry read
    bool readFailed = false;
    // How the list's text is written (FrameListReader).
    bool utf16 = false;
    bool utf8Mark = false;

    // The bit of the object's first frame: an object's frames are whole
    // stretches, each shown, so their bits run on from it. For an object
    // that shows a frame.
    int64_t FirstBit(size_t object) const { return bitAt[StretchOf(objects[object].low)]; }

    // each(video frame, its bit) for every frame the object shows that the
    // list names, ascending.
    template <typename Each>
    void ForEachListed(size_t object, Each each) const
    {
        const ShownFrames& shown = objects[object];
        if (shown.high < shown.low) {
            return;
        }
        auto first = static_cast<uint64_t>(FirstBit(object));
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

    // The entries read that land among the object's frames, repeats included.
    int64_t EntriesIn(size_t object) const;

    // The stretch of a frame within [starts.front(), starts.back()), at once.
    size_t StretchOf(int64_t frame) const
    {
        auto offset = static_cast<uint64_t>(frame - starts[0]);
        size_t k = stretchOfBlock[static_cast<size_t>(offset / 64)];
        while (starts[k + 1] <= frame) {
            ++k;  // at most once for each object's end in these 64 frames
        }
        return k;
    }
};

// Lays the stretches and their bits out for the objects; no entry read yet.
// Allocates.
void PrepareListedFrames(const std::vector<ShownFrames>& objects, ListedFrames* listed);

// Sets the bit of each entry some object shows, and counts it in its
// stretch. The stretch of the entry before is kept in locals, as lists run
// mostly in order; any other is found at once.
struct EntryLanding {
    explicit EntryLanding(ListedFrames& into)
        : listed(into),
          bits(into.bits.empty() ? nullptr : into.bits.data()),
          wordBits(into.bits.empty() ? 0 : into.bits[0])
    {
    }

    // The bit of the entry's frame, set; -1 where no object shows it.
    int64_t Land(int64_t entry)
    {
        if (entry < low || entry >= high) {
            Find(entry);
        }
        if (bit < 0) {
            return -1;
        }
        auto at = static_cast<uint64_t>(bit + (entry - low));
        // Entries close together set bits of one word, which stays in a
        // register until another is needed.
        if (auto needed = static_cast<size_t>(at / 64); needed != word) {
            bits[word] = wordBits;
            word = needed;
            wordBits = bits[word];
        }
        wordBits |= uint64_t{1} << (at % 64);
        ++count;
        return static_cast<int64_t>(at);
    }

    void Find(int64_t entry)
    {
        Finish();
        bit = -1;
        const std::vector<int64_t>& starts = listed.starts;
        if (starts.empty()) {
            low = INT64_MIN;
            high = INT64_MAX;
        } else if (entry < starts.front()) {
            low = INT64_MIN;
            high = starts.front();
        } else if (entry >= starts.back()) {
            low = starts.back();
            high = INT64_MAX;
        } else {
            stretch = listed.StretchOf(entry);
            low = starts[stretch];
            high = starts[stretch + 1];
            bit = listed.bitAt[stretch];
        }
    }

    // The count of the stretch last landed in, into its place.
    void Finish()
    {
        if (bit >= 0) {
            listed.entriesIn[stretch] += count;
        }
        count = 0;
    }

    // The word being set, into its place; once the last entry has landed.
    void PutWord()
    {
        if (bits != nullptr) {
            bits[word] = wordBits;
        }
    }

    ListedFrames& listed;
    uint64_t* bits;
    // The stretch last landed in, [low, high), its first frame's bit, -1
    // where no object shows it; empty at first.
    int64_t low = 1;
    int64_t high = 0;
    int64_t bit = -1;
    size_t stretch = 0;
    int64_t count = 0;
    // The word of bits being set, as it now is.
    size_t word = 0;
    uint64_t wordBits;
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
    EntryLanding landing(*listed);
    FrameListMemo memo;
    int64_t entries = 0;
    for (;;) {
        // A plain line takes at least two bytes of the buffer.
        int32_t run[sizeof reader.buffer / 2];
        size_t plain = reader.PlainLines(run, std::size(run));
        for (size_t n = 0; n < plain; ++n) {
            landing.Land(run[n]);
        }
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
    landing.Finish();
    landing.PutWord();
    listed->entries = entries;
    listed->readFailed = reader.ReadFailed();
    listed->utf16 = reader.Utf16();
    listed->utf8Mark = reader.Utf8Mark();
}
