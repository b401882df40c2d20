// Fuzzes a whole marking pass against the fake editor. Input: 12 header bytes,
// then the list's bytes. Header: the edit's length (byte 0, mod 33 frames);
// frames that refuse to be read, though they take a store (bytes 1-4, a bit
// per frame); frames marked beforehand (bytes 5-8); byte 9: low 7 bits the
// read size (0: as much as the reader asks), high bit update instead of
// file-open as the message; bytes 10-11, little-endian: the offset from which
// reads of the list fail (past the list's end: none fails).
//
// The small edit makes numbers past its end, negative and refused numbers all
// common. The pass must read the list whole, then ask for each listed frame
// of the edit once, in order, store only a frame it has just read
// successfully and found unmarked, change nothing but the mark bit, mark exactly the
// listed frames the editor knows, and then say so. A list read to its end is
// applied: a second message must do nothing. A failed read gives the entries
// of the lines read whole before it, the failure caption, and leaves the list
// to be read again by the next message.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "captions.h"
#include "distinct_status.h"
#include "fake_host.h"
#include "memory_list_file.h"
#include "reference_reading.h"

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "marking invariant broken: %s\n", what);
        std::abort();
    }
}

uint32_t Bits(const unsigned char* at)
{
    return at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    constexpr size_t headerSize = 12;
    if (size < headerSize) {
        return 0;
    }
    static const std::string doneCaption = Cp932(doneCaptionUtf8);
    static const std::string failureCaption = Cp932(failureCaptionUtf8);
    int frameCount = data[0] % 33;
    uint32_t refused = Bits(data + 1);
    uint32_t markedBefore = Bits(data + 5);
    UINT message = data[9] & 0x80 ? WM_FILTER_UPDATE : WM_FILTER_FILE_OPEN;
    const unsigned char* list = data + headerSize;
    size_t listSize = size - headerSize;
    size_t failAt = data[10] | size_t{data[11]} << 8;
    SetMemoryListFile(list, listSize, data[9] & 0x7F, failAt);

    FakeHost host;
    host.sourceName = "C:\\rec\\a.ts";
    for (int n = 0; n < frameCount; ++n) {
        FRAME_STATUS status = DistinctStatus(n);
        if (markedBefore >> n & 1) {
            status.edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
        }
        host.frames.push_back(status);
        if (refused >> n & 1) {
            host.refusedFrames.insert(n);
        }
    }
    auto known = [&](int32_t n) {
        return n >= 0 && n < frameCount && (refused >> n & 1) == 0;
    };

    host.calls.clear();
    host.Send(message);

    // Every store directly follows a successful read of the same frame.
    for (size_t i = 0; i < host.calls.size(); ++i) {
        const std::string& call = host.calls[i];
        if (call.rfind("set_frame_status ", 0) != 0) {
            continue;
        }
        int32_t n = std::atoi(call.c_str() + std::strlen("set_frame_status "));
        Check(i > 0 && host.calls[i - 1] == "get_frame_status " + std::to_string(n),
              "a frame was stored without being read just before");
        Check(known(n), "a frame was stored after its read was refused");
    }

    // The exact conversation: the two questions, the edit's length, each
    // listed frame of the edit once in order, the caption.
    // A failure is met only where no Ctrl-Z has ended the list before it.
    std::string text(reinterpret_cast<const char*>(list), listSize);
    std::string read = text.substr(0, failAt);
    bool failed = failAt <= listSize && !ReferenceEndsAtCtrlZ(read);
    Entries entries = ReferenceRead(read, failed);

    std::set<int32_t> listed;
    for (int32_t n : entries) {
        if (n >= 0 && n < frameCount) {
            listed.insert(n);
        }
    }
    // With the frames marked when the pass starts.
    auto conversation = [&](uint32_t marked) {
        std::vector<std::string> calls = {"get_file_info", "is_filter_window_disp", "get_frame_n"};
        for (int32_t n : listed) {
            calls.push_back("get_frame_status " + std::to_string(n));
            if (known(n) && (marked >> n & 1) == 0) {
                calls.push_back("set_frame_status " + std::to_string(n));
            }
        }
        calls.push_back("caption");
        return calls;
    };
    Check(host.calls == conversation(markedBefore), "the pass did not ask for each listed frame once, in order");
    Check(host.Captions().back() == (failed ? failureCaption : doneCaption),
          failed ? "a failed read did not show the failure caption"
                 : "the caption is not the done caption");
    Check(OpenMemoryListFiles() == 0, "the list was not closed once");

    // Only mark bits change, and exactly on the listed frames the editor knows.
    uint32_t markedAfter = markedBefore;
    for (int32_t n : entries) {
        if (known(n)) {
            markedAfter |= uint32_t{1} << n;
        }
    }
    auto marked = [&](int n) { return (markedAfter >> n & 1) != 0; };
    Check(host.frames.size() == static_cast<size_t>(frameCount) &&
              FirstFrameNotAsMarked(host.frames.data(), frameCount, marked) < 0,
          "a status changed other than by setting the mark of a listed frame");

    // Once per file: the next message finds the list applied, unless a read
    // failed; then it reads the list again, as the first did.
    host.calls.clear();
    host.Send(message);
    if (failed) {
        Check(host.calls == conversation(markedAfter), "a failed read left the list applied");
    } else {
        Check(host.calls.empty(), "a second message read the list again");
    }
    return 0;
}
