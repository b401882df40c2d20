// What the AviUtl2 plug-in says, in Japanese without a language and in
// English through the shipped language file, read as the editor reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "aviutl2_fake_editor.h"
#include "guide_text.h"
#include "language_file.h"
#include "mark_command.h"
#include "temp_dir.h"
#include "texts.h"
#include "wide_text.h"

namespace {

// Relies on the enumerators of Text running from 0 without gaps, with Count last. Count itself is
// left out. The loops over this list pick up a new text by themselves, so adding one makes the
// table, the English file and the guide tests ask for it.
std::vector<Text> AllTexts()
{
    std::vector<Text> all;
    for (int n = 0; n < static_cast<int>(Text::Count); ++n) {
        all.push_back(static_cast<Text>(n));
    }
    return all;
}

// Encodes by hand to UTF-8 bytes. The tests need this twice over: to print wide text in failure
// messages, and to compare wide keys with the byte strings that the language file is read into.
std::string Utf8(const std::wstring& wide)
{
    std::string out;
    for (size_t at = 0; at < wide.size(); ++at) {
        char32_t point = static_cast<char32_t>(wide[at]);
        // Only a two-byte wchar_t splits a code point into two halves. For D842 DFB7 the sum is
        // 10000 + (42 << 10) + 3B7 in hex, which is 20BB7. The bound on the next index keeps a
        // first half at the very end from reading past the string.
        if (sizeof(wchar_t) == 2 && point >= 0xD800 && point < 0xDC00 && at + 1 < wide.size()) {
            // The increment inside the index consumes the second half, so the loop does not encode
            // it again as a character of its own.
            point = 0x10000 + ((point - 0xD800) << 10) + (static_cast<char32_t>(wide[++at]) - 0xDC00);
        }
        // The ranges choose one to four bytes. The shifts bind tighter than the & and | around
        // them, so each byte takes its own six bits: 20BB7 in hex becomes F0 A0 AE B7, and a kana
        // such as 30AF becomes E3 82 AF.
        if (point < 0x80) {
            out += static_cast<char>(point);
        } else if (point < 0x800) {
            out += static_cast<char>(0xC0 | point >> 6);
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            out += static_cast<char>(0xE0 | point >> 12);
            out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | point >> 18);
            out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return out;
}

// Parsed once, at the first call, and then shared by the tests, which get it as const so that none
// can change it for another. Faults found while reading stay in the result;
// HoldsEveryTextAsTheEditorReadsIt is where they are checked.
const LanguageFile& English()
{
    static const LanguageFile file = ReadLanguageFile(ReadWholeFile(ENGLISH_FILE));
    return file;
}

// The name has to match the section header in the language file exactly, since it is used as a map
// key. The file may hold no other section.
const char section[] = "cueharvest_link.aux2";

// The scene's translate gives the shipped English file's texts.
void SpeakEnglish(FakeScene& scene)
{
    // at() throws when the section is missing, so a test stops here instead of running on with a
    // scene that has no English. Entries already set under the same key are overwritten.
    for (const auto& entry : English().sections.at(section)) {
        scene.language[WideFromUtf8(entry.first.c_str())] = WideFromUtf8(entry.second.c_str());
    }
}

// No Japanese in text but the plug-in's name and the paths.
#define EXPECT_NO_JAPANESE(text, paths)                                                   \
    do {                                                                                  \
        std::vector<std::wstring> names = (paths);                                        \
        names.push_back(pluginName);                                                      \
        EXPECT_FALSE(HasJapaneseBesides((text), names)) << Utf8(text);                    \
    } while (0)

// Values for every name any text holds.
const std::initializer_list<Fill>& SampleFills()
{
    // Static, so the array behind the initializer_list lives as long as the list and the returned
    // reference stays usable. The numbers all differ, so a text that fills the wrong name, say
    // {marked} for {already}, gives 4 where 5 is expected.
    static const std::initializer_list<Fill> fills = {
        {L"count", L"12"},          {L"layer", L"3"},           {L"frame", L"201"},
        {L"path", L"C:\\rec\\a.ts"}, {L"video_rate", L"29.97 fps (30000/1001)"}, {L"scene_rate", L"30 fps"},
        {L"marked", L"4"},          {L"already", L"5"},         {L"earlier", L"7"},         {L"outside", L"6"},
        {L"control_layer", L"2"},   {L"control_frame", L"101"},
    };
    return fills;
}

TEST(Texts, JapaneseWithoutALanguage)
{
    struct Case {
        Text text;
        const wchar_t* japanese;  // with SampleFills
    };
    // Written out in full rather than taken from TextKey, so a changed key or a wrongly filled
    // name shows up as a difference. A text added to the enum needs a row here.
    const Case cases[] = {
        {Text::Refused, L"AviUtl2 が編集を受け付けませんでした（ファイル出力中など）。マークは付けていません。\n"
                        L"少し待ってから、もう一度実行してください。"},
        {Text::NoVideoSelected, L"選択したオブジェクトに動画ファイルのオブジェクトがありません。"},
        {Text::NoVideoInScene, L"シーンに動画ファイルのオブジェクトがありません。"},
        {Text::NoNewMarks,
         L"新しく付けたマークはありません。リストのフレームはすべてマーク済みか、オブジェクトの範囲外でした。"},
        {Text::MarkedOne, L"1 フレームにマークを付けました。"},
        {Text::MarkedMany, L"12 フレームにマークを付けました。"},
        {Text::MoreInLog, L"ほかに 12 件の問題があります。AviUtl2 のログを見てください。"},
        {Text::OutOfMemory, L"メモリが足りないため、コマンドを途中で止めました。\nそれまでに付けたマークは残っています。"},
        {Text::ResultLostMarked, L"マークを付けましたが、メモリが足りないため結果を表示できません。"},
        {Text::ResultLostNothing, L"マークは付けていません。メモリが足りないため理由を表示できません。"},
        {Text::Object, L"レイヤー 3、開始フレーム 201: C:\\rec\\a.ts"},
        {Text::ListMissing, L"動画と同じフォルダにフレームリストがありません。"},
        {Text::ListBusy, L"フレームリストは書き込み中です。書き終わってから、もう一度実行してください。"},
        {Text::ListCannotOpen, L"フレームリストを開けません（アクセス権がない、同じ名前のフォルダがあるなど）。"},
        {Text::ListReadFailed, L"フレームリストの読み込みが途中で失敗しました。読めた行のフレームにはマークを付けました。"
                               L"もう一度実行してください。"},
        {Text::SkipFileName, L"このオブジェクトはスキップしました。動画のファイル名を読み取れません。"},
        {Text::SkipNotFullPath, L"このオブジェクトはスキップしました。動画のパスがフルパスではありません"
                                L"（%AppData% などの変数や相対パス）。"},
        {Text::SkipSceneRate, L"このオブジェクトはスキップしました。シーンのフレームレートを取得できません。"},
        {Text::SkipObjectSpan, L"このオブジェクトはスキップしました。オブジェクトの長さを取得できません。"},
        {Text::SkipLayerHidden, L"このオブジェクトはスキップしました。レイヤー 3 が非表示になっています。"},
        {Text::SkipTimeControlEffect, L"このオブジェクトはスキップしました。時間制御(オブジェクト)が付いているため、"
                                      L"動画のフレームがどこに映るか決められません。時間制御(オブジェクト)を外すか、"
                                      L"外したコピーにマークを付けてください。"},
        {Text::SkipTimeControlAbove,
         L"このオブジェクトはスキップしました。レイヤー 2、開始フレーム 101 の時間制御(オブジェクト)がこの動画に"
         L"かかっているため、動画のフレームがどこに映るか決められません。動画を時間制御(オブジェクト)の届かない所に"
         L"置いてください（対象レイヤー数より下のレイヤーか、時間制御(オブジェクト)のフレームの外）。"},
        {Text::SkipControlsUnanswered,
         L"このオブジェクトはスキップしました。上のレイヤーのオブジェクトについて AviUtl2 から筋の通らない答えが"
         L"返ったため、時間制御(オブジェクト)がこの動画にかかっているか決められません。"},
        {Text::SkipOtherTrack, L"このオブジェクトはスキップしました。動画ファイルの「トラック」が 0 ではありません。"
                               L"マークを付けられるのは、トラック 0 の動画だけです。"},
        {Text::SkipFpsAdjusted, L"このオブジェクトはスキップしました。動画ファイルの「fps調整」が 0 ではありません。"
                                L"このプラグインは fps調整 の働きを知らないため、0 の動画にだけマークを付けます。"},
        {Text::SkipMidPoints, L"このオブジェクトはスキップしました。オブジェクトに中間点があります。マークを付けられる"
                              L"のは、中間点のない（区間が 1 つの）オブジェクトだけです。"},
        {Text::SkipSpeedUnreadable, L"このオブジェクトはスキップしました。再生速度の値を読み取れません。"},
        {Text::SkipSpeedMoves, L"このオブジェクトはスキップしました。再生速度が一定の 100 ではありません（値が動きます）。"},
        {Text::SkipOtherSpeed, L"このオブジェクトはスキップしました。再生速度が 100 ではありません。"},
        {Text::SkipPositionUnreadable, L"このオブジェクトはスキップしました。再生位置の値を読み取れません。"},
        {Text::SkipStaticPosition, L"このオブジェクトはスキップしました。再生位置が「移動無し」です。"},
        {Text::SkipOtherMovement, L"このオブジェクトはスキップしました。再生位置の移動方法が「再生範囲」ではありません。"},
        {Text::SkipUnknownSetting, L"このオブジェクトはスキップしました。再生位置に、このプラグインの知らない設定があります。"},
        {Text::SkipTrackUnreadable,
         L"このオブジェクトはスキップしました。再生位置か再生速度の動き方を AviUtl2 から取得できません。"},
        {Text::SkipPositionTimeControl,
         L"このオブジェクトはスキップしました。再生位置が時間制御されています。再生位置の時間制御を外してください。"},
        {Text::SkipPositionAccelerates,
         L"このオブジェクトはスキップしました。再生位置に加速か減速が付いています。加速と減速を外してください。"},
        {Text::SkipNoVideoInfo, L"このオブジェクトはスキップしました。AviUtl2 が動画の情報を読めません"
                                L"（ファイルがない、読めない形式など）。"},
        {Text::SkipOtherRate, L"このオブジェクトはスキップしました。動画とシーンのフレームレートが違います。"
                              L"動画: 29.97 fps (30000/1001)、シーン: 30 fps。シーンの設定で、フレームレートを動画と同じ値にしてから、動画を置き直してください。"},
        {Text::SkipStartBeforeVideo, L"このオブジェクトはスキップしました。再生位置の開始が動画の先頭より前です。"},
        {Text::SkipSceneRateTooHigh, L"このオブジェクトはスキップしました。シーンのフレームレートが 500 fps 以上の"
                                     L"ため、再生位置（秒の小数 3 桁）からはフレームを決められません。"},
        {Text::SkipStartBetweenFrames, L"このオブジェクトはスキップしました。再生位置の開始がフレームの区切りにありません。"},
        {Text::SkipSpanMismatch, L"このオブジェクトはスキップしました。再生位置の範囲がオブジェクトの長さと合いません。"},
        {Text::LogCounts, L"新しいマーク 4、マーク済み 5、先のオブジェクトで数えた 7、範囲外 6"
                          L"（動画 29.97 fps (30000/1001)、シーン 30 fps）。"},
        {Text::LogRefused, L"AviUtl2 が編集を受け付けませんでした（ファイル出力中など）。マークは付けていません。"},
        {Text::LogOutOfMemory, L"メモリが足りないため、コマンドを途中で止めました。"},
    };
    // A set, so a text listed twice counts once and cannot hide another that has no row.
    std::set<Text> seen;
    FakeScene scene;
    for (const Case& c : cases) {
        seen.insert(c.text);
        EXPECT_EQ(Say(nullptr, c.text, SampleFills()), c.japanese) << Utf8(TextKey(c.text));
        // A config without translate, or whose translate gives nothing, is no language either.
        auto translate = scene.config.translate;
        scene.config.translate = nullptr;
        EXPECT_EQ(Say(&scene.config, c.text, SampleFills()), c.japanese) << Utf8(TextKey(c.text));
        // Put back before the next step, because that one needs the fake's own translate to be
        // called and to answer null.
        scene.config.translate = translate;
        scene.translateGivesNull = true;
        EXPECT_EQ(Say(&scene.config, c.text, SampleFills()), c.japanese) << Utf8(TextKey(c.text));
        scene.translateGivesNull = false;
    }
    EXPECT_EQ(seen.size(), AllTexts().size()) << "a text without its Japanese in the table";
}

// Fixes the order of work: translate, turn the two characters \n into a line break, then fill the
// names. A filled value is not looked at again, so a path may hold anything.
TEST(Texts, NamesAndLineBreaksAreFilledAfterTranslatingAndNeverFromAValue)
{
    FakeScene scene;
    // The C++ escape gives a backslash and an n, as a language file line would hold them.
    // {unknown} has no fill below and has to come out as it stands.
    scene.language[TextKey(Text::Object)] = L"{path}\\n(layer {layer}, frame {frame}, {unknown})";
    // Both traps in one path: \new and \n would turn into line breaks, and {layer} into 3, if
    // values were processed after being put in.
    std::wstring odd = L"C:\\new\\{layer}\\n.ts";
    const std::wstring expected = odd + L"\n(layer 3, frame 201, {unknown})";
    // The result has to be the same with the fake's translateBreaksLines off and on.
    for (bool breaks : {false, true}) {
        scene.translateBreaksLines = breaks;
        EXPECT_EQ(Say(&scene.config, Text::Object, {{L"layer", L"3"}, {L"frame", L"201"}, {L"path", odd}}), expected);
    }
    EXPECT_EQ(scene.translateAsked.back(), TextKey(Text::Object));

    // Room for seven characters and the terminator: {path} takes six and the line break one. So
    // the break is already a single character when the text is cut, and a name stays as written
    // because SayInto gets no fills here.
    wchar_t cut[8];
    SayInto(&scene.config, Text::Object, cut, sizeof cut / sizeof cut[0]);
    EXPECT_EQ(std::wstring(cut), L"{path}\n");
}

// A language file line "key=" gives "": a box or a log line that says
// nothing would pass for one that worked.
TEST(Texts, AnEmptyTranslationIsNone)
{
    FakeScene scene;
    for (Text text : AllTexts()) {
        scene.language[TextKey(text)] = L"";
    }
    for (Text text : {Text::Refused, Text::NoVideoSelected, Text::NoNewMarks, Text::LogRefused}) {
        // Both sides go without fills, so the comparison is between the fallback for an empty
        // translation and the text without a language, whatever names a text might hold.
        EXPECT_EQ(Say(&scene.config, text), Say(nullptr, text)) << Utf8(TextKey(text));
        // Has to be large enough for the longest of these texts; a cut one would fail the
        // comparison with Say.
        wchar_t buffer[512];
        SayInto(&scene.config, text, buffer, sizeof buffer / sizeof buffer[0]);
        EXPECT_EQ(std::wstring(buffer), Say(nullptr, text)) << Utf8(TextKey(text));
    }
}

// A hostile or careless translation: braces that close nowhere, or far off,
// are kept as they are, and only a name that closes at once is filled.
TEST(Texts, BracesThatAreNoNamesAreKept)
{
    FakeScene scene;
    struct Case {
        const wchar_t* translation;
        const wchar_t* said;
    };
    // If each open brace were followed by a search to the end of the text, 300000 of them would
    // cost about 45 billion steps. The test ends in reasonable time only while the search for a
    // closing brace stays short.
    const std::wstring manyBraces(300000, L'{');
    // In the first row only the innermost pair encloses the name, so one brace of each kind goes
    // and two remain on either side. A space inside the braces makes it a different name, which is
    // not filled.
    const Case cases[] = {
        {L"{{{count}}}", L"{{12}}"},
        {L"{count", L"{count"},
        {L"{ count}", L"{ count}"},
        {L"{countcountcountcount} {count}", L"{countcountcountcount} 12"},
        {L"}{count}{", L"}12{"},
    };
    for (const Case& c : cases) {
        scene.language[TextKey(Text::MarkedMany)] = c.translation;
        EXPECT_EQ(Say(&scene.config, Text::MarkedMany, {{L"count", L"12"}}), c.said) << Utf8(c.translation);
    }
    scene.language[TextKey(Text::MarkedMany)] = manyBraces + L"{count}";
    EXPECT_EQ(Say(&scene.config, Text::MarkedMany, {{L"count", L"12"}}), manyBraces + L"12");
}

// A text cut at its names once gives, filled, what Say gives: every text in
// both languages, and translations with odd braces and line breaks.
TEST(Texts, PiecesFilledAreWhatSayGives)
{
    FakeScene scene;
    SpeakEnglish(scene);
    // The cast gives both elements the type CONFIG_HANDLE*; with a bare nullptr the compiler could
    // not deduce one type for the list.
    for (CONFIG_HANDLE* config : {static_cast<CONFIG_HANDLE*>(nullptr), &scene.config}) {
        for (Text text : AllTexts()) {
            // The values handed to AppendPieces belong to these names by position, so the two
            // lists must keep the same order. Names left out here, such as {frame}, are also left
            // out of the Say call below and stay in both results.
            TextPieces pieces = Pieces(config, text, {L"count", L"layer", L"path", L"video_rate"});
            // Starts non-empty to show that AppendPieces adds to the line and does not replace
            // what it holds.
            std::wstring line = L"before: ";
            AppendPieces(pieces, {L"12", L"3", L"C:\\rec\\a.ts", L"29.97 fps (30000/1001)"}, &line);
            EXPECT_EQ(line, L"before: " + Say(config, text,
                                               {{L"count", L"12"},
                                                {L"layer", L"3"},
                                                {L"path", L"C:\\rec\\a.ts"},
                                                {L"video_rate", L"29.97 fps (30000/1001)"}}))
                << Utf8(TextKey(text));
        }
    }
    // One name used twice gets the same value twice, and the second time the outer braces remain:
    // {{count}} becomes {12}. The last {count never closes and \x is no line break, so both stay.
    scene.language[TextKey(Text::MarkedMany)] = L"}{count}{ {{count}}\\n{count\\x";
    TextPieces pieces = Pieces(&scene.config, Text::MarkedMany, {L"count"});
    std::wstring line;
    AppendPieces(pieces, {L"12"}, &line);
    EXPECT_EQ(line, Say(&scene.config, Text::MarkedMany, {{L"count", L"12"}}));
    EXPECT_EQ(line, L"}12{ {12}\n{count\\x");
}

// SayInto cuts a text to its buffer, never between the halves of a pair.
// Numbers as the log and the box write them, at each count of digits and
// sign, the largest and smallest included.
TEST(Texts, NumbersInDecimal)
{
    // The smallest value is the delicate one: its magnitude, 9223372036854775808, is one more than
    // an int64_t can hold, so negating it first and then writing digits would overflow.
    const std::pair<int64_t, const wchar_t*> cases[] = {
        {0, L"0"},
        {7, L"7"},
        {10, L"10"},
        {99, L"99"},
        {1000000, L"1000000"},
        {-1, L"-1"},
        {-10, L"-10"},
        {INT64_MAX, L"9223372036854775807"},
        {INT64_MIN, L"-9223372036854775808"},
    };
    for (const auto& [number, text] : cases) {
        EXPECT_EQ(std::wstring_view(WideDigits(number)), text) << number;
        EXPECT_EQ(WideNumber(number), text) << number;
    }
}

TEST(Texts, ACutTextNeverEndsOnHalfAPair)
{
    FakeScene scene;
    // U+20BB7 as UTF-16 gives it, whatever the width of wchar_t here.
    const std::wstring pair = {static_cast<wchar_t>(0xD842), static_cast<wchar_t>(0xDFB7)};
    // Six UTF-16 units in all: two letters, the two halves, two letters.
    scene.language[TextKey(Text::LogOutOfMemory)] = L"ab" + pair + L"cd";
    struct Case {
        // Counts wchar_t units with the terminator. Size 4 leaves three units, which would end on
        // the first half, so that half is dropped and "ab" remains. Size 5 fits the whole pair,
        // and size 1 holds the terminator alone.
        size_t size;
        std::wstring said;
    };
    const Case cases[] = {
        {3, L"ab"},
        {4, L"ab"},  // room for the first half alone
        {5, L"ab" + pair},
        {6, L"ab" + pair + L"c"},
        {1, L""},
    };
    for (const Case& c : cases) {
        // Not initialised, so the comparison works only if SayInto writes the terminator itself,
        // even at size 1.
        wchar_t buffer[16];
        SayInto(&scene.config, Text::LogOutOfMemory, buffer, c.size);
        EXPECT_EQ(std::wstring(buffer), c.said) << c.size;
    }
}

// Compares the file with the code in both directions: each key the code uses needs an entry, and
// each entry needs a key the code uses. A Japanese text reworded in the code therefore fails
// twice, once for the new key and once for the old one.
TEST(EnglishFile, HoldsEveryTextAsTheEditorReadsIt)
{
    const LanguageFile& file = English();
    EXPECT_TRUE(file.faults.empty()) << ::testing::PrintToString(file.faults);
    ASSERT_EQ(file.sections.size(), 1u);
    // An ASSERT, because the at() on the next line would throw without the section.
    ASSERT_EQ(file.sections.count(section), 1u);
    const std::map<std::string, std::string>& entries = file.sections.at(section);

    // The two menu names are not values of Text, so the loop over AllTexts would miss them.
    std::set<std::string> keys = {Utf8(menuSelected), Utf8(menuScene)};
    for (Text text : AllTexts()) {
        keys.insert(Utf8(TextKey(text)));
    }
    for (const std::string& key : keys) {
        auto entry = entries.find(key);
        if (entry == entries.end()) {
            ADD_FAILURE() << "no English for " << key;
            // The iterator is at the end here and must not be dereferenced. Going on lets one run
            // report each missing key.
            continue;
        }
        // Sorted, because English may put the names in another order than Japanese: {layer} before
        // {frame} in one and after it in the other still matches, while a misspelt or dropped name
        // does not.
        std::vector<std::string> inKey = Placeholders(key);
        std::vector<std::string> inValue = Placeholders(entry->second);
        std::sort(inKey.begin(), inKey.end());
        std::sort(inValue.begin(), inValue.end());
        EXPECT_EQ(inKey, inValue) << key;
        EXPECT_NO_JAPANESE(WideFromUtf8(entry->second.c_str()), std::vector<std::wstring>());
    }
    for (const auto& entry : entries) {
        EXPECT_EQ(keys.count(entry.first), 1u) << "a key the plug-in never looks up: " << entry.first;
    }
    EXPECT_EQ(entries.at(Utf8(menuSelected)), "Mark frames from the cueHarvest list");
    EXPECT_EQ(entries.at(Utf8(menuScene)), "Mark frames from the cueHarvest list (all videos)");
}

// Whether the editor keeps a space at either end of a key is not known.
TEST(Texts, KeysHaveNoSpaceAtEitherEnd)
{
    for (Text text : AllTexts()) {
        std::wstring key = TextKey(text);
        // Stops the test, since front() and back() on an empty string are undefined.
        ASSERT_FALSE(key.empty());
        EXPECT_NE(key.front(), L' ') << Utf8(key);
        EXPECT_NE(key.back(), L' ') << Utf8(key);
    }
}

// Every box and log line of the commands, through a translate made from the
// shipped English file: no Japanese but the plug-in's name and the paths.
TEST(EnglishFile, EveryMessageOfTheCommandsIsEnglish)
{
    FakeScene scene;
    SpeakEnglish(scene);
    for (Text text : AllTexts()) {
        EXPECT_NO_JAPANESE(Say(&scene.config, text, SampleFills()), std::vector<std::wstring>());
    }

    TempDir dir;
    // The list's path is the video's path with .txt added. Cutting those four ASCII bytes off the
    // written file's path gives the path of the video it belongs to, and no multi-byte character
    // is split.
    std::string marked = dir.Write("録画.ts.txt", "1\n2\n");
    marked.resize(marked.size() - 4);
    std::string missing = dir.File("ない.ts");
    FakeObject fast{2, 0, 29, true, dir.File("速い.ts")};
    fast.speed = "200.00";
    FakeObject ntsc{3, 0, 29, true, dir.File("ntsc.ts")};
    // 30000/1001 is about 29.97 fps against the scene's 30, which brings up the message on
    // differing rates that is looked for below.
    scene.videos[WideFromUtf8(ntsc.file.c_str())] = FakeVideo(30000, 1001, 1000);
    // One object per outcome: a list that is found, a missing list, a speed other than 100,
    // another frame rate, a relative path and no file name. Each gives one log line, hence the six
    // expected below.
    scene.objects = {{0, 0, 29, true, marked}, {1, 0, 29, true, missing}, fast, ntsc, {4, 0, 29, true, "相対.ts"},
                     {5, 0, 29, true, ""}};
    // The file names are partly Japanese and appear in the messages, so they are exempt from the
    // search for Japanese.
    std::vector<std::wstring> paths;
    for (const FakeObject& object : scene.objects) {
        paths.push_back(WideFromUtf8(object.file.c_str()));
    }
    HostTables host{&scene.cache, &scene.config, &scene.logger};
    // The command runs between Enter and Leave; the box text is made afterwards from the report
    // alone. The scene carries over from one run to the next, so the order of the runs below
    // matters.
    auto run = [&](CommandScope scope) {
        CommandReport report;
        scene.Enter();
        RunMarkCommand(&scene.section, host, scope, &report);
        scene.Leave();
        return MessageText(&scene.config, scope, report);
    };

    // Position 0 means the box starts with the count, followed by a blank line and the first
    // problem. The second object, with layer index 1 and start frame 0, is named as layer 2, start
    // frame 1.
    std::wstring text = run(CommandScope::Scene);
    EXPECT_EQ(text.find(L"Marked 2 frames.\n\nLayer 2, start frame 1: " + paths[1] +
                        L".txt\nThere is no frame list in the video's folder."),
              0u)
        << Utf8(text);
    EXPECT_NE(text.find(L"the video's frame rate does not match the scene's. Video: 29.97 fps (30000/1001), "
                        L"scene: 30 fps."),
              std::wstring::npos)
        << Utf8(text);
    EXPECT_NO_JAPANESE(text, paths);
    // Stops the test before log[0] is read from an empty log. It also has to come before the later
    // runs, which use the same scene.
    ASSERT_EQ(scene.log.size(), 6u);
    EXPECT_EQ(scene.log[0], L"cueHarvest連携: New marks 2, already marked 0, counted for an object before 0, "
                            L"out of range 0 (video 30 fps, scene 30 fps). Layer 1, start frame 1: " +
                                paths[0] + L".txt");
    for (const std::wstring& line : scene.log) {
        EXPECT_NO_JAPANESE(line, paths);
    }

    EXPECT_EQ(run(CommandScope::Selected), L"None of the selected objects is a VideoFile object.");
    // The first run already marked both frames of this object's list, so running again over it
    // alone finds nothing new to mark.
    scene.objects = {{0, 0, 29, true, marked}};
    EXPECT_EQ(run(CommandScope::Scene),
              L"No new marks: every listed frame was already marked or outside its object.");
    // Filled by hand, with no command run: MessageText needs only the flag to choose the refusal
    // text.
    CommandReport refused;
    refused.refused = true;
    EXPECT_EQ(MessageText(&scene.config, CommandScope::Scene, refused),
              L"AviUtl2 did not accept the edit (while exporting a file, for example). No frame was marked.\n"
              L"Wait a moment, then run the command again.");
}

// Every message a box can show is quoted in the guide, in each half as its
// reader sees it (skip reasons after their common start).
TEST(Guide, QuotesEveryMessageInEachHalfsLanguage)
{
    std::wstring guide = WideFromUtf8(ReadWholeFile(GUIDE_FILE).c_str());
    std::wstring halves[2];
    // Index 0 is the Japanese half and 1 the English one; languages and skipStarts below follow
    // the same order.
    ASSERT_TRUE(GuideHalves(guide, halves));

    FakeScene scene;
    SpeakEnglish(scene);
    CONFIG_HANDLE* languages[] = {nullptr, &scene.config};
    const wchar_t* skipStarts[] = {L"このオブジェクトはスキップしました。", L"This object was skipped: "};
    for (Text text : AllTexts()) {
        // Shown with their numbers and paths, as examples.
        if (text == Text::Object || text == Text::MarkedOne || text == Text::MarkedMany ||
            text == Text::MoreInLog || text == Text::LogCounts ||
            text == Text::LogOutOfMemory) {
            continue;
        }
        for (int half = 0; half < 2; ++half) {
            // The rates as a 29.97 fps recording in a 30 fps scene gives them.
            const std::wstring ntsc = L"29.97 fps (30000/1001)";
            // A control on the first layer from the first frame; a video on
            // the third.
            std::wstring said = Unwrapped(Say(languages[half], text,
                                              {{L"layer", L"3"},
                                               {L"video_rate", ntsc},
                                               {L"scene_rate", L"30 fps"},
                                               {L"control_layer", L"1"},
                                               {L"control_frame", L"1"}}));
            // Only a match at the very start is the common opening. It is cut off because the
            // guide quotes just the reason that follows, and searching for the whole sentence
            // would fail.
            if (said.find(skipStarts[half]) == 0) {
                said.erase(0, std::wcslen(skipStarts[half]));
            }
            // An EXPECT, so one run lists each message that the guide lacks, with the half it is
            // missing from.
            EXPECT_NE(halves[half].find(said), std::wstring::npos)
                << (half == 0 ? "the Japanese" : "the English") << " half lacks " << Utf8(said);
        }
    }
}

}  // namespace
