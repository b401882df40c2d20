// The frame list of a source video: a text file named after the source, with
// ".txt" appended, beside it (C:\rec\a.ts has C:\rec\a.ts.txt). Its lines are
// read as frame numbers by the rule in frame_list_scanner.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "frame_list_scanner.h"
#include "list_file.h"

// What follows the number on the line of an entry, as the list's own bytes:
// each byte of a byte encoding, each code unit of UTF-16 as two bytes, low
// first. Only the first bytes up to the capacity are kept, the rest of the
// line skipped; cut says some were.
struct FrameListMemo {
    static constexpr size_t capacity = 1024;
    size_t length;
    bool cut;
    unsigned char bytes[capacity];
};

// The name of a source's list, the source's with ".txt" appended, into
// path, which has room for size chars, its ending zero included. Returns
// false, having written nothing, where it does not fit: a name cut short
// would name some other file.
bool ListPathInto(std::string_view source, char* path, size_t size);

// The same, as a string. Allocates.
std::string ListPathOf(std::string_view source);

struct FrameListReader {
    // The list's path is built in a buffer of this size, the terminating zero
    // included, so a source name may be at most 795 bytes long.
    static constexpr size_t pathSize = 800;

    // Opens the list of the named source. Returns false, having read nothing,
    // when the name is null, empty or too long for the path buffer, and when the
    // file cannot be opened: missing, a folder, no access, or held by another
    // program for writing. After a true result, call Next until it returns
    // false. The list is closed by Close, or when the reader goes.
    bool Open(const char* sourceName);

    // Starts reading a list the caller has opened itself, as Open does after
    // opening it; the reader owns the file from here.
    void Start(ListFile opened)
    {
        file = std::move(opened);
        ScanStart(scanner);
        readFailed = false;
        length = 0;
        position = 0;
    }

    // Gives the next entry's frame number, in file order, or returns false
    // when the list has ended: at its end, or where a read failed.
    bool Next(int32_t* frame);

    // As Next, with what follows the entry's number on its line left in
    // *memo: empty for a line of the number alone. A list read so gives the
    // entries Next gives. (frame_list_memo.cpp)
    bool NextWithMemo(int32_t* frame, FrameListMemo* memo);

    // Reads lines of the number alone from what the buffer holds, at most
    // room of them, into frames, and returns how many: each the entry Next
    // or NextWithMemo would give, with no memo. Stops before any other line
    // and at the buffer's end, where Next or NextWithMemo go on.
    size_t PlainLines(int32_t* frames, size_t room)
    {
        if (!AtPlainLineStart(scanner)) {
            return 0;  // and a plain line leaves the scanner as it finds it
        }
        const unsigned char* at = buffer + position;
        const unsigned char* end = buffer + length;
        PlainLineShape shape = scanner.plain;
        size_t count = 0;
        while (count < room) {
            size_t used = ScanPlainLineShaped(shape, at, end, &frames[count]);
            if (used == 0) {
                break;
            }
            at += used;
            ++count;
        }
        scanner.plain = shape;
        position = static_cast<size_t>(at - buffer);
        return count;
    }

    // How the list's text is written, for reading its memos.
    bool Utf16() const { return scanner.encoding != FrameListScanner::Encoding::Bytes; }
    bool Utf8Mark() const { return scanner.encoding == FrameListScanner::Encoding::Bytes && scanner.markBytesSeen == 3; }

    // After Next has returned false: true when a read failed, so the list was
    // not read to its end. The entries given are then those of the lines read
    // whole before the failure; a line the failure cut gives none.
    bool ReadFailed() const { return readFailed; }

    void Close() { file.Close(); }

    // Reads the next block once the buffer is used up. Returns false when
    // the list ends there instead, with *more what Next then gives: the last
    // line's entry at the end of the file, nothing after a failed read.
    bool Refill(int32_t* frame, bool* more)
    {
        if (position != length) {
            return true;
        }
        position = 0;
        length = 0;
        if (!file.Read(buffer, sizeof buffer, &length)) {
            readFailed = true;
            ScanCut(scanner);
            *more = false;
            return false;
        }
        if (length == 0) {
            *more = ScanEnd(scanner, frame);
            return false;
        }
        return true;
    }

    ListFile file;
    FrameListScanner scanner;
    bool readFailed;
    size_t length;
    size_t position;
    unsigned char buffer[4096];
};
