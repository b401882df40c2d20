// The memo each new AviUtl2 mark takes from the text after its frame number,
// through the command against the fake editor, in each encoding a list may
// be written in.
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "aviutl2_shortcuts.h"
#include "aviutl2_fake_editor.h"
#include "frame_list_reader.h"
#include "mark_command.h"
#include "memo.h"
#include "reference_memo.h"
#include "temp_dir.h"
#include "wide_text.h"

namespace {

// The text, given in UTF-8, in code page 932.
std::string ShiftJis(const std::string& utf8)
{
    iconv_t converter = iconv_open("CP932", "UTF-8");
    std::string in = utf8;
    // Code page 932 takes at most two bytes for a character and UTF-8 at least one, so twice the
    // input is room enough and the conversion cannot stop for lack of space.
    std::string out(in.size() * 2 + 8, '\0');
    char* inAt = in.data();
    char* outAt = out.data();
    size_t inLeft = in.size();
    size_t outLeft = out.size();
    size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    // An EXPECT rather than an ASSERT, which could not return from a function that gives a string.
    // After a failed conversion the caller still gets the bytes written up to the fault.
    EXPECT_NE(done, static_cast<size_t>(-1)) << utf8;
    // iconv counts outLeft down as it writes, so what is not left is the length of the result.
    out.resize(out.size() - outLeft);
    return out;
}

// The text, given in UTF-8, as UTF-16 with its byte-order mark.
std::string Utf16(const std::string& utf8, bool bigEndian)
{
    std::u16string units;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p != end) {
        char32_t point = 0xFFFD;
        int taken = DecodeUtf8(p, end, &point);
        // A result of zero or less still moves on one byte, so the loop ends on malformed input
        // too.
        p += taken > 0 ? taken : 1;
        if (point >= 0x10000) {
            // A point past U+FFFF becomes two units, ten bits in each. U+1F600 less 0x10000 is
            // 0xF600: its upper bits are 0x3D, giving D83D, and its lower ten are 0x200, giving
            // DE00.
            units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(point);
        }
    }
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : units) {
        // The unit is split by shifting, not by copying its memory, so the bytes come out in the
        // order asked for whatever the byte order of the machine.
        char high = static_cast<char>(unit >> 8);
        char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The pieces one after another. (g++ 12 warns falsely on "text" + string.)
std::string Join(std::initializer_list<std::string> pieces)
{
    std::string all;
    for (const std::string& piece : pieces) {
        all.append(piece);
    }
    return all;
}

std::wstring Wide(const char* utf8)
{
    return WideFromUtf8(utf8);
}

// A scene at 30 fps with one video object over timeline frames 0..299 that
// shows the video whole: list frame n is timeline frame n.
struct Memos : testing::Test {
    // Faults the fake editor has noted fail the test here, so the tests of this fixture need not
    // look for them one by one.
    void TearDown() override
    {
        for (const std::string& fault : scene.faults) {
            ADD_FAILURE() << fault;
        }
    }

    // Runs the command on one selected object whose list holds the given bytes, and returns the
    // marks the scene then has. Marks and calls of an earlier run are cleared first, so a test may
    // call this again and again; scene.markCalls stays filled afterwards for the test to look at.
    std::map<int, std::wstring> Marks(const std::string& list)
    {
        scene.marks.clear();
        scene.markCalls.clear();
        // The list is written and the source's path got in one step: cutting the list's path to
        // the length of the source's drops the ".txt". Ten seconds at 30 fps are 300 frames, just
        // what the object covers, so no frame is shifted or left out.
        scene.objects = {{0, 0, 299, true, dir.Write("a.ts.txt", list).substr(0, dir.File("a.ts").size()),
                          "0.000,10.000,再生範囲,0"}};
        scene.selected = {0};
        CommandReport report;
        scene.Enter();
        RunMarkCommand(&scene.section, {&scene.cache, &scene.config, &scene.logger}, CommandScope::Selected,
                       &report);
        scene.Leave();
        EXPECT_TRUE(report.problems.empty());
        return scene.marks;
    }

    TempDir dir;
    FakeScene scene;
};

// The lines, and the memos they give; the same in every encoding.
const char* const lines =
    "120 シーン A\n"
    "20\tCM  \n"
    "30,本編\n"
    "40: 次回予告\n"
    "100、ＣＭ\n"
    "50abc\n"
    "12 34\n"
    "60\n"
    "70 a\x01" "b\tc\x7f" "d\n"
    "80\t\t\n"
    "90 ：x\n"
    "91 ,,x\n"
    "92　、　y　\n"
    "93 ；z;\n"
    "94 ，w\n"
    "95 ;v\n"
    "96:u\n"
    "97\x01 x \x02\n";

// One separator is dropped after the number, with the blanks about it, so ",,x" keeps its second
// comma and "；z;" its last semicolon. A control goes without a trace while a tab counts as a
// blank: "a", 01, "b", tab, "c", 7F, "d" gives "ab cd". In "12 34" the second number is memo text.
// Frames 60 and 80 are marked with an empty memo.
std::map<int, std::wstring> MemosOfLines()
{
    return {{120, Wide("シーン A")}, {20, L"CM"},  {30, Wide("本編")}, {40, Wide("次回予告")},
            {100, Wide("ＣＭ")},     {50, L"abc"}, {12, L"34"},       {60, L""},
            {70, L"ab cd"},         {80, L""},    {90, L"x"},        {91, L",x"},
            {92, L"y"},             {93, L"z;"},  {94, L"w"},        {95, L"v"},
            {96, L"u"},             {97, L"x"}};  // controls are gone before blanks are looked at
}

TEST_F(Memos, TheTextAfterTheNumberInEachEncoding)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8 without a mark", lines},
        {"UTF-8 with its mark", Join({"\xEF\xBB\xBF", lines})},
        {"Shift_JIS", ShiftJis(lines)},
        {"UTF-16 LE", Utf16(lines, false)},
        {"UTF-16 BE", Utf16(lines, true)},
        {"CR LF", [] {
             // Each LF becomes CR LF. The expected memos stay the same, so a CR kept at the end of
             // a memo would show.
             std::string crlf;
             for (const char* p = lines; *p != '\0'; ++p) {
                 crlf.append(*p == '\n' ? "\r\n" : std::string(1, *p));
             }
             return crlf;
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Marks(c.bytes), MemosOfLines()) << c.name;
    }
}

