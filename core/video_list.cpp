#include "video_list.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// The decodings' bits in FrameMemos::have.
constexpr unsigned char Bit(Decoding decoding)
{
    return static_cast<unsigned char>(1u << static_cast<unsigned>(decoding));
}

// The slot of the frame of that bit in a table of size slots: its own, or
// the free one where it would go.
size_t SlotOf(const std::vector<uint64_t>& slots, int64_t bit)
{
    size_t mask = slots.size() - 1;
    // Frames near one another stay near, as lists run mostly in order; the
    // bits above the table's size are folded in, so that frames a multiple
    // of it apart do not all meet in one slot.
    auto key = static_cast<uint64_t>(bit);
    auto at = static_cast<size_t>(key ^ (key >> std::countr_zero(slots.size()))) & mask;
    uint64_t tag = (key + 1) << 32;
    while (slots[at] != 0 && (slots[at] >> 32 << 32) != tag) {
        at = (at + 1) & mask;
    }
    return at;
}

// The index of the frame's memos, made where it has none.
uint32_t MemosIndex(VideoList& list, int64_t bit)
{
    std::vector<uint64_t>& slots = list.memoSlots;
    if (!slots.empty()) {
        uint64_t slot = slots[SlotOf(slots, bit)];
        if (slot != 0) {
            return static_cast<uint32_t>(slot);
        }
    }
    if ((list.memos.size() + 1) * 2 > slots.size()) {
        std::vector<uint64_t> grown(std::max<size_t>(64, slots.size() * 2), 0);
        for (uint64_t slot : slots) {
            if (slot != 0) {
                grown[SlotOf(grown, static_cast<int64_t>(slot >> 32) - 1)] = slot;
            }
        }
        slots.swap(grown);
    }
    if (list.withMemos.empty()) {
        list.withMemos.assign(static_cast<size_t>(list.listed.Bits() + 63) / 64, 0);
    }
    auto at = static_cast<uint64_t>(bit);
    list.withMemos[static_cast<size_t>(at / 64)] |= uint64_t{1} << (at % 64);
    list.memos.push_back(VideoList::FrameMemos{});
    auto index = static_cast<uint32_t>(list.memos.size() - 1);
    slots[SlotOf(slots, bit)] = static_cast<uint64_t>(bit + 1) << 32 | index;
    return index;
}

// Keeps the memo for the shown frame of that bit under each decoding
// wanted that the frame has none for, where it is not empty there. The
// list's own decoding, where it has a mark, or UTF-8 is asRead.
void KeepMemo(VideoList& list, int64_t bit, const FrameListMemo& memo, MemoEncoding asRead, unsigned char wanted)
{
    const VideoList::FrameMemos* found = list.MemosOf(bit);
    unsigned char have = found == nullptr ? 0 : found->have;
    unsigned char need = static_cast<unsigned char>(wanted & ~have);
    if (need == 0) {
        return;  // settled
    }
    unsigned char got = 0;
    if ((need & Bit(Decoding::AsRead)) != 0 && MemoHasText(memo.bytes, memo.length, memo.cut, asRead)) {
        got |= Bit(Decoding::AsRead);
    }
    if ((need & Bit(Decoding::AsShiftJis)) != 0 &&
        MemoHasText(memo.bytes, memo.length, memo.cut, MemoEncoding::ShiftJis)) {
        got |= Bit(Decoding::AsShiftJis);
    }
    if (got == 0) {
        return;
    }
    uint32_t index = MemosIndex(list, bit);
    MemoStore::Kept kept = list.store.Store(memo.bytes, memo.length, memo.cut);
    VideoList::FrameMemos& memos = list.memos[index];
    for (Decoding decoding : {Decoding::AsRead, Decoding::AsShiftJis}) {
        if ((got & Bit(decoding)) != 0) {
            memos.memo[static_cast<size_t>(decoding)] = kept;
        }
    }
    memos.have |= got;
}

