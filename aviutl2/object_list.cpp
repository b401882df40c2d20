#include "object_list.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "frame_list_reader.h"
#include "timeline_rules.h"

void SortUnique(std::vector<int>& frames)
{
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
}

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
    // Below this many the list is never thinned out on a long span: a few
    // hundred KB.
    static constexpr size_t neverThinBelow = size_t{1} << 16;
    static constexpr int64_t wordBits = 64;

    explicit FrameSet(const OBJECT_LAYER_FRAME& span)
        : spanFirst(span.start),
          spanLast(span.end),
          // A short span's bits take no more room than a few frames: the
          // first thinning comes once the list is as large as they are.
          firstThinning(static_cast<size_t>(
              std::clamp<int64_t>((int64_t{span.end} - span.start + 1) / 32, 64, int64_t{neverThinBelow}))),
          thinAt(firstThinning)
    {
    }

    // Frames inside the window are set there by the reading itself
    // (Landing, below), which keeps the window in registers; this takes
    // those outside it.
    [[gnu::noinline]] void AddOutside(int frame)
    {
        frames.push_back(frame);
        if (frames.size() >= thinAt) {
            SortAndFold();
        }
    }

    void SortAndFold()
    {
        SortUnique(frames);
        if (!Fold()) {
            thinAt = std::max(firstThinning, 2 * frames.size());
        }
    }

    // Takes the list into the window, grown to hold both, where its bits
    // take no more room than the distinct frames would as a list. The window
    // grows as far as that allows, about both ends, so that a list that
    // moves on steadily regrows it only now and then.
    bool Fold()
    {
        if (frames.empty()) {
            return true;
        }
        int64_t low = frames.front();
        int64_t high = frames.back();
        if (windowLength > 0) {
            low = std::min(low, windowFirst);
            high = std::max(high, windowFirst + static_cast<int64_t>(windowLength) - 1);
        }
        uint64_t distinct = count + frames.size();
        // Bits that take at most what the distinct frames would as ints.
        int64_t room = static_cast<int64_t>(std::min<uint64_t>(distinct * sizeof(int) * 8, uint64_t{1} << 40));
        int64_t needed = high - low + 1;
        if (needed > room) {
            return false;
        }
        int64_t extra = std::min(room, spanLast - spanFirst + 1) - needed;
        int64_t newLow = low - extra / 2;
        int64_t newHigh = high + (extra - extra / 2);
        if (newLow < spanFirst) {
            newHigh = std::min(spanLast, newHigh + (spanFirst - newLow));
            newLow = spanFirst;
        }
        if (newHigh > spanLast) {
            newLow = std::max(spanFirst, newLow - (newHigh - spanLast));
            newHigh = spanLast;
        }
        newLow = std::min(newLow, low);
        newHigh = std::max(newHigh, high);
        // Whole words from a multiple of 64 past the span's start, so that
        // the old window's words copy over as they are.
        newLow = spanFirst + (newLow - spanFirst) / wordBits * wordBits;
        int64_t words = (newHigh - newLow) / wordBits + 1;
        std::vector<uint64_t> grown(static_cast<size_t>(words), 0);
        if (windowLength > 0) {
            std::copy(bits.begin(), bits.end(), grown.begin() + static_cast<ptrdiff_t>((windowFirst - newLow) / wordBits));
        }
        bits.swap(grown);
        windowFirst = newLow;
        windowLength = static_cast<uint64_t>(words * wordBits);
        // Every frame of the list lies in the window now.
        for (int frame : frames) {
            auto at = static_cast<uint64_t>(int64_t{frame} - windowFirst);
            bits[static_cast<size_t>(at / wordBits)] |= uint64_t{1} << (at % wordBits);
        }
        count += frames.size();
        std::vector<int>().swap(frames);
        thinAt = firstThinning;
        return true;
    }

    // The frames into the list, the window's bits as they are.
    void Finish(ObjectList* list)
    {
        SortUnique(frames);
        list->frameCount = static_cast<size_t>(count) + frames.size();
        list->bits = std::move(bits);
        list->bitsFirst = windowFirst;
        list->frames = std::move(frames);
    }

    int64_t spanFirst;
    int64_t spanLast;
    // The window: bits for [windowFirst, windowFirst + windowLength), of
    // which count are set. Empty until the list first folds into it.
    int64_t windowFirst = 0;
    uint64_t windowLength = 0;
    std::vector<uint64_t> bits;
    uint64_t count = 0;
    std::vector<int> frames;  // outside the window
    size_t firstThinning;
    size_t thinAt;
};

