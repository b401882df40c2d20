#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "failing_reads.h"
#include "frame_list_reader.h"
#include "frame_list_scanner.h"
#include "read_cases.h"
#include "reference_reading.h"
#include "scan_all.h"
#include "temp_dir.h"

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

namespace {

// Feeds the bytes through ScanBytes in pieces of the given sizes, in turn,
// the way the reader feeds its buffer.
Entries ScanInBlocks(const std::string& bytes, const std::vector<size_t>& sizes)
{
    FrameListScanner scanner;
    ScanStart(scanner);
    Entries entries;
    int32_t frame = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t done = 0;
    for (size_t piece = 0; done < bytes.size() && !ScanEnded(scanner); ++piece) {
        size_t size = std::min(sizes[piece % sizes.size()], bytes.size() - done);
        const unsigned char* at = data + done;
        while (ScanBytes(scanner, &at, data + done + size, &frame)) {
            entries.push_back(frame);
        }
        EXPECT_TRUE(at == data + done + size || ScanEnded(scanner)) << "a block left unread";
        done += size;
    }
    if (ScanEnd(scanner, &frame)) {
        entries.push_back(frame);
    }
    return entries;
}

Entries ReadAll(FrameListReader& reader)
{
    Entries entries;
    int32_t frame = 0;
    while (reader.Next(&frame)) {
        entries.push_back(frame);
    }
    return entries;
}

class ReadingRule : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadingRule, ScannerGivesEntries)
{
    EXPECT_EQ(ScanAll(GetParam().bytes), GetParam().expected);
}

TEST_P(ReadingRule, ScannerGivesEntriesInBlocks)
{
    const std::vector<size_t> splits[] = {{SIZE_MAX}, {1}, {7}, {8}, {9}, {3, 11}};
    for (const auto& sizes : splits) {
        EXPECT_EQ(ScanInBlocks(GetParam().bytes, sizes), GetParam().expected)
            << "blocks of " << testing::PrintToString(sizes);
    }
}

