#include "object_list.h"

#include <algorithm>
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

// The frames kept so far, all within the span: a list that grows, thinned
// out each time it doubles, or a bit for each frame of the span once the
// bits take no more room than the list would.
struct FrameSet {
    // Below this many the list is never thinned out: a few hundred KB.
    static constexpr size_t fewest = size_t{1} << 16;

    explicit FrameSet(const OBJECT_LAYER_FRAME& span)
        : first(span.start), length(static_cast<uint64_t>(int64_t{span.end} - span.start + 1))
    {
    }

    void SetBit(int frame)
    {
        uint64_t at = static_cast<uint64_t>(int64_t{frame} - first);
        bits[at / 64] |= uint64_t{1} << (at % 64);
    }

    void Add(int frame)
    {
        if (!bits.empty()) {
            SetBit(frame);
            return;
        }
        frames.push_back(frame);
        if (frames.size() >= thinAt) {
            Thin();
        }
    }

    bool BitsFit() const { return length / 8 <= frames.size() * sizeof(int); }

    void ToBits()
    {
        bits.assign(static_cast<size_t>(length / 64 + 1), 0);
        for (int frame : frames) {
            SetBit(frame);
        }
        std::vector<int>().swap(frames);
    }

    void Thin()
    {
        if (BitsFit()) {
            ToBits();
            return;
        }
        SortUnique(frames);
        thinAt = std::max(fewest, 2 * frames.size());
    }

    // Ascending, each once.
    std::vector<int> Finish()
    {
        if (bits.empty() && !BitsFit()) {
            SortUnique(frames);
            return std::move(frames);
        }
        if (bits.empty()) {
            ToBits();
        }
        std::vector<int> sorted;
        for (size_t word = 0; word < bits.size(); ++word) {
            for (uint64_t rest = bits[word]; rest != 0; rest &= rest - 1) {
                int64_t at = static_cast<int64_t>(word * 64) + __builtin_ctzll(rest);
                sorted.push_back(static_cast<int>(first + at));
            }
        }
        std::vector<uint64_t>().swap(bits);
        return sorted;
    }

    int64_t first;
    uint64_t length;
    std::vector<int> frames;
    size_t thinAt = fewest;
    std::vector<uint64_t> bits;  // empty until the bits fit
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
