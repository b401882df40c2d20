// Fuzzes the frame-list reader. Input: one byte for the read size (0: as much
// as the reader asks), then the list's bytes.
//
// The entries must be exactly those of the plain second reading of the rule in
// reference_reading.h: the leading number of each line that has one and fits,
// in file order, and nothing else. The same must come from the scanner fed a
// byte at a time. The list must end for good, and be closed once.
//
// Read again keeping memos, the entries must be the same, and each entry's
// memo exactly the bytes the plain reading finds after its number, cut where
// it says; each memo's text, in each encoding, must hold no control
// character, no half of a surrogate pair, no blank at either end and at most
// 255 UTF-16 code units, and be the text the plain reading of the memo rule
// in reference_memo.h gives.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "aviutl2_shortcuts.h"
#include "frame_list_reader.h"
#include "memo.h"
#include "memory_list_file.h"
#include "reference_memo.h"
#include "reference_reading.h"
#include "scan_all.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "reader invariant broken: %s\n", what);
        std::abort();
    }
}

void CheckMemo(const std::wstring& memo)
{
    size_t units = 0;
    for (wchar_t c : memo) {
        uint32_t point = static_cast<uint32_t>(c);
        Check(point >= 0x20 && !(point >= 0x7F && point <= 0x9F), "a control character in a memo");
        if (sizeof(wchar_t) == 2) {
            ++units;
        } else {
            Check(point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF), "half a surrogate pair in a memo");
            units += point >= 0x10000 ? 2 : 1;
        }
    }
    Check(units <= memoUnits, "a memo past 255 code units");
    if (!memo.empty()) {
        for (wchar_t end : {memo.front(), memo.back()}) {
            Check(end != L' ' && end != L'\t' && end != 0x3000, "a blank at a memo's end");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const unsigned char* list = data + 1;
    size_t listSize = size - 1;
    SetMemoryListFile(list, listSize, data[0]);
    std::string text(reinterpret_cast<const char*>(list), listSize);
    Entries expected = ReferenceRead(text);

    FrameListReader reader;
    Check(reader.Open("a.ts"), "the list did not open");
    Entries entries;
    int32_t frame = 0;
    while (reader.Next(&frame)) {
        entries.push_back(frame);
        Check(entries.size() <= expected.size(), "more entries than lines with numbers");
    }
    Check(!reader.Next(&frame), "the list gave more after it ended");
    reader.Close();
    Check(OpenMemoryListFiles() == 0, "the list was not closed once");
    Check(entries == expected, "entries differ from the plain reading");

    Check(ScanAll(text) == expected, "byte-at-a-time entries differ from the plain reading");

    SetMemoryListFile(list, listSize, data[0]);
    FrameListReader withMemos;
    Check(withMemos.Open("a.ts"), "the list did not open for memos");
    FrameListMemo memo;
    Entries memoEntries;
    const std::vector<ReferenceMemo> expectedMemos = ReferenceMemos(text, FrameListMemo::capacity);
    Check(expectedMemos.size() == expected.size(), "the plain readings of entries and memos disagree");
    while (withMemos.NextWithMemo(&frame, &memo)) {
        memoEntries.push_back(frame);
        Check(memoEntries.size() <= expected.size(), "more entries with memos than lines with numbers");
        Check(memo.length <= FrameListMemo::capacity, "a memo past the capacity");
        const ReferenceMemo& plain = expectedMemos[memoEntries.size() - 1];
        Check(plain.bytes.size() == memo.length && plain.bytes.compare(0, memo.length, reinterpret_cast<const char*>(memo.bytes), memo.length) == 0,
              "a memo's bytes differ from the plain reading");
        Check(plain.cut == memo.cut, "a memo cut where the plain reading is not, or the other way");
        for (MemoEncoding encoding : {MemoEncoding::Utf8, MemoEncoding::ShiftJis, MemoEncoding::Utf16}) {
            std::wstring text = MemoText(memo.bytes, memo.length, memo.cut, encoding);
            CheckMemo(text);
            Check(text == ReferenceMemoText(plain.bytes, memo.cut, encoding),
                  "a memo's text differs from the plain reading");
        }
    }
    withMemos.Close();
    Check(memoEntries == expected, "entries read with memos differ from the plain reading");
    return 0;
}
