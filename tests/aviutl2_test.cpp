#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "aviutl2_fake_editor.h"
#include "failing_reads.h"
#include "mark_command.h"
#include "placement.h"
#include "temp_dir.h"
#include "wide_text.h"

namespace {

TEST(ParseDecimal, ReadsPlainDecimalsOnly)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"0", 0.0},         {"28.600", 28.6},    {"100.00", 100.0},   {"-1.5", -1.5},
        {"+2", 2.0},        {".5", 0.5},         {"5.", 5.0},         {"123456789012345678", 123456789012345678.0},
        {"", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {"1e3", std::nullopt},
        {"1,5", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"--1", std::nullopt},
        {"1.2.3", std::nullopt}, {"1234567890123456789", std::nullopt},  // 19 digits
    };
    for (const Case& c : cases) {
        double value = -42;
        bool parsed = ParseDecimal(c.text, c.text + std::strlen(c.text), &value);
        EXPECT_EQ(parsed, c.value.has_value()) << '"' << c.text << '"';
        if (parsed && c.value) {
            EXPECT_EQ(value, *c.value) << '"' << c.text << '"';
        }
    }
}

TEST(PlaceVideo, MarksOnlyAVideoPlayedAtItsOwnSpeed)
{
    struct Case {
        const char* name;
        const char* position;
        const char* speed;
        int rate;
        int scale;
        int start;
        int end;
        Skip skip;
        int64_t shift;
    };
    const char* whole = "0.000,1.000,再生範囲,0";
    const Case cases[] = {
        {"whole video at 60 fps", "0.000,28.600,再生範囲,0", "100.00", 60, 1, 0, 1715, Skip::None, 0},
        {"whole video placed later", whole, "100.00", 30, 1, 500, 529, Skip::None, 0},
        {"trimmed head", "0.500,1.500,再生範囲,0", "100.00", 30, 1, 200, 229, Skip::None, 15},
        {"shift rounds to nearest", "0.510,1.510,再生範囲,0", "100", 30, 1, 0, 29, Skip::None, 15},
        {"NTSC rate", "1.001,11.011,再生範囲,0", "100.00", 30000, 1001, 0, 299, Skip::None, 30},
        {"spaces around values", " 0.500 , 1.500 ,再生範囲, 0", " 100 ", 30, 1, 200, 229, Skip::None, 15},
        {"one frame longer still fits", whole, "100.00", 30, 1, 0, 30, Skip::None, 0},
        {"one frame shorter still fits", whole, "100.00", 30, 1, 0, 28, Skip::None, 0},
        {"two frames longer", whole, "100.00", 30, 1, 0, 31, Skip::SpanMismatch, 0},
        {"animation shorter than the object", "0.000,0.920,再生範囲,0", "100.00", 30, 1, 0, 120,
         Skip::SpanMismatch, 0},
        {"played backwards", "1.000,0.000,再生範囲,0", "100.00", 30, 1, 0, 29, Skip::SpanMismatch, 0},
        {"half speed", whole, "50.00", 30, 1, 0, 29, Skip::OtherSpeed, 0},
        {"speed a hair off", whole, "100.01", 30, 1, 0, 29, Skip::OtherSpeed, 0},
        {"speed not a number", whole, "fast", 30, 1, 0, 29, Skip::SpeedUnreadable, 0},
        {"speed missing", whole, nullptr, 30, 1, 0, 29, Skip::SpeedUnreadable, 0},
        {"position static", "12.500", "100.00", 30, 1, 0, 29, Skip::StaticPosition, 0},
        {"position missing", nullptr, "100.00", 30, 1, 0, 29, Skip::PositionUnreadable, 0},
        {"position garbage", "abc", "100.00", 30, 1, 0, 29, Skip::PositionUnreadable, 0},
        {"position empty field", "0.000,,再生範囲,0", "100.00", 30, 1, 0, 29, Skip::PositionUnreadable, 0},
        {"three fields", "0.000,1.000,再生範囲", "100.00", 30, 1, 0, 29, Skip::PositionUnreadable, 0},
        {"five fields", "0.000,1.000,再生範囲,0,0", "100.00", 30, 1, 0, 29, Skip::PositionUnreadable, 0},
        {"another movement", "0.000,1.000,直線移動,0", "100.00", 30, 1, 0, 29, Skip::OtherMovement, 0},
        {"another flag", "0.000,1.000,再生範囲,1", "100.00", 30, 1, 0, 29, Skip::OtherMovement, 0},
        {"no scene rate", whole, "100.00", 0, 1, 0, 29, Skip::BadSceneRate, 0},
        {"no scene scale", whole, "100.00", 30, 0, 0, 29, Skip::BadSceneRate, 0},
        {"end before start", whole, "100.00", 30, 1, 29, 0, Skip::BadObjectSpan, 0},
    };
    for (const Case& c : cases) {
        Placement placement = PlaceVideo(c.position, c.speed, c.rate, c.scale, c.start, c.end);
        EXPECT_EQ(placement.skip, c.skip) << c.name;
        if (c.skip == Skip::None) {
            EXPECT_EQ(placement.shift, c.shift) << c.name;
        }
    }
}