TEST_F(Memos, WhatIsNotTextShowsAsTheReplacementCharacter)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring memo;  // of frame 1
    };
    const std::wstring replacement = L"\xFFFD";
    // The UTF-16 cases hold zero bytes, so each string is given its length; without it the text
    // would end at the first zero. The lone high surrogate's case has 14 bytes: two of the mark
    // and six units of two. A change to such a text must change its length as well.
    const Case cases[] = {
        // One memo that is not UTF-8 makes a list without a mark Shift_JIS.
        {"Shift_JIS, a byte that starts nothing", Join({ShiftJis("1 テ"), "\x80", "x\n"}), Wide("テ") + replacement + L"x"},
        {"Shift_JIS, a lead byte without its trail", "1 A\x83\n", L"A" + replacement},
        {"Shift_JIS, half-width katakana", "1 \xB1\xB2\n", Wide("ｱｲ")},
        {"UTF-8 by its mark, a bad byte", "\xEF\xBB\xBF" "1 a\xFF" "b\n", L"a" + replacement + L"b"},
        {"UTF-16, a lone high surrogate", std::string("\xFF\xFE" "1\0 \0a\0\x00\xD8" "b\0\n\0", 14),
         L"a" + replacement + L"b"},
        {"UTF-16, a lone low surrogate", std::string("\xFF\xFE" "1\0 \0\x00\xDC\n\0", 10), replacement},
        {"UTF-16, a pair", std::string("\xFF\xFE" "1\0 \0\x3D\xD8\x00\xDE\n\0", 12), Wide("😀")},
    };
    for (const Case& c : cases) {
        // Indexing a map adds an empty memo for a frame that is missing. None of the cases expects
        // an empty one, so a mark that was not made fails here too.
        EXPECT_EQ(Marks(c.bytes)[1], c.memo) << c.name;
    }
    // The other lines' memos read as UTF-8 only while every memo is.
    EXPECT_EQ(Marks("1 テスト\n2 \x83\x65\n")[2], Wide("テ"));
    // The encoding is settled for the whole list, not line by line. Frame 1 has the same bytes
    // here as in the next call, but the bytes 83 65 of frame 2 are not UTF-8, so both lines are
    // read as Shift_JIS and frame 1 comes out as other characters.
    EXPECT_NE(Marks("1 テスト\n2 \x83\x65\n")[1], Wide("テスト"));
    EXPECT_EQ(Marks("1 テスト\n2 ab\n")[1], Wide("テスト"));
}

