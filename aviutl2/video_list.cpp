#include "video_list.h"

#include <cstring>
#include <utility>

namespace {

// The decodings' bits in FrameMemos::have.
constexpr unsigned char Bit(Decoding decoding)
{
    return static_cast<unsigned char>(1u << static_cast<unsigned>(decoding));
}

// Keeps the memo for the frame under each decoding wanted that the frame has
// none for, where it is not empty there. The list's own decoding, where it
// has a mark, or UTF-8 is asRead.
void KeepMemo(VideoList& list, int frame, const FrameListMemo& memo, MemoEncoding asRead, unsigned char wanted)
{
    auto found = list.memos.find(frame);
    unsigned char have = found == list.memos.end() ? 0 : found->second.have;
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
    if (found == list.memos.end()) {
        found = list.memos.emplace(frame, VideoList::FrameMemos{}).first;
    }
    MemoStore::Kept kept = list.store.Store(memo.bytes, memo.length, memo.cut);
    for (Decoding decoding : {Decoding::AsRead, Decoding::AsShiftJis}) {
        if ((got & Bit(decoding)) != 0) {
            found->second.memo[static_cast<size_t>(decoding)] = kept;
        }
    }
    found->second.have |= got;
}

// Once a list without a mark is known not to be UTF-8, only the Shift_JIS
// memos count. Their bytes stay where they are: nothing is copied, so the
// memory held does not grow.
void DropUtf8Memos(VideoList& list)
{
    for (auto at = list.memos.begin(); at != list.memos.end();) {
        VideoList::FrameMemos& memos = at->second;
        if ((memos.have & Bit(Decoding::AsShiftJis)) == 0) {
            at = list.memos.erase(at);
            continue;
        }
        memos.have = Bit(Decoding::AsShiftJis);
        ++at;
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

void TakeMemo(void* context, int32_t frame, bool shown, const FrameListMemo& memo, const FrameListReader& reader)
{
    MemoReading& read = *static_cast<MemoReading*>(context);
    if (MarkSaysEncoding(reader)) {
        if (shown) {
            KeepMemo(read.list, frame, memo, reader.Utf16() ? MemoEncoding::Utf16 : MemoEncoding::Utf8,
                     Bit(Decoding::AsRead));
        }
        return;
    }
    if (read.allUtf8 && !MemoIsUtf8(memo.bytes, memo.length, memo.cut)) {
        read.allUtf8 = false;
        DropUtf8Memos(read.list);
    }
    if (shown) {
        KeepMemo(read.list, frame, memo, MemoEncoding::Utf8,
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

void ReadVideoList(ListFileHandle file, const std::vector<ListTarget>& targets, VideoList* list)
{
    *list = VideoList{};
    for (const ListTarget& target : targets) {
        list->shown.push_back(ShownByObject(target.span.start, target.span.end, target.shift, target.videoFrames));
    }
    MemoReading reading{*list};
    ReadListedFramesWithMemos(file, list->shown, TakeMemo, &reading, &list->listed);
    const ListedFrames& listed = list->listed;
    list->encoding = listed.utf16                       ? MemoEncoding::Utf16
                     : listed.utf8Mark || reading.allUtf8 ? MemoEncoding::Utf8
                                                          : MemoEncoding::ShiftJis;
}

void FrameMemo(const VideoList& list, int videoFrame, std::wstring* memo)
{
    memo->clear();
    if (list.memos.empty()) {
        return;
    }
    auto found = list.memos.find(videoFrame);
    if (found == list.memos.end()) {
        return;
    }
    // Shift_JIS only ever for a list without a mark.
    Decoding decoding = list.encoding == MemoEncoding::ShiftJis ? Decoding::AsShiftJis : Decoding::AsRead;
    const VideoList::FrameMemos& memos = found->second;
    if ((memos.have & Bit(decoding)) == 0) {
        return;
    }
    const MemoStore::Kept& kept = memos.memo[static_cast<size_t>(decoding)];
    MemoTextInto(list.store.Bytes(kept), kept.size, kept.cut, list.encoding, memo);
}