TEST_P(ReadingRule, ReaderGivesEntriesFromFile)
{
    TempDir dir;
    dir.Write("a.ts.txt", GetParam().bytes);
    FrameListReader reader;
    ASSERT_TRUE(reader.Open(dir.File("a.ts").c_str()));
    EXPECT_EQ(ReadAll(reader), GetParam().expected);
    int32_t frame = 0;
    EXPECT_FALSE(reader.Next(&frame)) << "the list stays ended";
    EXPECT_FALSE(reader.ReadFailed());
    reader.Close();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadingRule, testing::ValuesIn(readCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(FrameListScanner, AgreesWithPlainReadingOnRandomInputAndCuts)
{
    // Bytes chosen to meet every branch often: digits and the bytes either
    // side of them, blanks, signs, every line end, Ctrl-Z, byte-order-mark
    // bytes, NUL, Shift_JIS and text.
    const std::string pieces[] = {"0", "1", "7", "9", "/", ":", " ", "\t", "\v", "\f", "\r", "\n", "\r\n",
                                  "+", "-", "\x1A", "\xEF", "\xBB", "\xBF", "\xEF\xBB\xBF",
                                  "\xFF", "\xFE", "\xFF\xFE", "\xFE\xFF",
                                  std::string(1, '\0'), "\x81\x40", "x", "e", "2147483647",
                                  "2147483648", "4294967296", "000",
                                  // and plain lines of the lengths read eight bytes at a time
                                  "123456\n", "123456\r\n", "1234567\n", "12345678\n",
                                  "12345678\r\n", "123456789\n", "42\n", "\n4\r\n",
                                  // and lines of those lengths with a byte next to a digit
                                  "12:456\n", "1234567/\n", "/2345678\r\n"};
    std::mt19937 random(20261214);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 32);
    std::uniform_int_distribution<size_t> blockSize(1, 24);
    for (int round = 0; round < 100000; ++round) {
        std::string bytes;
        for (int n = length(random); n > 0; --n) {
            bytes += pieces[pick(random)];
        }
        // Ctrl-Z is rare in real lists; keep most inputs free of it.
        if (round % 8 != 0) {
            bytes.erase(std::remove(bytes.begin(), bytes.end(), '\x1A'), bytes.end());
        }
        // Some inputs in UTF-16: the bytes as code units, or paired into
        // units as they come, which makes units of every kind.
        bool littleEndian = round % 8 < 4;
        if (round % 4 == 1) {
            bytes = Utf16(std::u16string(bytes.begin(), bytes.end()), littleEndian);
        } else if (round % 4 == 2) {
            bytes = Utf16(u"", littleEndian) + bytes;
        }
        Entries expected = ReferenceRead(bytes);
        ASSERT_EQ(ScanAll(bytes), expected) << testing::PrintToString(bytes);
        std::vector<size_t> blocks = {blockSize(random), blockSize(random), SIZE_MAX};
        ASSERT_EQ(ScanInBlocks(bytes, blocks), expected)
            << testing::PrintToString(bytes) << " in blocks of " << testing::PrintToString(blocks);
    }
}

// Text as UTF-8, the way any byte list holds it: its code units below 0x80 as
// those bytes, and every other as bytes of text.
std::string Utf8(const std::u16string& text)
{
    std::string bytes;
    for (char16_t unit : text) {
        if (unit < 0x80) {
            bytes += static_cast<char>(unit);
        } else if (unit < 0x800) {
            bytes += static_cast<char>(0xC0 | unit >> 6);
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            bytes += static_cast<char>(0xE0 | unit >> 12);
            bytes += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return bytes;
}

TEST(FrameListScanner, SameEntriesFromBytesAndUtf16)
{
    const std::u16string pieces[] = {u"0", u"1", u"9", u"/", u":", u" ", u"\t", u"\v", u"\f", u"\r",
                                     u"\n", u"\r\n", u"+", u"-", u"\x1A", std::u16string(1, u'\0'),
                                     u"x", u"\u00E9", u"\u0135", u"\u3000", u"\uFF11", u"\uFEFF",
                                     u"2147483648", u"12345678\n", u"123\r\n"};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<size_t> blockSize(1, 9);
    for (int round = 0; round < 30000; ++round) {
        // A first line end keeps a mark out of the start of the byte form,
        // where it would be skipped, or read as UTF-16.
        std::u16string text = u"\n";
        for (int n = length(random); n > 0; --n) {
            text += pieces[pick(random)];
        }
        Entries expected = ScanAll(Utf8(text));
        ASSERT_EQ(expected, ReferenceRead(Utf8(text))) << testing::PrintToString(Utf8(text));
        std::vector<size_t> blocks = {blockSize(random), blockSize(random)};
        for (bool littleEndian : {true, false}) {
            std::string bytes = Utf16(text, littleEndian);
            ASSERT_EQ(ScanAll(bytes), expected) << testing::PrintToString(bytes);
            ASSERT_EQ(ScanInBlocks(bytes, blocks), expected)
                << testing::PrintToString(bytes) << " in blocks of " << testing::PrintToString(blocks);
        }
    }
}

TEST(FrameListReader, LineEndSplitAcrossReadBuffers)
{
    // The reader refills a fixed buffer; a number and a CR LF split at the
    // refill must read as if whole. (A byte-order mark stands at the start,
    // which no refill of a real file splits; the table, fed in small blocks,
    // splits it.)
    const size_t bufferSize = sizeof FrameListReader{}.buffer;
    for (size_t cut = bufferSize - 3; cut <= bufferSize + 1; ++cut) {
        std::string bytes = std::string(cut - 2, ' ') + "17\r\n23\r\n45";
        TempDir dir;
        dir.Write("a.ts.txt", bytes);
        FrameListReader reader;
        ASSERT_TRUE(reader.Open(dir.File("a.ts").c_str()));
        EXPECT_EQ(ReadAll(reader), (Entries{17, 23, 45})) << "cut at " << cut;
        reader.Close();
    }
}

struct FailureCase {
    const char* name;
    std::string bytes;
    off_t failAt;
    off_t interruptAt;
    Entries expected;
    bool failed;
};

// Reads the list of a.ts with reads failing as the case says.
void ExpectReadWithFailure(const FailureCase& c)
{
    TempDir dir;
    dir.Write("a.ts.txt", c.bytes);
    FailingReads failing(c.failAt, c.interruptAt);
    FrameListReader reader;
    ASSERT_TRUE(reader.Open(dir.File("a.ts").c_str())) << c.name;
    EXPECT_EQ(ReadAll(reader), c.expected) << c.name;
    EXPECT_EQ(reader.ReadFailed(), c.failed) << c.name;
    int32_t frame = 0;
    EXPECT_FALSE(reader.Next(&frame)) << c.name << ": the list stays ended";
    reader.Close();
}

TEST(FrameListReader, ReadFailureEndsTheListBeforeTheLineItCut)
{
    const FailureCase cases[] = {
        {"first_read_fails", "12\n", 0, -1, {}, true},
        {"cut_inside_a_number", "12\n345\n6\n", 5, -1, {12}, true},
        {"cut_between_cr_and_lf", "12\r\n34\r\n", 3, -1, {12}, true},
        {"cut_at_a_line_start", "12\n34\n", 3, -1, {12}, true},
        {"last_line_unended_at_the_failure", "12\n34", 5, -1, {12}, true},
        {"ctrl_z_ends_the_list_before_the_failure", "5\n\x1A" "7\n", 3, -1, {5}, false},
        {"failure_before_ctrl_z", "5\n\x1A" "7\n", 2, -1, {5}, true},
        {"interrupted_read_is_retried", "12\n34\n", neverFail, 0, {12, 34}, false},
    };
    for (const FailureCase& c : cases) {
        ExpectReadWithFailure(c);
    }
}

TEST(FrameListReader, ReadFailureAtAndInsideReadBuffers)
{
    const off_t bufferSize = sizeof FrameListReader{}.buffer;
    std::string bytes;
    for (int i = 0; bytes.size() < 3 * static_cast<size_t>(bufferSize); ++i) {
        bytes += std::to_string(i * 7919 % 100000) + (i % 3 == 0 ? "\r\n" : "\n");
    }
    // Between the last two digits of the first line that ends past the offset.
    auto insideNumber = [&](off_t from) {
        return static_cast<off_t>(bytes.find_first_of("\r\n", static_cast<size_t>(from)) - 1);
    };
    auto fails = [&](const char* name, off_t at) {
        return FailureCase{name, bytes, at, -1,
                           ReferenceRead(bytes.substr(0, static_cast<size_t>(at)), true), true};
    };
    const FailureCase cases[] = {
        fails("inside_the_first_buffer", insideNumber(1000)),
        fails("just_before_a_boundary", bufferSize - 1),
        fails("at_a_boundary", bufferSize),
        fails("just_after_a_boundary", bufferSize + 1),
        fails("inside_the_second_buffer", insideNumber(bufferSize + 1000)),
        fails("at_the_second_boundary", 2 * bufferSize),
        fails("at_the_end", static_cast<off_t>(bytes.size())),
        {"interrupted_at_a_boundary", bytes, neverFail, bufferSize, ReferenceRead(bytes), false},
    };
    for (const FailureCase& c : cases) {
        ExpectReadWithFailure(c);
    }
}

TEST(FrameListReader, ManyEntries)
{
    std::string bytes;
    Entries expected;
    for (int32_t i = 0; i < 200000; ++i) {
        bytes += std::to_string(i * 7) + (i % 2 ? "\r\n" : "\n");
        expected.push_back(i * 7);
    }
    TempDir dir;
    dir.Write("a.ts.txt", bytes);
    FrameListReader reader;
    ASSERT_TRUE(reader.Open(dir.File("a.ts").c_str()));
    EXPECT_EQ(ReadAll(reader), expected);
    reader.Close();
}

TEST(FrameListReader, OpensOnlyTheListBesideTheSource)
{
    TempDir dir;
    dir.Write("a.ts.txt", "1\n");
    dir.Write("b.txt", "2\n");
    std::filesystem::create_directory(dir.File("folder.ts.txt"));

    struct {
        std::string source;
        bool opens;
    } cases[] = {
        {dir.File("a.ts"), true},
        {dir.File("b.ts"), false},        // b.ts.txt, not b.txt
        {dir.File("a"), false},           // a.txt does not exist
        {dir.File("missing.ts"), false},
        {dir.File("folder.ts"), false},   // a folder is not a list
    };
    for (const auto& c : cases) {
        FrameListReader reader;
        bool opened = reader.Open(c.source.c_str());
        EXPECT_EQ(opened, c.opens) << c.source;
        if (opened) {
            reader.Close();
        }
    }
}

TEST(FrameListReader, RefusesNamesThatDoNotFitThePathBuffer)
{
    TempDir dir;
    // A name of 795 bytes with ".txt" and the zero fills the 800-byte buffer.
    std::string base = dir.path.string() + "/";
    auto NameOfLength = [&](size_t length) {
        std::string name = base + std::string(length - base.size(), 'n');
        return name;
    };
    // Real folders keep each component under the file system's limit.
    auto Nest = [&](size_t length) {
        std::string name = NameOfLength(length);
        for (size_t slash = base.size() + 200; slash < name.size() - 10; slash += 200) {
            name[slash] = '/';
            std::filesystem::create_directories(name.substr(0, slash));
        }
        return name;
    };

    std::string fits = Nest(795);
    std::ofstream(fits + ".txt") << "3\n";
    FrameListReader reader;
    ASSERT_TRUE(reader.Open(fits.c_str()));
    EXPECT_EQ(ReadAll(reader), Entries{3});
    reader.Close();

    // One byte more must fail: not open its whole list, which a bigger
    // buffer would reach, nor the list cut to the buffer's 799 bytes.
    std::string tooLong = fits + "x";
    std::ofstream(tooLong + ".txt") << "4\n";
    std::ofstream(tooLong + ".tx") << "4\n";
    EXPECT_FALSE(reader.Open(tooLong.c_str()));
    EXPECT_FALSE(reader.Open(std::string(5000, 'n').c_str()));
}

TEST(FrameListReader, RefusesNullAndEmptyNames)
{
    // An empty name would otherwise open ".txt" in the working folder.
    TempDir dir;
    dir.Write(".txt", "1\n");
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    FrameListReader reader;
    EXPECT_FALSE(reader.Open(nullptr));
    bool openedEmpty = reader.Open("");
    if (openedEmpty) {
        reader.Close();
    }
    std::filesystem::current_path(before);
    EXPECT_FALSE(openedEmpty);
}

}  // namespace