// The decodings' bits in FrameMemos::have.
constexpr unsigned char Bit(Decoding decoding)
{
    return static_cast<unsigned char>(1u << static_cast<unsigned>(decoding));
}

// Keeps the memo for the frame under each decoding wanted that the frame has
// none for, where it is not empty there. The list's own decoding, where it
// has a mark, or UTF-8 is asRead.
void KeepMemo(ObjectList& list, int frame, const FrameListMemo& memo, MemoEncoding asRead, unsigned char wanted)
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
        found = list.memos.emplace(frame, ObjectList::FrameMemos{}).first;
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
void DropUtf8Memos(ObjectList& list)
{
    for (auto at = list.memos.begin(); at != list.memos.end();) {
        ObjectList::FrameMemos& memos = at->second;
        if ((memos.have & Bit(Decoding::AsShiftJis)) == 0) {
            at = list.memos.erase(at);
            continue;
        }
        memos.have = Bit(Decoding::AsShiftJis);
        ++at;
    }
}

// Which targets an entry may land in: the entries cut into pieces where any
// target's begin or end, each piece with the targets over it. Lists run in
// order mostly, so the piece of the entry before is tried first.
struct Dispatch {
    explicit Dispatch(const std::vector<ListTarget>& targets)
    {
        std::vector<int64_t> lows(targets.size());
        std::vector<int64_t> highs(targets.size());
        for (size_t k = 0; k < targets.size(); ++k) {
            const ListTarget& target = targets[k];
            uint64_t width;
            int64_t offset;
            if (EntriesLanding(target.span.start, target.span.end, target.shift, target.videoFrames, &lows[k],
                               &width, &offset)) {
                highs[k] = lows[k] + static_cast<int64_t>(width);
                starts.push_back(lows[k]);
                starts.push_back(highs[k] + 1);
            } else {
                highs[k] = lows[k] - 1;  // over no piece
            }
        }
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        pieces.resize(starts.size());
        // Each target over the pieces from its low to its high, found by
        // their starts, so that objects laid end to end cost no more than
        // their number.
        for (size_t k = 0; k < targets.size(); ++k) {
            auto first = std::lower_bound(starts.begin(), starts.end(), lows[k]);
            for (auto at = first; at != starts.end() && *at <= highs[k]; ++at) {
                pieces[static_cast<size_t>(at - starts.begin())].push_back(k);
            }
        }
    }

    // The targets over entry's piece; null for none.
    const std::vector<size_t>* At(int64_t entry)
    {
        if (starts.empty() || entry < starts.front() || entry >= starts.back()) {
            return nullptr;
        }
        if (entry < starts[last] || entry >= starts[last + 1]) {
            last = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), entry) - starts.begin()) - 1;
        }
        return &pieces[last];
    }

    std::vector<int64_t> starts;
    std::vector<std::vector<size_t>> pieces;
    size_t last = 0;
};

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

namespace {

// What one reading of a list shares between its objects: the reader, the
// entry's memo, and what is known of the list's encoding.
struct ListRead {
    FrameListReader& reader;
    std::vector<ObjectList>& lists;
    FrameListMemo memo;
    // Whether the memos of a list without a byte-order mark are all UTF-8,
    // those of frames outside every object too.
    bool allUtf8 = true;

    // A list with a byte-order mark says its encoding itself.
    bool MarkSaysEncoding() const { return reader.Utf16() || reader.Utf8Mark(); }

    // Once for each memo that is not empty, before it is kept.
    void SeeMemo()
    {
        if (allUtf8 && !MarkSaysEncoding() && !MemoIsUtf8(memo.bytes, memo.length, memo.cut)) {
            allUtf8 = false;
            for (ObjectList& list : lists) {
                DropUtf8Memos(list);
            }
        }
    }

    void Keep(size_t k, int64_t frame)
    {
        if (MarkSaysEncoding()) {
            KeepMemo(lists[k], static_cast<int>(frame), memo, reader.Utf16() ? MemoEncoding::Utf16 : MemoEncoding::Utf8,
                     Bit(Decoding::AsRead));
        } else {
            KeepMemo(lists[k], static_cast<int>(frame), memo, MemoEncoding::Utf8,
                     static_cast<unsigned char>((allUtf8 ? Bit(Decoding::AsRead) : 0) | Bit(Decoding::AsShiftJis)));
        }
    }
};

// One object's bounds and window of bits, copied out of its FrameSet into a
// local, which the calls to NextWithMemo cannot touch, so that they stay in
// registers; Put gives them back.
struct Landing {
    void Take(const ListTarget& target, FrameSet& from, int64_t landedBefore)
    {
        set = &from;
        EntriesLanding(target.span.start, target.span.end, target.shift, target.videoFrames, &low, &width, &offset);
        landed = landedBefore;
        TakeWindow();
    }

