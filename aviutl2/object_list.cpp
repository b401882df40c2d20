#include "object_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "frame_list_reader.h"
#include "timeline_rules.h"

namespace {

// Reads an opened list, and closes it whatever ends the read.
struct OpenReader {
    explicit OpenReader(ListFileHandle file) { reader.Start(file); }
    ~OpenReader() { reader.Close(); }
    OpenReader(const OpenReader&) = delete;
    OpenReader& operator=(const OpenReader&) = delete;

    FrameListReader reader;
};

// The frames kept so far, all within the span: a bit each over a window of
// the span, and a list of those outside it, thinned out (sorted, each once)
// each time it doubles. At each thinning the list folds into the window,
// grown to take it in, where the bits take no more room than the frames
// would as a list; so what is kept grows with the distinct frames, and a list
// that names the same few frames again and again soon sets bits alone.
struct FrameSet {
    // Below this many the list is never thinned out: a few hundred KB.
    static constexpr size_t fewest = size_t{1} << 16;
    static constexpr int64_t wordBits = 64;

    explicit FrameSet(const OBJECT_LAYER_FRAME& span) : spanFirst(span.start), spanLast(span.end) {}

    void Add(int frame)
    {
        int64_t at = int64_t{frame} - windowFirst;
        if (at >= 0 && at < windowLength) {
            uint64_t& word = bits[static_cast<size_t>(at / wordBits)];
            uint64_t bit = uint64_t{1} << (at % wordBits);
            count += (word & bit) == 0 ? 1 : 0;
            word |= bit;
            return;
        }
        frames.push_back(frame);
        if (frames.size() >= thinAt) {
            Thin();
        }
    }

    void Thin()
    {
        SortUnique(frames);
        if (!Fold()) {
            thinAt = std::max(fewest, 2 * frames.size());
        }
    }

    // Takes the list into the window, grown to hold both, where its bits
    // take no more room than the distinct frames would as a list. The window
    // grows to twice what is needed where that still holds, so that a list
    // that moves on steadily regrows it only now and then.
    bool Fold()
    {
        if (frames.empty()) {
            return true;
        }
        int64_t low = frames.front();
        int64_t high = frames.back();
        if (windowLength > 0) {
            low = std::min(low, windowFirst);
            high = std::max(high, windowFirst + windowLength - 1);
        }
        uint64_t distinct = count + frames.size();
        auto fits = [&](int64_t length) { return uint64_t(length) / 8 <= distinct * sizeof(int); };
        if (!fits(high - low + 1)) {
            return false;
        }
        int64_t grow = high - low + 1;
        int64_t newLow = std::min(low, std::max(spanFirst, low - grow / 2));
        int64_t newHigh = std::max(high, std::min(spanLast, high + grow / 2));
        if (!fits(newHigh - newLow + 1)) {
            newLow = low;
            newHigh = high;
        }
        // Whole words from a multiple of 64 past the span's start, so that
        // the old window's words copy over as they are.
        newLow = spanFirst + (newLow - spanFirst) / wordBits * wordBits;
        int64_t words = (newHigh - newLow) / wordBits + 1;
        std::vector<uint64_t> grown(static_cast<size_t>(words), 0);
        if (windowLength > 0) {
            std::copy(bits.begin(), bits.end(), grown.begin() + (windowFirst - newLow) / wordBits);
        }
        bits.swap(grown);
        windowFirst = newLow;
        windowLength = words * wordBits;
        std::vector<int> outside;
        outside.swap(frames);
        for (int frame : outside) {
            Add(frame);
        }
        thinAt = fewest;
        return true;
    }

    // Ascending, each once.
    std::vector<int> Finish()
    {
        SortUnique(frames);
        std::vector<int> sorted;
        sorted.reserve(static_cast<size_t>(count) + frames.size());
        auto outside = frames.begin();
        for (size_t word = 0; word < bits.size(); ++word) {
            for (uint64_t rest = bits[word]; rest != 0; rest &= rest - 1) {
                int64_t at = static_cast<int64_t>(word) * wordBits + std::countr_zero(rest);
                int frame = static_cast<int>(windowFirst + at);
                for (; outside != frames.end() && *outside < frame; ++outside) {
                    sorted.push_back(*outside);
                }
                sorted.push_back(frame);
            }
        }
        sorted.insert(sorted.end(), outside, frames.end());
        std::vector<uint64_t>().swap(bits);
        std::vector<int>().swap(frames);
        return sorted;
    }