TEST(WideFromUtf8, DecodesAndReplacesWhatIsInvalid)
{
    EXPECT_EQ(WideFromUtf8("C:\\録画\\a.ts"), L"C:\\録画\\a.ts");
    EXPECT_EQ(WideFromUtf8("a\xff" "b"), L"a\xfffd" L"b");
    EXPECT_EQ(WideFromUtf8("\xe3\x81"), L"\xfffd\xfffd");  // cut short
    EXPECT_EQ(WideFromUtf8("\xc0\xaf"), L"\xfffd\xfffd");  // overlong
    EXPECT_EQ(WideFromUtf8("\xed\xa0\x80"), L"\xfffd\xfffd\xfffd");  // a surrogate
}

// A scene at 30 fps whose videos live in a temporary folder. Whatever a
// test does, the plug-in must never do what the scene counts as a fault.
struct Scene : testing::Test {
    void TearDown() override
    {
        for (const std::string& fault : scene.faults) {
            ADD_FAILURE() << fault;
        }
    }

    // Runs a command inside an edit section, as the plug-in does.
    CommandReport Run(CommandScope scope)
    {
        CommandReport report;
        scene.inSection = true;
        RunMarkCommand(&scene.section, scope, &scene.logger, &report);
        scene.inSection = false;
        return report;
    }

    std::string Video(const std::string& name, const std::optional<std::string>& list)
    {
        if (list) {
            dir.Write(name + ".txt", *list);
        }
        return dir.File(name);
    }

    static std::wstring Wide(const std::string& text)
    {
        return WideFromUtf8(text.c_str());
    }

    std::wstring LogText() const
    {
        std::wstring all;
        for (const std::wstring& line : scene.log) {
            all += line + L"\n";
        }
        return all;
    }

    TempDir dir;
    FakeScene scene;
};

TEST_F(Scene, MarksListedFramesAndKeepsWhatIsThere)
{
    // 30 frames from timeline frame 100; the list names 0..29 of the video.
    scene.objects.push_back({0, 100, 129, true, Video("a.ts", "0\n5\n5\n29\n30\n-1\n12\n")});
    scene.marks = {{105, L"keep this memo"}, {7, L"elsewhere"}};
    scene.selected = {0};

    CommandReport report = Run(CommandScope::Selected);

    std::map<int, std::wstring> expected = {
        {7, L"elsewhere"}, {100, L""}, {105, L"keep this memo"}, {112, L""}, {129, L""}};
    EXPECT_EQ(scene.marks, expected);
    EXPECT_EQ(scene.markCalls, (std::vector<int>{100, 129, 112}));  // each once, none on 105
    EXPECT_EQ(report.marked, 3);
    EXPECT_TRUE(report.problems.empty());
    EXPECT_EQ(MessageText(CommandScope::Selected, report), L"");
    ASSERT_EQ(scene.log.size(), 1u);
    EXPECT_NE(scene.log[0].find(Wide(dir.File("a.ts.txt"))), std::wstring::npos) << scene.log[0];
    EXPECT_NE(scene.log[0].find(L"marked 3, already marked 1, outside the object 2 (30 fps)"),
              std::wstring::npos)
        << scene.log[0];

    // Again: nothing new, and the user is told why.
    scene.markCalls.clear();
    report = Run(CommandScope::Selected);
    EXPECT_TRUE(scene.markCalls.empty());
    EXPECT_EQ(scene.marks, expected);
    EXPECT_NE(MessageText(CommandScope::Selected, report).find(L"No new marks"), std::wstring::npos);
}

