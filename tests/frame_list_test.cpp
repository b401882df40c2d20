#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_list_reader.h"
#include "frame_list_scanner.h"
#include "read_cases.h"
#include "temp_dir.h"

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

namespace {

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
