// What one video object's list gives: the timeline frames it names inside
// the object and the video, ascending, each once, and the memo each gets
// (memo.h): the first in the list's order that is not empty.
//
// What is kept grows with the distinct frames kept and their memos, not with
// the list's lines. Repeated frames are dropped as the list is read: the
// frames are sorted and thinned out whenever they have doubled, or set as a
// bit each over the object's span once those bits take no more room. A
// frame keeps the bytes of one memo, or, in a list without a byte-order mark
// while its encoding is still open, of one memo under each decoding it may
// end up with; a line repeating a frame whose memo is settled keeps nothing.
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

struct ObjectList {
    std::vector<int> frames;
    int64_t outside = 0;  // entries outside the object or the video
    bool readFailed = false;
    MemoEncoding encoding = MemoEncoding::Utf8;

    // A memo's bytes as the reader kept them, in a block of memoBlocks.
    struct Kept {
        uint32_t block;
        uint32_t at;
        uint16_t size;  // at most FrameListMemo::capacity
        bool cut;
    };
    // For a frame: [0] in the list's encoding, or as UTF-8 in a list
    // without a mark; [1] as Shift_JIS in a list without a mark. have: a
    // bit for each.
    struct FrameMemos {
        Kept memo[2];
        unsigned char have;
    };
    std::unordered_map<int, FrameMemos> memos;
    // Filled one after another, so that what is kept is never copied as
    // it grows.
    static constexpr size_t blockSize = size_t{1} << 18;
    std::vector<std::unique_ptr<unsigned char[]>> memoBlocks;
    size_t blockUsed = blockSize;
};

// Reads an opened list, and closes it whatever ends the read, running out of
// memory included. Entry n lands on span.start + n - shift; entries from
// videoFrames on are not the video's. Allocates, and so may throw.
void ReadObjectList(ListFileHandle file, const OBJECT_LAYER_FRAME& span, int64_t shift, int videoFrames,
                    ObjectList* list);

// Puts frames in ascending order, each once.
void SortUnique(std::vector<int>& frames);

// The memo of a frame of the list into *memo, empty for none. Allocates.
void FrameMemo(const ObjectList& list, int frame, std::wstring* memo);