TEST_F(Memos, TheFirstMemoOfAFrameInTheListsOrder)
{
    // An empty memo neither holds the place against a later one nor wipes out an earlier one:
    // frame 60 takes its text from its second line, and frame 5 keeps "x" though its number
    // follows alone.
    std::map<int, std::wstring> marks = Marks("60\n60 二度目\n70 A\n70 B\n80 ,\n80 C\n5 x\n5\n");
    EXPECT_EQ(marks[60], Wide("二度目"));
    EXPECT_EQ(marks[70], L"A");
    EXPECT_EQ(marks[80], L"C");  // a separator alone is no memo
    EXPECT_EQ(marks[5], L"x");
    // A frame listed twice is marked once, and the marks are made in rising order though frame 5
    // stands last in the list.
    EXPECT_EQ(scene.markCalls, (std::vector<int>{5, 60, 70, 80}));
}

TEST_F(Memos, AFrameAlreadyMarkedKeepsItsMemo)
{
    // The scene is set up by hand because Marks() would clear the mark that has to be there before
    // the command runs.
    scene.marks = {{10, L"mine"}};
    scene.objects = {{0, 0, 299, true, dir.Write("a.ts.txt", "10 theirs\n11 new\n").substr(0, dir.File("a.ts").size()),
                      "0.000,10.000,再生範囲,0"}};
    scene.selected = {0};
    CommandReport report;
    scene.Enter();
    RunMarkCommand(&scene.section, {&scene.cache, &scene.config, &scene.logger}, CommandScope::Selected, &report);
    scene.Leave();
    EXPECT_EQ(scene.marks, (std::map<int, std::wstring>{{10, L"mine"}, {11, L"new"}}));
    // The marks alone would not tell whether frame 10 was marked again with its old memo; the
    // calls show that it was left alone.
    EXPECT_EQ(scene.markCalls, (std::vector<int>{11}));
}

TEST_F(Memos, TwoObjectsOnOneFrameTheFirstGivesTheMemo)
{
    std::string first = dir.Write("first.ts.txt", "5 first\n").substr(0, dir.File("first.ts").size());
    std::string second = dir.Write("second.ts.txt", "5 second\n6 only\n").substr(0, dir.File("second.ts").size());
    // Both objects cover the same frames and both lists name frame 5. The second object's text for
    // it is dropped, but its frame 6, which the first does not have, is still marked.
    scene.objects = {{0, 0, 299, true, first, "0.000,10.000,再生範囲,0"},
                     {1, 0, 299, true, second, "0.000,10.000,再生範囲,0"}};
    CommandReport report;
    scene.Enter();
    RunMarkCommand(&scene.section, {&scene.cache, &scene.config, &scene.logger}, CommandScope::Scene, &report);
    scene.Leave();
    EXPECT_EQ(scene.marks, (std::map<int, std::wstring>{{5, L"first"}, {6, L"only"}}));
}

TEST_F(Memos, AtMost255CodeUnitsAndNeverHalfAPair)
{
    const std::string smile = "😀";  // two UTF-16 code units
    struct Case {
        const char* name;
        std::string text;
        size_t units;  // UTF-16 code units kept
        bool endsInPair;
    };
    // The limit counts UTF-16 units. 253 letters and a pair make 255 and fit; 254 and a pair would
    // make 256, so the pair goes as a whole and 254 remain. In the last case the "b" lies past the
    // limit, and the blanks then left at the end are trimmed, which leaves the "a".
    const Case cases[] = {
        {"255 letters", std::string(255, 'a'), 255, false},
        {"256 letters", std::string(256, 'a'), 255, false},
        {"a pair that fits", Join({std::string(253, 'a'), smile}), 255, true},
        {"a pair that would not", Join({std::string(254, 'a'), smile}), 254, false},
        {"past what the reader keeps", std::string(5000, 'x'), 255, false},
        {"blanks at the cut", Join({"a", std::string(300, ' '), "b"}), 1, false},
    };
    for (const Case& c : cases) {
        // The line for frame 2 shows that reading goes on at the right place after a line too long
        // to be kept whole.
        std::wstring memo = Marks(Join({"1 ", c.text, "\n2\n"}))[1];
        size_t units = 0;
        for (wchar_t w : memo) {
            // Where wchar_t has four bytes a character past U+FFFF is one element but two units;
            // where it has two bytes the pair is already two elements.
            units += sizeof(wchar_t) == 4 && static_cast<uint32_t>(w) >= 0x10000 ? 2 : 1;
        }
        EXPECT_EQ(units, c.units) << c.name;
        // The size is looked at first, since back() on an empty string is undefined. The last
        // element of the smile is the whole character or its low surrogate, depending on the width
        // of wchar_t, and the comparison holds for both.
        EXPECT_EQ(memo.size() >= 1 && memo.back() == Wide(smile.c_str()).back(), c.endsInPair) << c.name;
        EXPECT_EQ(scene.markCalls.size(), 2u) << c.name;  // the long line's entry, then the next
    }
}

