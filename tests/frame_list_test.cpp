#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "frame_list_reader.h"
#include "frame_list_scanner.h"
#include "temp_dir.h"

namespace {

using Entries = std::vector<int32_t>;

struct ReadCase {
    const char* name;
    std::string bytes;
    Entries expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string Bytes(const char* text, size_t size)
{
    return std::string(text, size);
}

const ReadCase readCases[] = {
    {"lf", "10\n20\n30\n", {10, 20, 30}},
    {"crlf", "10\r\n20\r\n30\r\n", {10, 20, 30}},
    {"lone_cr", "10\r20\r30\r", {10, 20, 30}},
    {"mixed_line_ends", "1\r\n2\n3\r4", {1, 2, 3, 4}},
    {"cr_cr_lf", "5\r\r\n6", {5, 6}},
    {"last_line_without_end", "10\n20", {10, 20}},
    {"empty_file", "", {}},
    {"only_line_ends", "\n\r\n\r", {}},
    {"blank_lines_between", "10\n\n\n20\n\n", {10, 20}},
    {"any_order_and_duplicates", "30\n10\n30\n", {30, 10, 30}},
    {"nine_characters", "      123\n", {123}},
    {"ten_characters", "123abcdefg\n", {123}},
    {"eight_blanks_then_number", "        42\n", {42}},
    {"seven_blanks_then_number", "       123\n", {123}},
    {"blank_kinds", " \t\v\f9\n", {9}},
    {"trailing_text", "  42abc\n", {42}},
    {"negative", "-7\n", {-7}},
    {"plus", "+5\n", {5}},
    {"hex_prefix", "0x1F\n", {0}},
    {"exponent", "1e3\n", {1}},
    {"second_number_ignored", "12 34\n", {12}},
    {"zero", "0\n", {0}},
    {"leading_zeros", "0000000000000000000042\n", {42}},
    {"text_line", "abc\n7\n", {7}},
    {"blanks_only", "   \t\n7\n", {7}},
    {"sign_alone", "+\n-\n- 5\n--5\n+-5\n7\n", {7}},
    {"full_width_space", "\x81\x40" "5\n7\n", {7}},
    {"full_width_digits", "\x82\x54\x82\x55\n7\n", {7}},
    {"int32_max", "2147483647\n", {INT32_MAX}},
    {"int32_min", "-2147483648\n", {INT32_MIN}},
    {"above_int32_max", "2147483648\n1\n", {1}},
    {"below_int32_min", "-2147483649\n1\n", {1}},
    {"far_too_large", "99999999999999999999999\n1\n", {1}},
    {"byte_order_mark", "\xEF\xBB\xBF" "5\n6\n", {5, 6}},
    {"byte_order_mark_alone", "\xEF\xBB\xBF", {}},
    {"byte_order_mark_not_at_start", "5\n\xEF\xBB\xBF" "6\n7", {5, 7}},
    {"half_byte_order_mark", "\xEF\xBB" "7\n8\n", {8}},
    {"ctrl_z_ends_input", "1\n2\n\x1A" "3\n", {1, 2}},
    {"ctrl_z_ends_line", "12\x1A" "34\n", {12}},
    {"ctrl_z_at_start", "\x1A" "1\n", {}},
    {"nul_after_number", Bytes("4\0" "2\n", 4), {4}},
    {"nul_before_number", Bytes("\0" "42\n7\n", 6), {7}},
    {"nul_line", Bytes("1\n\0\n2", 5), {1, 2}},
    {"long_blank_prefix", std::string(100000, ' ') + "42\n7\n", {42, 7}},
    {"long_text_after_number", "42" + std::string(100000, 'x') + "\n7\n", {42, 7}},
    {"long_number", std::string(5000, '9') + "\n7\n", {7}},
    {"long_zero_prefix", std::string(5000, '0') + "13\n", {13}},
};

Entries ScanAll(const std::string& bytes)
{
    FrameListScanner scanner;
    ScanStart(scanner);
    Entries entries;
    int32_t frame = 0;
    for (unsigned char byte : bytes) {
        if (ScanByte(scanner, byte, &frame)) {
            entries.push_back(frame);
        }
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

TEST_P(ReadingRule, ReaderGivesEntriesFromFile)
{
    TempDir dir;
    dir.Write("a.ts.txt", GetParam().bytes);
    FrameListReader reader;
    ASSERT_TRUE(reader.Open(dir.File("a.ts").c_str()));
    EXPECT_EQ(ReadAll(reader), GetParam().expected);
    int32_t frame = 0;
    EXPECT_FALSE(reader.Next(&frame)) << "the list stays ended";
    reader.Close();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadingRule, testing::ValuesIn(readCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(FrameListReader, LineEndSplitAcrossReadBuffers)
{
    // The reader refills a fixed buffer; a CR LF, a number and a byte-order
    // mark split at the refill must read as if whole.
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

    // One byte more must fail, not be cut to the 799 bytes that would name
    // this other file.
    std::string tooLong = fits + "x";
    std::ofstream(tooLong + ".tx") << "4\n";
    EXPECT_FALSE(reader.Open(tooLong.c_str()));
    EXPECT_FALSE(reader.Open(std::string(5000, 'n').c_str()));
}

TEST(FrameListReader, RefusesNullAndEmptyNames)
{
    FrameListReader reader;
    EXPECT_FALSE(reader.Open(nullptr));
    EXPECT_FALSE(reader.Open(""));
}

}  // namespace
