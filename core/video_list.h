// What a video's list gives the objects that play the video: the listed
// frames each shows (listed_frames.h), and the memo each frame gets (memo.h):
// the first in the list's order that is not empty. The list is read once for
// every object that plays the video.
//
// What is kept is a bit for each video frame the objects show, and the memos
// of those frames, never more for the list's lines: a frame keeps the bytes
// of one memo, or, in a list without a byte-order mark while its encoding is
// still open, of one memo under each decoding it may end up with; a line
// repeating a frame whose memo is settled keeps nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "list_file.h"
#include "listed_frames.h"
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

// One video's list, read once for the objects that play the video: which
// listed frames each shows, and the memos of the frames they show.
struct VideoList {
    ListedFrames listed;  // its objects in the order given
    MemoEncoding encoding = MemoEncoding::Utf8;

    // A video frame's memo under each decoding, where have holds its bit.
    struct FrameMemos {
        MemoStore::Kept memo[2];
        unsigned char have;
    };
    std::vector<FrameMemos> memos;
    // Where each frame's memos are, by the frame's bit (listed): a table of
    // (bit + 1) << 32 | index, 0 for a free slot, at most half full, so that
    // what it takes grows with the memos kept.
    std::vector<uint64_t> memoSlots;
    // A bit for each frame that has memos, by its bit; empty while none
    // has, so that a frame without one is passed over at once.
    std::vector<uint64_t> withMemos;
    MemoStore store;

    bool HasMemos(int64_t bit) const
    {
        auto at = static_cast<uint64_t>(bit);
        return !withMemos.empty() && (withMemos[static_cast<size_t>(at / 64)] >> (at % 64) & 1) != 0;
    }

    // The memos of the frame of that bit; null for none.
    const FrameMemos* MemosOf(int64_t bit) const;
};

// Reads an opened list once for the objects that play its video, into
// *list; the list is closed as the call ends. Allocates, and so may throw.
void ReadVideoList(ListFile file, const std::vector<ShownFrames>& objects, VideoList* list);

// The bytes of the memo of a shown video frame of the list, by the frame's
// bit, to be read in list.encoding; null for none.
const MemoStore::Kept* ChosenMemo(const VideoList& list, int64_t bit);

// The memo of a shown video frame of the list, by the frame's bit, into
// *memo, empty for none. Allocates.
void FrameMemo(const VideoList& list, int64_t bit, std::wstring* memo);
