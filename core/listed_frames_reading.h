// The reading both of listed_frames.h's readings share: the stretches laid
// out, then every entry landed, a run of plain lines at a time where the
// reader has them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "listed_frames.h"

// Lays the stretches and their bits out for the objects; no entry read yet.
void PrepareListedFrames(const std::vector<ShownFrames>& objects, ListedFrames* listed);

// Sets the bit of each entry some object shows, and counts it in its
// stretch. The stretch of the entry before is kept in locals, as lists run
// mostly in order.
struct EntryLanding {
    explicit EntryLanding(ListedFrames& into)
        : starts(into.starts.data()),
          stretches(into.starts.empty() ? 0 : into.starts.size() - 1),
          bitAt(into.bitAt.data()),
          entriesIn(into.entriesIn.data()),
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
        if (stretches == 0) {
            low = INT64_MIN;
            high = INT64_MAX;
        } else if (entry < starts[0]) {
            low = INT64_MIN;
            high = starts[0];
        } else if (entry >= starts[stretches]) {
            low = starts[stretches];
            high = INT64_MAX;
        } else {
            auto k = static_cast<size_t>(std::upper_bound(starts, starts + stretches + 1, entry) - starts) - 1;
            low = starts[k];
            high = starts[k + 1];
            bit = bitAt[k];
            stretch = k;
        }
    }

    // The count of the stretch last landed in, into its place.
    void Finish()
    {
        if (bit >= 0) {
            entriesIn[stretch] += count;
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

    const int64_t* starts;
    size_t stretches;
    const int64_t* bitAt;
    int64_t* entriesIn;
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

// Every entry of the list: plain lines a run at a time, any other line by
// next(&entry), then landed(entry, its bit or -1).
template <typename Next, typename Landed>
void ReadListedEntries(FrameListReader& reader, ListedFrames* listed, Next next, Landed landed)
{
    EntryLanding landing(*listed);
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
        if (!next(&entry)) {
            break;
        }
        ++entries;
        landed(entry, landing.Land(entry));
    }
    landing.Finish();
    landing.PutWord();
    listed->entries = entries;
    listed->readFailed = reader.ReadFailed();
    listed->utf16 = reader.Utf16();
    listed->utf8Mark = reader.Utf8Mark();
}