TEST_F(Scene, TrimmedHeadShiftsTheList)
{
    // Plays the video from 0.5 s: video frame 15 is the object's first.
    FakeObject object{2, 200, 229, true, Video("b.ts", "14\n15\n44\n45\n")};
    object.position = "0.500,1.500,再生範囲,0";
    scene.objects.push_back(object);
    scene.focus = 0;  // nothing selected: the focused object

    CommandReport report = Run(CommandScope::Selected);

    EXPECT_EQ(scene.markCalls, (std::vector<int>{200, 229}));
    EXPECT_EQ(report.marked, 2);
    EXPECT_NE(LogText().find(L"outside the object 2"), std::wstring::npos) << LogText();
}

TEST_F(Scene, SceneCommandVisitsEveryLayerAndSaysWhatWentWrong)
{
    std::string missing = Video("missing.ts", std::nullopt);
    FakeObject skipped{1, 0, 29, true, Video("skipped.ts", "3\n")};
    skipped.speed = "200.00";
    scene.objects = {
        {0, 0, 29, true, Video("first.ts", "1\n")},
        {0, 30, 59, true, Video("second.ts", "2\n")},
        {0, 60, 89, false, ""},  // not a video: left alone
        skipped,
        {3, 10, 39, true, missing},
    };

    CommandReport report = Run(CommandScope::Scene);

    EXPECT_EQ(scene.markCalls, (std::vector<int>{1, 32}));
    EXPECT_EQ(report.videos, 4);
    ASSERT_EQ(report.problems.size(), 2u);
    std::wstring text = MessageText(CommandScope::Scene, report);
    EXPECT_NE(text.find(L"Marked 2 frames."), std::wstring::npos) << text;
    EXPECT_NE(text.find(Wide(skipped.file) + L"\n"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"its playback speed is not 100"), std::wstring::npos) << text;
    EXPECT_NE(text.find(Wide(missing) + L".txt\n"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"There is no frame list beside the video."), std::wstring::npos) << text;
    EXPECT_EQ(scene.log.size(), 4u) << LogText();
}

TEST_F(Scene, ReadFailurePartwayKeepsTheWholeLinesAndSaysRunAgain)
{
    scene.objects.push_back({0, 0, 29, true, Video("a.ts", "1\n2\n3\n")});
    scene.selected = {0};
    CommandReport report;
    {
        FailingReads failing(3);  // "1\n2" read; the cut line gives nothing
        report = Run(CommandScope::Selected);
    }
    EXPECT_EQ(scene.markCalls, (std::vector<int>{1}));
    std::wstring text = MessageText(CommandScope::Selected, report);
    EXPECT_NE(text.find(L"Reading the frame list failed partway"), std::wstring::npos) << text;
    ASSERT_EQ(scene.log.size(), 1u);  // one line a video, failure and counts together
    EXPECT_NE(scene.log[0].find(L"marked 1"), std::wstring::npos) << scene.log[0];
    EXPECT_NE(scene.log[0].find(L"failed partway"), std::wstring::npos) << scene.log[0];

    report = Run(CommandScope::Selected);
    EXPECT_EQ(scene.markCalls, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MessageText(CommandScope::Selected, report), L"");
}

TEST_F(Scene, MessagesWhenNothingCouldBeDone)
{
    scene.objects.push_back({0, 0, 29, false, ""});
    scene.selected = {0};
    CommandReport report = Run(CommandScope::Selected);
    EXPECT_NE(MessageText(CommandScope::Selected, report).find(L"None of the selected objects is a video"),
              std::wstring::npos);

    scene.selected.clear();  // nothing selected and nothing focused
    report = Run(CommandScope::Selected);
    EXPECT_EQ(report.videos, 0);

    report = Run(CommandScope::Scene);
    EXPECT_NE(MessageText(CommandScope::Scene, report).find(L"The scene has no video"), std::wstring::npos);

    CommandReport refused;
    refused.refused = true;
    std::wstring text = MessageText(CommandScope::Scene, refused);
    EXPECT_NE(text.find(L"出力中"), std::wstring::npos);
    EXPECT_NE(text.find(L"\nThe editor is rendering output"), std::wstring::npos);
    EXPECT_TRUE(scene.markCalls.empty());
}

TEST_F(Scene, ManyProblemsPointToTheLog)
{
    for (int n = 0; n < 10; ++n) {
        scene.objects.push_back({n, 0, 29, true, Video("none" + std::to_string(n) + ".ts", std::nullopt)});
    }
    CommandReport report = Run(CommandScope::Scene);
    std::wstring text = MessageText(CommandScope::Scene, report);
    EXPECT_NE(text.find(L"2 more: see the editor's log."), std::wstring::npos) << text;
    EXPECT_EQ(scene.log.size(), 10u);
}

}  // namespace
