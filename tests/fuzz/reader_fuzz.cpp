// Fuzzes the frame-list reader. Input: one byte for the read size (0: as much
// as the reader asks), then the list's bytes.
//
// The entries must be exactly those of the plain second reading of the rule in
// reference_reading.h: the leading number of each line that has one and fits,
// in file order, and nothing else. The same must come from the scanner fed a
// byte at a time. The list must end for good, and be closed once.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame_list_reader.h"
#include "memory_list_file.h"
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
    return 0;
}
