// What the plug-in knows of the marks it set from a list since the file was
// opened, by the command or by the marking on open: for each such frame,
// the list's file, the number on its line and the line's memo, for the mark
// list to show beside the mark. Kept in memory only, and dropped when the
// file closes.
//
// The marks of one object in a run, or of one marking on open, are a
// segment: the edit's frames it may mark, a bit for each, and the one
// distance from a frame to its line's number. So a mark costs a bit and a
// memo its bytes, however many marks a list sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "memo.h"
#include "video_list.h"

struct MarkNotes {
    struct List {
        std::string path;  // code page 932, as the editor gives names
        MemoEncoding encoding;
    };
    struct Segment {
        int32_t low;  // of the edit's frames, [low, high]
        int32_t high;
        int64_t listOffset;  // the line's number less the frame
        uint32_t list;
        size_t word;  // the first of its bits' words
    };
    struct Memo {
        int32_t frame;
        uint32_t segment;
        MemoStore::Kept kept;
    };

    std::vector<List> lists;
    // In the order made: a frame a later one noted takes its note.
    std::vector<Segment> segments;
    std::vector<uint64_t> words;
    // By frame up to settledMemos; after it a run's, as they come.
    std::vector<Memo> memos;
    size_t settledMemos = 0;
    MemoStore store;
    // Once settled, the segments by low, and the highest high up to each,
    // so that the ones holding a frame are found at once; empty where
    // memory ran short, and the segments are then looked through.
    std::vector<uint32_t> byLow;
    std::vector<int32_t> highest;

    // The list a run read, with its memos' encoding; the last one again
    // where it is the same. Allocates.
    uint32_t AddList(const std::string& path, MemoEncoding encoding);

    // Starts a segment: marks on the edit's frames [low, high] from list,
    // each frame's line numbered listOffset more. It takes room only at its
    // first mark, so that an object that marks nothing costs nothing.
    void Begin(int32_t low, int32_t high, int64_t listOffset, uint32_t list)
    {
        next = {low, high, listOffset, list, 0};
        pending = true;
    }

    // The frames of the last segment begun that the run marked, a word of
    // reading's bits at a time: frame first + n for each bit n of marked,
    // from the video frames of word's bits. Allocates at the segment's first,
    // and where a line has a memo.
    void AddWord(int64_t first, uint64_t marked, const VideoList& reading, uint64_t word);
    // A marked frame's memo, kept in reading.
    void AddMemo(int32_t frame, const VideoList& reading, const MemoStore::Kept& kept);

    // Makes what was added since findable. Works without memory, only more
    // slowly.
    void Settle() noexcept;

    // The note of a settled frame: false where the plug-in noted none.
    struct Found {
        int64_t listFrame;
        uint32_t list;
        const MemoStore::Kept* memo;  // null for none
    };
    bool Find(int32_t frame, Found* found) const;

    // A found memo as text, into *text. Allocates.
    void MemoText(const Found& found, std::wstring* text) const;

    void Clear() { *this = MarkNotes{}; }

private:
    void Open();
    bool Holds(uint32_t segment, int32_t frame) const;

    Segment next{0, -1, 0, 0, 0};  // begun, not yet open
    bool pending = false;
};

// The notes of the edit now open: one edit at a time, as AviUtl has.
MarkNotes& EditNotes();