// The decoders on bytes as the reader keeps them, where one wrong step
// would still pass every list above.
TEST(MemoText, EachEncodingAtItsEdges)
{
    struct Case {
        const char* name;
        std::string bytes;
        // Set where the memo went on past the bytes given. An unfinished character at the end is
        // then the cut's doing and is left out; bytes that could not begin a character still show
        // as U+FFFD.
        bool cut;
        MemoEncoding encoding;
        std::wstring memo;
    };
    const std::wstring bad = L"\xFFFD";
    // E3 81 at a cut may be the start of a kana and vanishes, but E0 80 starts no character, so
    // each of its two bytes gives a U+FFFD. Two high surrogates in a row give one each as well,
    // and the letter after them survives. DBFF with DC00 is U+10FC00, from the last block of
    // pairs.
    const Case cases[] = {
        {"UTF-16, a pair then a letter", std::string("\x3D\xD8\x00\xDE" "x\0", 6), false, MemoEncoding::Utf16,
         Wide("😀x")},
        {"UTF-16, two high surrogates", std::string("\x00\xD8\xFF\xDB" "b\0", 6), false, MemoEncoding::Utf16,
         bad + bad + L"b"},
        {"UTF-16, U+DBFF then a low one", std::string("\xFF\xDB\x00\xDC", 4), false, MemoEncoding::Utf16,
         Wide("\xF4\x8F\xB0\x80")},
        {"UTF-8, U+009F is a control", "a\xC2\x9F" "b", false, MemoEncoding::Utf8, L"ab"},
        {"UTF-8, U+00A0 is not", "a\xC2\xA0" "b", false, MemoEncoding::Utf8, L"a\x00A0" L"b"},
        {"Shift_JIS, the last trail byte", "\x81\xFC", false, MemoEncoding::ShiftJis, Wide("◯")},
        {"Shift_JIS, the first trail byte", "\x81\x40x", false, MemoEncoding::ShiftJis, L"x"},  // U+3000, a blank
        {"a cut character is left out", "a\xE3\x81", true, MemoEncoding::Utf8, L"a"},
        {"a bad byte at the cut shows", "a\xFF", true, MemoEncoding::Utf8, L"a" + bad},
        {"no character starts E0 80", "a\xE0\x80", true, MemoEncoding::Utf8, L"a" + bad + bad},
        {"nor ED A0", "a\xED\xA0", true, MemoEncoding::Utf8, L"a" + bad + bad},
        {"nor F4 90", "a\xF4\x90", true, MemoEncoding::Utf8, L"a" + bad + bad},
        {"UTF-8, U+3000 inside and at the end", "あ\xE3\x80\x80い\xE3\x80\x80", false, MemoEncoding::Utf8,
         Wide("あ　い")},
        {"UTF-8, U+0800 and U+D7FF", "\xE0\xA0\x80\xED\x9F\xBF", false, MemoEncoding::Utf8,
         L"\x0800\xD7FF"},
        {"UTF-8, 256 kana", Join({std::string(100, 'a'), [] {
                                     // 100 letters and 156 kana are 256 units, one over the limit,
                                     // so 155 kana are expected. The bytes number 568, so a limit
                                     // counted in bytes would show.
                                     std::string kana;
                                     for (int n = 0; n < 156; ++n) {
                                         kana += "あ";
                                     }
                                     return kana;
                                 }()}),
         false, MemoEncoding::Utf8, std::wstring(100, L'a') + std::wstring(155, Wide("あ")[0])},
        {"Shift_JIS, 256 half-width katakana", std::string(256, '\xB1'), false, MemoEncoding::ShiftJis,
         std::wstring(255, Wide("ｱ")[0])},
        {"Shift_JIS, 256 pairs", Join({std::string(200, 'a'), [] {
                                         // 200 letters and 56 two-byte characters are again 256
                                         // units, now in 312 bytes, and 55 of the characters are
                                         // expected.
                                         std::string pairs;
                                         for (int n = 0; n < 56; ++n) {
                                             pairs += "\x82\xA0";  // あ
                                         }
                                         return pairs;
                                     }()}),
         false, MemoEncoding::ShiftJis, std::wstring(200, L'a') + std::wstring(55, Wide("あ")[0])},
        {"Shift_JIS, U+3000 at the end", "x\x81\x40y\x81\x40", false, MemoEncoding::ShiftJis, Wide("x　y")},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(MemoText(bytes, c.bytes.size(), c.cut, c.encoding), c.memo) << c.name;
    }
}

