#include "mark_notes.h"

#include <algorithm>

uint32_t MarkNotes::AddList(const std::string& path, MemoEncoding encoding)
{
    if (lists.empty() || lists.back().path != path || lists.back().encoding != encoding) {
        lists.push_back({path, encoding});
    }
    return static_cast<uint32_t>(lists.size() - 1);
}

void MarkNotes::Add(int32_t frame, int32_t listFrame, uint32_t list, const VideoList& reading, int64_t bit)
{
    MemoStore::Kept memo{0, 0, 0, false};
    if (const MemoStore::Kept* kept = ChosenMemo(reading, bit)) {
        memo = store.Store(reading.store.Bytes(*kept), kept->size, kept->cut);
    }
    notes.push_back({frame, listFrame, list, memo});
}

void MarkNotes::Settle() noexcept
{
    auto byFrame = [](const Note& a, const Note& b) { return a.frame < b.frame; };
    auto added = notes.begin() + static_cast<std::ptrdiff_t>(settled);
    // Both take a buffer where one is to be had and manage without.
    std::stable_sort(added, notes.end(), byFrame);
    std::inplace_merge(notes.begin(), added, notes.end(), byFrame);
    // Of a frame's notes, the latest is last among its equals.
    size_t kept = 0;
    for (size_t n = 0; n < notes.size(); ++n) {
        if (n + 1 < notes.size() && notes[n + 1].frame == notes[n].frame) {
            continue;
        }
        notes[kept++] = notes[n];
    }
    notes.resize(kept);
    settled = kept;
}

const MarkNotes::Note* MarkNotes::Find(int32_t frame) const
{
    auto end = notes.begin() + static_cast<std::ptrdiff_t>(settled);
    auto found = std::lower_bound(notes.begin(), end, frame, [](const Note& note, int32_t f) { return note.frame < f; });
    return found != end && found->frame == frame ? &*found : nullptr;
}

void MarkNotes::MemoText(const Note& note, std::wstring* text) const
{
    text->clear();
    if (note.memo.size != 0 || note.memo.cut) {
        MemoTextInto(store.Bytes(note.memo), note.memo.size, note.memo.cut, lists[note.list].encoding, text);
    }
}

MarkNotes& EditNotes()
{
    static MarkNotes notes;
    return notes;
}