    void TakeWindow()
    {
        toWindow = offset - set->windowFirst;
        windowLength = set->windowLength;
        bits = set->bits.data();
        count = set->count;
        word = 0;
        wordBits = windowLength != 0 ? bits[0] : 0;
    }

    // The word being set back into the window.
    void PutWord()
    {
        if (windowLength != 0) {
            bits[word] = wordBits;
        }
    }

    void Put(int64_t* landedNow)
    {
        PutWord();
        set->count = count;
        *landedNow = landed;
    }

    // Where entry lands, into *frame, kept; false where it is not the object's.
    bool Land(int32_t entry, int64_t* frame)
    {
        if (static_cast<uint64_t>(entry - low) > width) {
            return false;
        }
        ++landed;
        *frame = entry + offset;
        auto at = static_cast<uint64_t>(entry + toWindow);
        if (at < windowLength) {
            // Entries close together set bits of one word, which stays in a
            // register until another is needed.
            if (size_t needed = static_cast<size_t>(at / FrameSet::wordBits); needed != word) {
                bits[word] = wordBits;
                word = needed;
                wordBits = bits[word];
            }
            uint64_t bit = uint64_t{1} << (at % FrameSet::wordBits);
            count += (wordBits & bit) == 0;
            wordBits |= bit;
            return true;
        }
        PutWord();
        set->count = count;
        set->AddOutside(static_cast<int>(*frame));
        TakeWindow();
        return true;
    }

    FrameSet* set = nullptr;
    // The entries that land, [low, low + width], each on entry + offset.
    int64_t low = 0;
    uint64_t width = 0;
    int64_t offset = 0;
    int64_t landed = 0;
    // entry + toWindow is the entry's frame's place in the window.
    int64_t toWindow = 0;
    uint64_t windowLength = 0;
    uint64_t* bits = nullptr;
    uint64_t count = 0;
    // The window's word last set, as it now is, while the window has words.
    size_t word = 0;
    uint64_t wordBits = 0;
};

// Lands the entries of a run, up to the first outside [from, to); returns
// how many it landed. Kept apart, with the landing copied into registers, so
// that this loop, where the entries of most lists go, keeps them there.
[[gnu::noinline]] size_t LandRun(Landing& landing, const int32_t* run, size_t size, int64_t from, int64_t to)
{
    Landing local = landing;
    size_t n = 0;
    for (; n < size && run[n] >= from && run[n] < to; ++n) {
        int64_t frame;
        local.Land(run[n], &frame);
    }
    landing = local;
    return n;
}

// Reads every entry. Lines of the number alone, taken straight from the
// reader's buffer a run at a time, go to takeRun(run, size); any other line
// to take(entry, memo), where memo says the entry has one, in read.memo,
// which SeeMemo has seen. Gives the entries read.
template <typename TakeRun, typename Take>
int64_t ReadEntries(ListRead& read, TakeRun takeRun, Take take)
{
    int64_t entries = 0;
    for (;;) {
        // A plain line takes at least two bytes of the buffer.
        int32_t run[sizeof read.reader.buffer / 2];
        size_t plain = read.reader.PlainLines(run, sizeof run / sizeof run[0]);
        takeRun(run, plain);
        entries += static_cast<int64_t>(plain);
        int32_t entry;
        if (!read.reader.NextWithMemo(&entry, &read.memo)) {
            return entries;
        }
        ++entries;
        bool memo = read.memo.length != 0;
        if (memo) {
            read.SeeMemo();
        }
        take(entry, memo);
    }
}

// The list for one object. Gives the entries read.
int64_t ReadForOne(ListRead& read, const ListTarget& target, FrameSet& set, int64_t* landed)
{
    Landing landing;
    landing.Take(target, set, 0);
    int64_t entries = ReadEntries(
        read, [&](const int32_t* run, size_t size) { LandRun(landing, run, size, INT64_MIN, INT64_MAX); },
        [&](int32_t entry, bool memo) {
            int64_t frame;
            if (landing.Land(entry, &frame) && memo) {
                read.Keep(0, frame);
            }
        });
    landing.Put(landed);
    return entries;
}

// The list for several objects, each entry handed to those over it; the
// object last landed in stays in registers, as the pieces of a recording
// take the entries in turn.
int64_t ReadForMany(ListRead& read, const std::vector<ListTarget>& targets, std::vector<FrameSet>& sets,
                    std::vector<int64_t>& landed)
{
    Dispatch dispatch(targets);
    Landing landing;
    size_t current = 0;
    landing.Take(targets[0], sets[0], 0);
    // The piece of the entry before, where the current object is alone over
    // it: [alone, aloneEnd), empty at first.
    int64_t alone = 0;
    int64_t aloneEnd = 0;
    auto take = [&](int32_t entry, bool memo) {
        if (entry >= alone && entry < aloneEnd) {
            int64_t frame;
            if (landing.Land(entry, &frame) && memo) {
                read.Keep(current, frame);
            }
            return;
        }
        const std::vector<size_t>* over = dispatch.At(entry);
        aloneEnd = alone;  // none, unless the piece below says so
        if (over == nullptr) {
            return;
        }
        for (size_t k : *over) {
            if (k != current) {
                landing.Put(&landed[current]);
                current = k;
                landing.Take(targets[k], sets[k], landed[k]);
            }
            int64_t frame;
            if (landing.Land(entry, &frame) && memo) {
                read.Keep(k, frame);
            }
        }
        if (over->size() == 1) {
            alone = dispatch.starts[dispatch.last];
            aloneEnd = dispatch.starts[dispatch.last + 1];
        }
    };
    int64_t entries = ReadEntries(
        read,
        [&](const int32_t* run, size_t size) {
            for (size_t n = 0; n < size;) {
                n += LandRun(landing, run + n, size - n, alone, aloneEnd);
                if (n < size) {
                    take(run[n++], false);
                }
            }
        },
        take);
    landing.Put(&landed[current]);
    return entries;
}

}  // namespace

