// What the plug-in knows of the marks it set from a list since the file was
// opened, by the command or by the marking on open: for each such frame,
// the list's file, the number on its line and the line's memo, for the mark
// list to show beside the mark. Kept in memory only, and dropped when the
// file closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "memo.h"
#include "video_list.h"

struct MarkNotes {
    struct Note {
        int32_t frame;      // of the edit
        int32_t listFrame;  // the number on the list's line
        uint32_t list;
        MemoStore::Kept memo;  // size 0 and not cut for none
    };
    struct List {
        std::string path;  // code page 932, as the editor gives names
        MemoEncoding encoding;
    };
    std::vector<List> lists;
    // By frame, one a frame, up to settled; after it a run's, as they come.
    std::vector<Note> notes;
    size_t settled = 0;
    MemoStore store;

    // The list a run read, with its memos' encoding; the last one again
    // where it is the same. Allocates.
    uint32_t AddList(const std::string& path, MemoEncoding encoding);

    // A frame the run marked from the video frame of that bit in reading,
    // which the line listFrame named. Allocates.
    void Add(int32_t frame, int32_t listFrame, uint32_t list, const VideoList& reading, int64_t bit);

    // Sorts the run's notes in among the rest; a frame noted again keeps
    // its latest note. Works without memory, only more slowly.
    void Settle() noexcept;

    // The settled note of a frame; null for none.
    const Note* Find(int32_t frame) const;

    // The memo of a note as text, into *text. Allocates.
    void MemoText(const Note& note, std::wstring* text) const;

    void Clear() { *this = MarkNotes{}; }
};

// The notes of the edit now open: one edit at a time, as AviUtl has.
MarkNotes& EditNotes();