// Every one- and two-byte memo after a few leads, and long memos of the
// bytes the decoders' shortcuts look at, against the plain reading of the
// rule: where a shortcut takes a character whole, the text must not change.
TEST(MemoText, AgreesWithAPlainReading)
{
    std::vector<std::string> memos;
    // The leads put the tried bytes after nothing, a letter, a whole UTF-8 kana, a whole Shift_JIS
    // one, a half-width katakana byte, and a blank with a separator. With one- and two-byte
    // endings they make 394,752 memos. Leads of odd length also shift where the UTF-16 units
    // begin.
    for (const std::string lead : {"", "x", "\xE3\x81\x82", "\x82\xA0", "\xB1", " ,"}) {
        for (unsigned first = 0; first < 256; ++first) {
            memos.push_back(lead + static_cast<char>(first));
            for (unsigned second = 0; second < 256; ++second) {
                memos.push_back(lead + static_cast<char>(first) + static_cast<char>(second));
            }
        }
    }
    // Japanese text in each encoding, a character or two of it spoiled.
    const std::string pieces[] = {"\xE3\x81\x82", "\xE6\x96\x87", "\xE3\x80\x80", "\xED\x9F\xBF", "\xE0\xA4\x85",
                                  "\xF0\x9F\x98\x80", "\x82\xA0", "\x81\x40", "\x88\x9F", "\xB1", "a", " ", "\t",
                                  "\x01", "\x80", "\xFF", "\xC2\x9F", "\x3D\xD8", "\x00\xDE", "\x00",
                                  "\xE0\x80\x80", "\xED\xA0\x80"};
    // A fixed seed gives the same memos in each run, so a failure can be repeated.
    std::mt19937 random(47);
    for (int n = 0; n < 4000; ++n) {
        std::string memo;
        size_t length = random() % 400;
        while (memo.size() < length) {
            memo += pieces[random() % std::size(pieces)];
        }
        // Cut to the drawn length, so that a memo may end in the middle of a character. A length
        // of zero gives an empty memo.
        memos.push_back(memo.substr(0, length));
    }
    // Japanese text from each place about the 255th unit.
    for (size_t letters = 245; letters <= 256; ++letters) {
        for (const char* text : {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88", "\x82\xA0\x82\xA2\x82\xA4\x82\xA6"}) {
            memos.push_back(std::string(letters, 'a') + text + "xyz");
        }
    }
    for (const std::string& memo : memos) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(memo.data());
        for (MemoEncoding encoding : {MemoEncoding::Utf8, MemoEncoding::ShiftJis, MemoEncoding::Utf16}) {
            for (bool cut : {false, true}) {
                // An ASSERT stops at the first difference; a single mistake in a decoder could
                // otherwise print a very great number of failures.
                ASSERT_EQ(MemoText(bytes, memo.size(), cut, encoding), ReferenceMemoText(memo, cut, encoding))
                    << testing::PrintToString(memo) << " encoding " << static_cast<int>(encoding) << (cut ? " cut" : "");
            }
        }
        // U+FFFD itself is valid UTF-8, but none of the pieces holds it.
        bool valid = true;
        // The memo counts as UTF-8 when the plain reading finds no replacement character in it.
        // Both sides take the memo as whole here; endings at a cut have a test of their own below.
        for (const ReferencePoint& point : ReferencePoints(memo, false, MemoEncoding::Utf8)) {
            valid = valid && point.point != 0xFFFD;
        }
        ASSERT_EQ(MemoIsUtf8(bytes, memo.size(), false), valid) << testing::PrintToString(memo);
    }
}

