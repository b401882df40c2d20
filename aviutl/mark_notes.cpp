#include "mark_notes.h"

#include <algorithm>
#include <bit>

#include "mark_run.h"

uint32_t MarkNotes::AddList(const std::string& path, MemoEncoding encoding)
{
    if (lists.empty() || lists.back().path != path || lists.back().encoding != encoding) {
        lists.push_back({path, encoding});
    }
    return static_cast<uint32_t>(lists.size() - 1);
}

void MarkNotes::Open()
{
    next.word = words.size();
    words.resize(next.word + static_cast<size_t>((int64_t{next.high} - next.low) / 64 + 1), 0);
    segments.push_back(next);
    pending = false;
}

void MarkNotes::AddMemo(int32_t frame, const VideoList& reading, const MemoStore::Kept& kept)
{
    Memo memo{frame, static_cast<uint32_t>(segments.size() - 1), store.Store(reading.store.Bytes(kept), kept.size, kept.cut)};
    memos.push_back(memo);
}

void MarkNotes::AddWord(int64_t first, uint64_t marked, const VideoList& reading, uint64_t word)
{
    if (pending) {
        Open();
    } else if (segments.empty()) {
        return;  // a file's close inside the run took its segment
    }
    const Segment& segment = segments.back();
    // A pass inside the run may have begun a segment of its own: only its
    // frames are taken.
    const int64_t from = std::max<int64_t>(0, segment.low - first);
    const int64_t to = std::min<int64_t>(63, segment.high - first);
    if (from > to) {
        return;
    }
    marked &= (~uint64_t{0} << from) & (~uint64_t{0} >> (63 - to));
    if (marked == 0) {
        return;
    }
    // Into the segment's words from its frame low on.
    GiveBits(words.data() + segment.word, first - segment.low, marked);
    if (reading.withMemos.empty()) {
        return;
    }
    for (uint64_t bits = marked; bits != 0; bits &= bits - 1) {
        const int at = std::countr_zero(bits);
        const auto bit = static_cast<int64_t>(word * 64) + at;
        if (!reading.HasMemos(bit)) {
            continue;  // asked here, with no call: a list with one memo costs that line only
        }
        if (const MemoStore::Kept* kept = ChosenMemo(reading, bit)) {
            AddMemo(static_cast<int32_t>(first + at), reading, *kept);
        }
    }
}

void MarkNotes::Settle() noexcept
{
    auto byFrame = [](const Memo& a, const Memo& b) { return a.frame < b.frame; };
    auto added = memos.begin() + static_cast<std::ptrdiff_t>(settledMemos);
    // A run's marks come mostly in order. Both take a buffer where one is
    // to be had and manage without.
    if (!std::is_sorted(added, memos.end(), byFrame)) {
        std::stable_sort(added, memos.end(), byFrame);
    }
    if (added != memos.begin() && added != memos.end() && byFrame(*added, *(added - 1))) {
        std::inplace_merge(memos.begin(), added, memos.end(), byFrame);
    }
    settledMemos = memos.size();
    try {
        byLow.resize(segments.size());
        highest.resize(segments.size());
    } catch (...) {
        byLow.clear();
        highest.clear();
        return;
    }
    for (uint32_t n = 0; n < byLow.size(); ++n) {
        byLow[n] = n;
    }
    // Few segments, and in order already where the objects are.
    std::stable_sort(byLow.begin(), byLow.end(),
                     [&](uint32_t a, uint32_t b) { return segments[a].low < segments[b].low; });
    int32_t high = INT32_MIN;
    for (size_t n = 0; n < byLow.size(); ++n) {
        high = std::max(high, segments[byLow[n]].high);
        highest[n] = high;
    }
}

bool MarkNotes::Holds(uint32_t segment, int32_t frame) const
{
    const Segment& held = segments[segment];
    if (frame < held.low || frame > held.high) {
        return false;
    }
    auto at = static_cast<size_t>(frame - held.low);
    return (words[held.word + at / 64] >> (at % 64) & 1) != 0;
}

bool MarkNotes::Find(int32_t frame, Found* found) const
{
    // The latest segment that noted the frame.
    int64_t owner = -1;
    if (byLow.size() == segments.size()) {
        // Back from the last segment starting at or before the frame, while
        // one before may still reach it.
        auto after = std::upper_bound(byLow.begin(), byLow.end(), frame,
                                      [&](int32_t f, uint32_t s) { return f < segments[s].low; });
        for (auto n = static_cast<size_t>(after - byLow.begin()); n > 0 && highest[n - 1] >= frame; --n) {
            uint32_t segment = byLow[n - 1];
            if (segment > owner && Holds(segment, frame)) {
                owner = segment;
            }
        }
    } else {
        for (uint32_t segment = 0; segment < segments.size(); ++segment) {
            if (Holds(segment, frame)) {
                owner = segment;
            }
        }
    }
    if (owner < 0) {
        return false;
    }
    const Segment& segment = segments[static_cast<size_t>(owner)];
    found->listFrame = frame + segment.listOffset;
    found->list = segment.list;
    found->memo = nullptr;
    auto end = memos.begin() + static_cast<std::ptrdiff_t>(settledMemos);
    for (auto memo = std::lower_bound(memos.begin(), end, frame, [](const Memo& m, int32_t f) { return m.frame < f; });
         memo != end && memo->frame == frame; ++memo) {
        if (memo->segment == owner) {
            found->memo = &memo->kept;
        }
    }
    return true;
}

void MarkNotes::MemoText(const Found& found, std::wstring* text) const
{
    text->clear();
    if (found.memo != nullptr) {
        MemoTextInto(store.Bytes(*found.memo), found.memo->size, found.memo->cut, lists[found.list].encoding, text);
    }
}

MarkNotes& EditNotes()
{
    static MarkNotes notes;
    return notes;
}