void ReadObjectLists(ListFileHandle file, const std::vector<ListTarget>& targets, std::vector<ObjectList>* lists)
{
    OpenReader open(file);
    lists->clear();
    if (targets.empty()) {
        return;
    }
    lists->resize(targets.size());
    std::vector<FrameSet> sets;
    sets.reserve(targets.size());
    for (const ListTarget& target : targets) {
        sets.emplace_back(target.span);
    }
    std::vector<int64_t> landed(targets.size(), 0);
    ListRead read{open.reader, *lists, {}};
    int64_t entries = targets.size() == 1 ? ReadForOne(read, targets[0], sets[0], &landed[0])
                                          : ReadForMany(read, targets, sets, landed);
    FrameListReader& reader = open.reader;
    MemoEncoding encoding = reader.Utf16()                          ? MemoEncoding::Utf16
                            : read.MarkSaysEncoding() || read.allUtf8 ? MemoEncoding::Utf8
                                                                      : MemoEncoding::ShiftJis;
    for (size_t k = 0; k < targets.size(); ++k) {
        ObjectList& list = (*lists)[k];
        sets[k].Finish(&list);
        list.outside = entries - landed[k];
        list.readFailed = reader.ReadFailed();
        list.encoding = encoding;
    }
}

bool ObjectList::FirstFrame(int* frame) const
{
    bool found = false;
    for (size_t word = 0; word < bits.size() && !found; ++word) {
        if (bits[word] != 0) {
            *frame = static_cast<int>(bitsFirst + static_cast<int64_t>(word) * 64 + std::countr_zero(bits[word]));
            found = true;
        }
    }
    if (!frames.empty() && (!found || frames.front() < *frame)) {
        *frame = frames.front();
        found = true;
    }
    return found;
}

void FrameMemo(const ObjectList& list, int frame, std::wstring* memo)
{
    memo->clear();
    if (list.memos.empty()) {
        return;
    }
    auto found = list.memos.find(frame);
    if (found == list.memos.end()) {
        return;
    }
    // Shift_JIS only ever for a list without a mark.
    Decoding decoding = list.encoding == MemoEncoding::ShiftJis ? Decoding::AsShiftJis : Decoding::AsRead;
    const ObjectList::FrameMemos& memos = found->second;
    if ((memos.have & Bit(decoding)) == 0) {
        return;
    }
    const MemoStore::Kept& kept = memos.memo[static_cast<size_t>(decoding)];
    MemoTextInto(list.store.Bytes(kept), kept.size, kept.cut, list.encoding, memo);
}