// Once a list without a mark is known not to be UTF-8, only the Shift_JIS
// memos count. Their bytes stay where they are: nothing is copied, so the
// memory held does not grow.
void DropUtf8Memos(VideoList& list)
{
    for (VideoList::FrameMemos& memos : list.memos) {
        memos.have &= Bit(Decoding::AsShiftJis);
    }
}

// The memos of one reading, as they come.
struct MemoReading {
    VideoList& list;
    // Whether the memos of a list without a byte-order mark are all UTF-8,
    // those of frames no object shows too.
    bool allUtf8 = true;
};

// A byte-order mark says the list's encoding itself.
bool MarkSaysEncoding(const FrameListReader& reader)
{
    return reader.Utf16() || reader.Utf8Mark();
}

void TakeMemo(MemoReading& read, int64_t bit, const FrameListMemo& memo, const FrameListReader& reader)
{
    if (MarkSaysEncoding(reader)) {
        if (bit >= 0) {
            KeepMemo(read.list, bit, memo, reader.Utf16() ? MemoEncoding::Utf16 : MemoEncoding::Utf8,
                     Bit(Decoding::AsRead));
        }
        return;
    }
    if (read.allUtf8 && !MemoIsUtf8(memo.bytes, memo.length, memo.cut)) {
        read.allUtf8 = false;
        DropUtf8Memos(read.list);
    }
    if (bit >= 0) {
        KeepMemo(read.list, bit, memo, MemoEncoding::Utf8,
                 static_cast<unsigned char>((read.allUtf8 ? Bit(Decoding::AsRead) : 0) | Bit(Decoding::AsShiftJis)));
    }
}

}  // namespace

MemoStore::Kept MemoStore::Store(const unsigned char* bytes, size_t size, bool cut)
{
    if (blockSize - used < size) {
        // Not zeroed: a block's pages are touched only as memos fill them.
        // Owned before the list of blocks grows, which may fail.
        std::unique_ptr<unsigned char[]> block(new unsigned char[blockSize]);
        blocks.push_back(std::move(block));
        used = 0;
    }
    Kept kept{static_cast<uint32_t>(blocks.size() - 1), static_cast<uint32_t>(used), static_cast<uint16_t>(size), cut};
    std::memcpy(blocks.back().get() + used, bytes, size);
    used += size;
    return kept;
}

void ReadVideoList(ListFile file, const std::vector<ShownFrames>& objects, VideoList* list)
{
    *list = VideoList{};
    MemoReading reading{*list};
    ReadListedFrames(std::move(file), objects, &list->listed,
                     [&](int32_t, int64_t bit, const FrameListMemo& memo, const FrameListReader& reader) {
                         TakeMemo(reading, bit, memo, reader);
                     });
    const ListedFrames& listed = list->listed;
    list->encoding = listed.utf16                       ? MemoEncoding::Utf16
                     : listed.utf8Mark || reading.allUtf8 ? MemoEncoding::Utf8
                                                          : MemoEncoding::ShiftJis;
}

const VideoList::FrameMemos* VideoList::MemosOf(int64_t bit) const
{
    if (memoSlots.empty()) {
        return nullptr;
    }
    uint64_t slot = memoSlots[SlotOf(memoSlots, bit)];
    return slot == 0 ? nullptr : &memos[static_cast<uint32_t>(slot)];
}

const MemoStore::Kept* ChosenMemo(const VideoList& list, int64_t bit)
{
    const VideoList::FrameMemos* memos = list.HasMemos(bit) ? list.MemosOf(bit) : nullptr;
    // Shift_JIS only ever for a list without a mark.
    Decoding decoding = list.encoding == MemoEncoding::ShiftJis ? Decoding::AsShiftJis : Decoding::AsRead;
    if (memos == nullptr || (memos->have & Bit(decoding)) == 0) {
        return nullptr;
    }
    return &memos->memo[static_cast<size_t>(decoding)];
}

void FrameMemo(const VideoList& list, int64_t bit, std::wstring* memo)
{
    memo->clear();
    if (const MemoStore::Kept* kept = ChosenMemo(list, bit)) {
        MemoTextInto(list.store.Bytes(*kept), kept->size, kept->cut, list.encoding, memo);
    }
}
