// What a video's list gives each object that plays the video: the timeline
// frames it names inside the object and the video, ascending, each once, and
// the memo each gets (memo.h): the first in the list's order that is not
// empty. The list is read once for every object that plays the video.
//
// What is kept grows with the distinct frames kept and their memos, not with
// the list's lines. Repeated frames are dropped as the list is read: the
// frames are sorted and thinned out whenever they have doubled, and set as a
// bit each over a window of the object's span wherever those bits take no
// more room. A frame keeps the bytes of one memo, or, in a list without a
// byte-order mark while its encoding is still open, of one memo under each
// decoding it may end up with; a line repeating a frame whose memo is
// settled keeps nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "aviutl2_abi.h"
#include "list_file.h"
#include "memo.h"

// Memo bytes as the reader kept them, in blocks filled one after another,
// so that what is kept is never copied as it grows.
struct MemoStore {
    struct Kept {
        uint32_t block;
        uint32_t at;
        uint16_t size;  // at most FrameListMemo::capacity
        bool cut;
    };
    static constexpr size_t blockSize = size_t{1} << 18;

    // Allocates, and so may throw.
    Kept Store(const unsigned char* bytes, size_t size, bool cut);
    const unsigned char* Bytes(const Kept& kept) const { return blocks[kept.block].get() + kept.at; }

    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    size_t used = blockSize;  // of the last block
};

// The two decodings a memo of a list without a byte-order mark may end up
// with; a list with one has only the first, its own.
enum class Decoding : unsigned char {
    AsRead,     // the list's encoding, or UTF-8 where no mark says it
    AsShiftJis,
};

struct ObjectList {
    // The frames, each once: a bit each over a window from bitsFirst, and
    // the list of those outside it, ascending. ForEachFrame gives them all
    // in order.
    std::vector<uint64_t> bits;
    int64_t bitsFirst = 0;
    std::vector<int> frames;
    size_t frameCount = 0;  // in all
    int64_t outside = 0;    // entries outside the object or the video
    bool readFailed = false;
    MemoEncoding encoding = MemoEncoding::Utf8;

    // A frame's memo under each decoding, where have holds its bit.
    struct FrameMemos {
        MemoStore::Kept memo[2];
        unsigned char have;
    };
    std::unordered_map<int, FrameMemos> memos;
    MemoStore store;

    // Calls each(frame) for every frame, ascending.
    template <typename Each>
    void ForEachFrame(Each each) const
    {
        auto outsideAt = frames.begin();
        for (size_t word = 0; word < bits.size(); ++word) {
            int64_t base = bitsFirst + static_cast<int64_t>(word) * 64;
            for (uint64_t rest = bits[word]; rest != 0; rest &= rest - 1) {
                int frame = static_cast<int>(base + __builtin_ctzll(rest));
                for (; outsideAt != frames.end() && *outsideAt < frame; ++outsideAt) {
                    each(*outsideAt);
                }
                each(frame);
            }
        }
        for (; outsideAt != frames.end(); ++outsideAt) {
            each(*outsideAt);
        }
    }

    // The first frame; none where it has none.
    bool FirstFrame(int* frame) const;
};

// One object that plays the list's video: entry n lands on span.start + n -
// shift; entries from videoFrames on are not the video's.
struct ListTarget {
    OBJECT_LAYER_FRAME span;
    int64_t shift;
    int videoFrames;
};

// Reads an opened list once, into lists[k] for targets[k], and closes it
// whatever ends the read, running out of memory included. Allocates, and so
// may throw.
void ReadObjectLists(ListFileHandle file, const std::vector<ListTarget>& targets, std::vector<ObjectList>* lists);

// Puts frames in ascending order, each once.
void SortUnique(std::vector<int>& frames);

// The memo of a frame of the list into *memo, empty for none. Allocates.
void FrameMemo(const ObjectList& list, int frame, std::wstring* memo);