TEST(MemoIsUtf8, ACharacterCutShortOnlyWhereAValidOneCouldStart)
{
    struct Case {
        std::string bytes;
        bool cut;
        bool utf8;
    };
    // The second byte decides early: E0 needs A0 or more, ED at most 9F, F0 at least 90 and F4 at
    // most 8F. So F4 8F BF may still become a character, while F4 90 would lie past U+10FFFF. C1
    // starts none at all, and an unfinished E3 passes at a cut but not at the true end.
    const Case cases[] = {
        {"a\xE3", true, true},       {"a\xE3\x81", true, true},  {"a\xE3", false, false},
        {"\xC2", true, true},        {"\xC1", true, false},       {"a\xFF", true, false},
        {"\xE0\xA0", true, true},    {"\xE0\x80", true, false},  {"\xED\x9F", true, true},
        {"\xED\xA0", true, false},   {"\xF0\x90\x80", true, true}, {"\xF0\x80", true, false},
        {"\xF4\x8F\xBF", true, true}, {"\xF4\x90", true, false},  {"\xE3\x41", true, false},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        std::string hex;
        for (unsigned char b : c.bytes) {
            // Raw bytes would not print well in a failure, so their decimal values are shown: E3
            // 41 appears as " 227 65".
            hex.append(" ").append(std::to_string(b));
        }
        EXPECT_EQ(MemoIsUtf8(bytes, c.bytes.size(), c.cut), c.utf8) << hex << (c.cut ? " cut" : "");
    }
}

// A list read for its memos gives the entries of the same list read without.
// The list beside source read with memos, each entry with its memo's bytes,
// after a check that it gives the entries a reading without memos gives.
std::vector<std::pair<int32_t, std::string>> ReadBothWays(const std::string& source)
{
    // Two readers go through the same list independently, each from its start, so neither way of
    // reading can disturb the other.
    FrameListReader plain;
    EXPECT_TRUE(plain.Open(source.c_str()));
    FrameListReader withMemos;
    EXPECT_TRUE(withMemos.Open(source.c_str()));
    std::vector<int32_t> expected;
    int32_t frame;
    while (plain.Next(&frame)) {
        expected.push_back(frame);
    }
    FrameListMemo memo;
    std::vector<std::pair<int32_t, std::string>> got;
    while (withMemos.NextWithMemo(&frame, &memo)) {
        // The bytes are copied out by their length, since the next call fills the same memo again
        // and UTF-16 text may hold zeros.
        got.emplace_back(frame, std::string(reinterpret_cast<char*>(memo.bytes), memo.length));
    }
    plain.Close();
    withMemos.Close();
    EXPECT_EQ(got.size(), expected.size());
    // Goes no further than the shorter result; a difference in length has already failed above.
    for (size_t n = 0; n < std::min(got.size(), expected.size()); ++n) {
        EXPECT_EQ(got[n].first, expected[n]) << n;
    }
    return got;
}

TEST(FrameListReaderMemos, TheSameEntriesWithMemos)
{
    TempDir dir;
    // "0012" is frame 12, and in "1234567x" the number ends where the memo begins. 99999999999
    // does not fit in 32 bits and "x 4" does not begin with a number, so neither gives an entry.
    // The byte 1A ends the list, so the 8 after it is not read; its literal is split so that the 8
    // is not taken into the escape.
    std::string list = Join({"1 a\n0012 b\n1234567x\n12345678 eight\n99999999999 too large\n2\n  3 c\nx 4\n5",
                             std::string(3000, 'y'), "\n6 last\n9 abcdefghijklmnop\r10 after a lone CR\r\n",
                             "7 a memo of many bytes\x1A" "8 past the end"});
    // The list's name is the source's with ".txt" added. The readers are opened with the source's
    // path, and no file is written under that name.
    dir.Write("a.ts.txt", list);
    std::vector<std::pair<int32_t, std::string>> got = ReadBothWays(dir.File("a.ts"));
    // The reader hands over the bytes as they stand after the number, blanks included; trimming
    // and decoding are left to MemoText. The 3000 letters of frame 5 are kept up to the capacity,
    // and the line after them is still read.
    const std::vector<std::pair<int32_t, std::string>> memos = {
        {1, " a"}, {12, " b"}, {1234567, "x"}, {12345678, " eight"},
        {2, ""},  // not the too large line's
        {3, " c"}, {5, std::string(FrameListMemo::capacity, 'y')}, {6, " last"}, {9, " abcdefghijklmnop"},
        {10, " after a lone CR"}, {7, " a memo of many bytes"}};
    EXPECT_EQ(got, memos);
}