    int64_t spanFirst;
    int64_t spanLast;
    // The window: bits for [windowFirst, windowFirst + windowLength), of
    // which count are set. Empty until the list first folds into it.
    int64_t windowFirst = 0;
    int64_t windowLength = 0;
    std::vector<uint64_t> bits;
    uint64_t count = 0;
    std::vector<int> frames;  // outside the window
    size_t thinAt = fewest;
};

// Copies a memo's bytes into the list's blocks.
ObjectList::Kept Store(ObjectList& list, const unsigned char* bytes, size_t size, bool cut)
{
    if (ObjectList::blockSize - list.blockUsed < size) {
        // Not zeroed: a block's pages are touched only as memos fill them.
        // Owned before the list grows, which may fail.
        std::unique_ptr<unsigned char[]> block(new unsigned char[ObjectList::blockSize]);
        list.memoBlocks.push_back(std::move(block));
        list.blockUsed = 0;
    }
    ObjectList::Kept kept{static_cast<uint32_t>(list.memoBlocks.size() - 1), static_cast<uint32_t>(list.blockUsed),
                          static_cast<uint16_t>(size), cut};
    std::memcpy(list.memoBlocks.back().get() + list.blockUsed, bytes, size);
    list.blockUsed += size;
    return kept;
}

const unsigned char* Bytes(const ObjectList& list, const ObjectList::Kept& kept)
{
    return list.memoBlocks[kept.block].get() + kept.at;
}

constexpr unsigned char asRead = 1;     // memo[0]
constexpr unsigned char asShiftJis = 2;  // memo[1]

// Keeps the memo for the frame under each decoding still wanted that the
// frame has none for, where it is not empty there.
void KeepMemo(ObjectList& list, int frame, const FrameListMemo& memo, MemoEncoding first, unsigned char wanted)
{
    auto found = list.memos.find(frame);
    unsigned char have = found == list.memos.end() ? 0 : found->second.have;
    unsigned char need = static_cast<unsigned char>(wanted & ~have);
    if (need == 0) {
        return;  // settled
    }
    unsigned char got = 0;
    if ((need & asRead) != 0 && MemoHasText(memo.bytes, memo.length, memo.cut, first)) {
        got |= asRead;
    }
    if ((need & asShiftJis) != 0 && MemoHasText(memo.bytes, memo.length, memo.cut, MemoEncoding::ShiftJis)) {
        got |= asShiftJis;
    }
    if (got == 0) {
        return;
    }
    if (found == list.memos.end()) {
        found = list.memos.emplace(frame, ObjectList::FrameMemos{}).first;
    }
    ObjectList::Kept kept = Store(list, memo.bytes, memo.length, memo.cut);
    for (int n = 0; n < 2; ++n) {
        if ((got & (1 << n)) != 0) {
            found->second.memo[n] = kept;
        }
    }
    found->second.have |= got;
}

// Once a list without a mark is known not to be UTF-8, only the Shift_JIS
// memos are kept.
void DropUtf8Memos(ObjectList& list)
{
    ObjectList kept;
    for (auto at = list.memos.begin(); at != list.memos.end();) {
        ObjectList::FrameMemos& memos = at->second;
        if ((memos.have & asShiftJis) == 0) {
            at = list.memos.erase(at);
            continue;
        }
        ObjectList::Kept& memo = memos.memo[1];
        memo = Store(kept, Bytes(list, memo), memo.size, memo.cut);
        memos.have = asShiftJis;
        ++at;
    }
    list.memoBlocks = std::move(kept.memoBlocks);
    list.blockUsed = kept.blockUsed;
}

}  // namespace

void SortUnique(std::vector<int>& frames)
{
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
}

void ReadObjectList(ListFileHandle file, const OBJECT_LAYER_FRAME& span, int64_t shift, int videoFrames,
                    ObjectList* list)
{
    OpenReader open(file);
    FrameListReader& reader = open.reader;
    FrameListMemo memo;
    FrameSet kept(span);
    // Locals, which the calls to NextWithMemo cannot touch, stay in registers.
    const int64_t first = span.start;
    const int64_t last = span.end;
    int64_t outside = 0;
    // Whether the memos of a list without a byte-order mark are all UTF-8,
    // those of frames outside the object too.
    bool allUtf8 = true;
    int32_t entry;
    while (reader.NextWithMemo(&entry, &memo)) {
        // A list with a byte-order mark says its encoding itself.
        bool marked = reader.Utf16() || reader.Utf8Mark();
        if (memo.length != 0 && allUtf8 && !marked && !MemoIsUtf8(memo.bytes, memo.length, memo.cut)) {
            allUtf8 = false;
            DropUtf8Memos(*list);
        }
        int64_t frame;
        if (!LandsInside(entry, first, last, shift, videoFrames, &frame)) {
            ++outside;
            continue;
        }
        kept.Add(static_cast<int>(frame));
        if (memo.length == 0) {
            continue;
        }
        if (marked) {
            KeepMemo(*list, static_cast<int>(frame), memo, reader.Utf16() ? MemoEncoding::Utf16 : MemoEncoding::Utf8,
                     asRead);
        } else {
            KeepMemo(*list, static_cast<int>(frame), memo, MemoEncoding::Utf8,
                     static_cast<unsigned char>((allUtf8 ? asRead : 0) | asShiftJis));
        }
    }
    list->frames = kept.Finish();
    list->outside = outside;
    list->readFailed = reader.ReadFailed();
    bool marked = reader.Utf16() || reader.Utf8Mark();
    list->encoding = reader.Utf16()               ? MemoEncoding::Utf16
                     : marked || allUtf8          ? MemoEncoding::Utf8
                                                  : MemoEncoding::ShiftJis;
}

void FrameMemo(const ObjectList& list, int frame, std::wstring* memo)
{
    memo->clear();
    auto found = list.memos.find(frame);
    if (found == list.memos.end()) {
        return;
    }
    // Shift_JIS only ever for a list without a mark.
    int which = list.encoding == MemoEncoding::ShiftJis ? 1 : 0;
    const ObjectList::FrameMemos& memos = found->second;
    if ((memos.have & (1 << which)) == 0) {
        return;
    }
    const ObjectList::Kept& kept = memos.memo[which];
    MemoTextInto(Bytes(list, kept), kept.size, kept.cut, list.encoding, memo);
}