// The same in UTF-16, either byte order: lines of the number alone, which
// have no memo however they are read, beside lines with one, the memo's units
// each kept low byte first.
TEST(FrameListReaderMemos, TheSameEntriesWithMemosInUtf16)
{
    // A memo's bytes as the reader keeps them: UTF-16LE without the mark.
    auto units = [](const std::string& utf8) {
        std::string bytes = Utf16(utf8, false);
        return std::string(bytes.begin() + 2, bytes.end());
    };
    std::string lines;
    std::vector<std::pair<int32_t, std::string>> memos;
    for (int n = 0; n < 1500; ++n) {
        const std::string number = std::to_string(n);
        // The seven forms take turns by n % 7. For n = 9 the line is "-9", for 13 it is " -13,m",
        // and for 12 it is nine zeros and a 2, which reads as frame 2.
        const std::string forms[] = {number + "\r\n",
                                     std::string("  +").append(number).append("\n"),
                                     std::string("-").append(number).append("\n"),
                                     number + " memo\n",
                                     number + "\tテ\r\n",
                                     std::string("000000000").append(std::to_string(n % 10)).append("\n"),
                                     std::string(" -").append(number).append(",m\n")};
        const std::string& line = forms[n % 7];
        lines += line;
        // The expected memo and frame follow the forms by their index, so a form added or moved
        // has to be changed here and in the divisor too.
        std::string memo = n % 7 == 3 ? " memo" : n % 7 == 4 ? "\tテ" : n % 7 == 6 ? ",m" : "";
        memos.emplace_back(n % 7 == 2 || n % 7 == 6 ? -n : n % 7 == 5 ? n % 10 : n, units(memo));
    }
    // The number of digits does not decide: 1234567890 fits in 32 bits and gives an entry, while
    // 9999999999 has as many digits and gives none, nor does its text pass to the next entry.
    lines += "123456789\n9999999999 too large\n1234567890 ten digits\n12 memo\x1A" "13 past the end\n";
    memos.emplace_back(123456789, "");
    memos.emplace_back(1234567890, units(" ten digits"));
    memos.emplace_back(12, units(" memo"));
    // The expected bytes are the same for both orders, so a big-endian memo has to arrive with its
    // bytes swapped.
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        TempDir dir;
        dir.Write("a.ts.txt", Utf16(lines, bigEndian));
        std::vector<std::pair<int32_t, std::string>> got = ReadBothWays(dir.File("a.ts"));
        EXPECT_EQ(got, memos);
    }
}

// Memos across the reader's buffer ends, after each kind of line end.
TEST(FrameListReaderMemos, EveryLineEndAndBufferEnd)
{
    for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
        TempDir dir;
        std::string list;
        for (int n = 0; n < 3000; ++n) {
            // The lines grow with their number, from 16 characters before the line end to 22, so
            // they do not fall at one fixed step through the buffer. With LF the list has 66,780
            // bytes.
            list += std::to_string(n) + " memo of line " + std::to_string(n) + lineEnd;
        }
        dir.Write("a.ts.txt", list);
        FrameListReader reader;
        ASSERT_TRUE(reader.Open(dir.File("a.ts").c_str()));
        FrameListMemo memo;
        int32_t frame;
        int n = 0;
        while (reader.NextWithMemo(&frame, &memo)) {
            ASSERT_EQ(frame, n);
            ASSERT_EQ(std::string(reinterpret_cast<char*>(memo.bytes), memo.length),
                      " memo of line " + std::to_string(n))
                << lineEnd[1];
            ++n;
        }
        reader.Close();
        // Without this count a reader that stopped early would pass, as the loop checks just the
        // entries it gets.
        EXPECT_EQ(n, 3000);
    }
}

}  // namespace
