/*
 * Checks the decimal reader, the rules that place a video's listed frames on the timeline, the
 * text helpers, and the whole marking command run against a fake editor. The pure functions come
 * first, mostly as tables of cases with expected answers. The Scene tests then write list files to
 * a temporary folder, describe timeline objects in a FakeScene, run the command between Enter and
 * Leave, and compare the marks, log lines, report and message it leaves. Scene state lasts through
 * one test, so a test that runs the command several times clears what it compares. The last tests
 * make reads and allocations fail partway.
 */
#include <gtest/gtest.h>

#include <random>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "aviutl2_fake_editor.h"
#include "counting_cases.h"
#include "failing_allocations.h"
#include "failing_reads.h"
#include "mark_command.h"
#include "open_files.h"
#include "placement.h"
#include "temp_dir.h"
#include "wide_text.h"

namespace {

// The text goes in as a begin and an end pointer, so the empty string is an empty range and has to
// be refused like any other text without a digit. The accepted form is an optional sign, digits
// and at most one point, with nothing before or after it; an exponent, a comma or a space refuses
// the whole text.
TEST(ParseDecimal, ReadsPlainDecimalsOnly)
{
    struct Case {
        const char* text;
        // Empty when the text must be refused.
        std::optional<double> value;
    };
    // One side of the point may be missing but not both: ".5" and "5." parse, "." does not. The
    // limit on length is between 18 digits, which parse, and 19, which do not. The 18-digit value
    // is above 2^53, so the literal beside it is the nearest double, and DecimalValue has to round
    // to that same one.
    const Case cases[] = {
        {"0", 0.0},         {"28.600", 28.6},    {"100.00", 100.0},   {"-1.5", -1.5},
        {"+2", 2.0},        {".5", 0.5},         {"5.", 5.0},         {"123456789012345678", 123456789012345678.0},
        {"", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {"1e3", std::nullopt},
        {"1,5", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"--1", std::nullopt},
        {"1.2.3", std::nullopt}, {"1234567890123456789", std::nullopt},  // 19 digits
    };
    for (const Case& c : cases) {
        Decimal value{};
        bool parsed = ParseDecimal(c.text, c.text + std::strlen(c.text), &value);
        EXPECT_EQ(parsed, c.value.has_value()) << '"' << c.text << '"';
        // Both are asked so that a text parsed against expectation fails the line above without
        // reading an empty optional here.
        if (parsed && c.value) {
            EXPECT_EQ(DecimalValue(value), *c.value) << '"' << c.text << '"';
        }
    }
}

// A rate is a fraction, rate over scale, so 29.97 can be held exactly as 30000/1001 instead of as
// a rounded double.
constexpr FrameRate fps30{30, 1};
constexpr FrameRate ntsc{30000, 1001};

// Rates are the same when their fractions are equal, however written: 60/2 is 30/1 because 60 * 1
// = 30 * 2. 2997/100 is not 30000/1001, since 2997 * 1001 = 2999997 and 30000 * 100 = 3000000.
// Both orders of the unequal pairs are listed, so the answer can't depend on which argument holds
// the video.
TEST(SameRate, OnlyEqualFractions)
{
    struct Case {
        const char* name;
        FrameRate video;
        FrameRate scene;
        bool same;
    };
    // With m for INT_MAX, m/(m-1) and (m-1)/(m-2) have cross products m*m - 2m and m*m - 2m + 1.
    // They differ by one at about 2^62, which is too much for 32-bit products and too fine for
    // doubles.
    constexpr int max = INT_MAX;
    const Case cases[] = {
        {"equal", ntsc, ntsc, true},
        {"60/2 and 30/1", {60, 2}, fps30, true},
        {"60000/2002 and 30000/1001", {60000, 2002}, ntsc, true},
        {"near INT_MAX, equal written otherwise", {max - 1, max - 1}, {1, 1}, true},
        {"29.97 written two ways", {2997, 100}, ntsc, false},
        {"29.97 written two ways, the other way round", ntsc, {2997, 100}, false},
        {"29.97 against 30", ntsc, fps30, false},
        {"30 against 29.97", fps30, ntsc, false},
        {"a millionth apart", {30000001, 1000000}, fps30, false},
        {"near INT_MAX, one apart", {max, max - 1}, {max - 1, max - 2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameRate(c.video, c.scene), c.same) << c.name;
    }
}

// The landing rule written plainly, an entry at a time: where frame entry of
// the video shows on the timeline, for an object over
// the timeline frames [start, end] that shows the video's frame shift on its
// first frame and plays on one video frame per timeline frame: start +
// entry - shift, into *frame, when that is inside [start, end] and entry is
// one of the video's frames [0, videoFrames). The sums are exact for every
// shift within +-2^62.
constexpr bool LandsInside(int64_t entry, int64_t start, int64_t end, int64_t shift, int64_t videoFrames,
                           int64_t* frame)
{
    // With start 10 and shift 1, entry 1 shows at 10 + 1 - 1 = 10, the object's first frame, and
    // entry 0 would show at 9, before it.
    int64_t at = start + entry - shift;
    // Both limits are needed: an entry can fall inside the object and still be past the video's
    // end. *frame is left untouched on this path, so callers read it only after true.
    if (entry < 0 || entry >= videoFrames || at < start || at > end) {
        return false;
    }
    *frame = at;
    return true;
}

// The editor writes b - a as the object's length over the scene's rate, each
// end to three decimals.
// The bounds worked out once take exactly the entries LandsInside takes, to
// the same frames, shifts far off and objects past the video included.
TEST(TimelineRules, LandingRangeAgreesWithLandsInside)
{
    // The seed is fixed, so a failing round comes back the same on the next run. The order of the
    // random() calls below is part of that: adding or moving one changes all the rounds after it.
    std::mt19937 random(20261219);
    // The large shifts put every entry far outside the object. They stay well within the +-2^62
    // for which LandsInside is exact.
    const int64_t shifts[] = {0, 5, -5, 1000000000000000, -1000000000000000};
    for (int round = 0; round < 20000; ++round) {
        int64_t start = static_cast<int64_t>(random() % 200);
        // The end lies from 5 frames before the start to 94 after it, so some objects are
        // backwards and must take no entry at all.
        int64_t end = start + static_cast<int64_t>(random() % 100) - 5;
        // One round in ten takes a shift from the table; the others take -100 to 199, close enough
        // to the object for entries to land.
        int64_t shift = round % 10 == 0 ? shifts[random() % 5] : static_cast<int64_t>(random() % 300) - 100;
        // From -10 to 239: a video of no frames, or of a negative count, must give bounds that
        // hold no entry.
        int64_t videoFrames = static_cast<int64_t>(random() % 250) - 10;
        int64_t low;
        int64_t high;
        int64_t offset;
        // The answer is not looked at here, because the bounds themselves are what is compared.
        // They have to be written even when nothing lands, and then must leave out each entry
        // tried below.
        LandingRange(start, end, shift, videoFrames, &low, &high, &offset);
        // One entry from -100 to 299 and the two ends of the 32-bit range, where arithmetic done
        // in 32 bits would wrap round into the bounds.
        for (int32_t entry : {static_cast<int32_t>(random() % 400) - 100, INT32_MIN, INT32_MAX}) {
            int64_t frame = 0;
            bool lands = LandsInside(entry, start, end, shift, videoFrames, &frame);
            bool inBounds = entry >= low && entry <= high;
            ASSERT_EQ(inBounds, lands) << start << " " << end << " " << shift << " " << videoFrames << " " << entry;
            if (lands) {
                // offset is 64 bits wide, so the sum is too. One addition per entry has to give
                // the same frame as the rule written out in LandsInside.
                ASSERT_EQ(entry + offset, frame);
            }
        }
    }
}

// The bounds at their edges: where the object starts past the video's first
// frame, and where it ends one frame short of the video's last, or on it.
TEST(TimelineRules, LandingRangeAtItsEdges)
{
    struct Case {
        const char* name;
        int64_t start, end, shift, videoFrames;
        int64_t low, high;  // the entries that land
    };
    // In the first row the offset is 10 - 1 = 9, so entry 1 lands on 10 and entry 10 on 19, the
    // object's two ends. In the row past the video's last frame the object would take entries up
    // to 12, but the video has only 0 to 9, so the high bound is 9.
    const Case cases[] = {
        {"再生位置 2: entry 0 is before the object", 10, 19, 1, 100, 1, 10},
        {"再生位置 1", 10, 19, 0, 100, 0, 9},
        {"ending on the video's second-to-last frame", 0, 8, 0, 10, 0, 8},
        {"ending on the video's last frame", 0, 9, 0, 10, 0, 9},
        {"past the video's last frame", 0, 12, 0, 10, 0, 9},
        {"a one-frame video", 5, 5, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t low;
        int64_t high;
        int64_t offset;
        ASSERT_TRUE(LandingRange(c.start, c.end, c.shift, c.videoFrames, &low, &high, &offset));
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        // A landing entry's timeline frame is entry + offset, so the offset depends on the start
        // and the shift alone and not on where the bounds were cut.
        EXPECT_EQ(offset, c.start - c.shift);
        // Tries the table's own bounds against the plain rule, from two entries below the low one
        // to two above the high one, so that a slip in the table shows up as well.
        for (int64_t entry = c.low - 2; entry <= c.high + 2; ++entry) {
            int64_t frame;
            EXPECT_EQ(LandsInside(entry, c.start, c.end, c.shift, c.videoFrames, &frame),
                      entry >= c.low && entry <= c.high)
                << entry;
        }
    }
}

// A range fits when (b - a) * fps is within 0.001 * fps frames of the length. Each end is written
// to three decimals and can be off by half a thousandth of a second, so their difference can be
// off by a whole one.
TEST(RangeFits, TheObjectsLengthWithinTheEditorsRounding)
{
    struct Case {
        const char* a;
        const char* b;
        FrameRate rate;
        int64_t length;
        bool fits;
    };
    // At 24 fps the tolerance is 0.024 frames, and 15.042 * 24 = 361.008 fits 361 but neither
    // neighbour. The rows with 17 decimals need a scale of 10^17 next to a value near 10^18, about
    // 10^35, which is past 64 bits; they must still come out as refusals. 999999999999999999 /
    // 999999999 is 1000000001 exactly, so one frame less must fail.
    const Case cases[] = {
        {"0.000", "4.100", fps30, 123, true},  // exactly; a double makes it 122.99999999999999
        {"0.000", "4.100", fps30, 122, false},
        {"0.000", "4.100", fps30, 124, false},
        {"0.000", "28.600", {60, 1}, 1716, true},
        {"0.000", "28.600", {60, 1}, 1715, false},
        {"0.000", "28.600", {60, 1}, 1717, false},
        {"0.000", "15.042", {24, 1}, 361, true},  // 361.008 frames
        {"0.000", "15.042", {24, 1}, 360, false},
        {"0.000", "15.042", {24, 1}, 362, false},
        {"1.001", "11.011", ntsc, 300, true},  // a trimmed head
        {"1.001", "11.011", ntsc, 299, false},
        {"1.001", "11.011", ntsc, 301, false},
        {"0.000", "0.041", {25, 1}, 1, true},       // 1.025 frames: 0.001 * fps off, the tolerance itself
        {"0.000", "0.0410001", {25, 1}, 1, false},  // a hair past it
        {"0.000", "0.039", {25, 1}, 1, true},
        {"0.000", "0.0389999", {25, 1}, 1, false},
        {"1.000", "0.000", fps30, 30, false},      // backwards
        {"-1.000", "0.000", fps30, 30, true},      // signs are kept
        {"999999999999999999", ".00000000000000001", {INT_MAX, 1}, 1, false},
        {".00000000000000001", "999999999999999999", {1, INT_MAX}, 1, false},
        {"0", "999999999999999999", {1, 999999999}, 1000000001, true},
        {"0", "999999999999999999", {1, 999999999}, 1000000000, false},
    };
    for (const Case& c : cases) {
        Decimal a{};
        Decimal b{};
        // Asserted rather than expected, because RangeFits has no meaning for a Decimal that was
        // not filled in.
        ASSERT_TRUE(ParseDecimal(c.a, c.a + std::strlen(c.a), &a)) << c.a;
        ASSERT_TRUE(ParseDecimal(c.b, c.b + std::strlen(c.b), &b)) << c.b;
        EXPECT_EQ(RangeFits(a, b, c.rate, c.length), c.fits) << c.a << "," << c.b << " " << c.length;
    }
}

// Here one rounded number is judged, not a difference of two, so the tolerance is half that of
// RangeFits: 0.0005 * fps frames from the nearest whole frame.
TEST(StartsOnFrame, WithinTheEditorsRoundingToThreeDecimals)
{
    struct Case {
        const char* a;
        FrameRate rate;
        bool onFrame;
        int64_t frame;
    };
    // 0.033 * 30000/1001 is about 0.989, which is 0.011 from frame 1 and inside the tolerance of
    // about 0.015. 0.490 at 30 fps is 14.7, so the nearest frame is 15 but the answer is no; 37.5
    // goes up to 38. The last row's product is about 2 * 10^27, which no 64-bit frame can hold, so
    // it is held at 2^62.
    const Case cases[] = {
        {"0.033", ntsc, true, 1},     // 0.989 frames
        {"1.001", ntsc, true, 30},    // exactly
        {"0.500", fps30, true, 15},
        {"1.250", fps30, false, 38},  // frame 37.5
        {"0.490", fps30, false, 15},  // frame 14.7
        {"0.0005", fps30, true, 0},   // 0.015 frames: the tolerance itself
        {"0.0006", fps30, false, 0},  // 0.018 frames
        {"-0.500", fps30, true, -15},
        {"0.001", {1000, 1}, true, 1},
        {"0", {60000, 1001}, true, 0},
        {"999999999999999999", {INT_MAX, 1}, true, int64_t{1} << 62},  // clamped, still whole
    };
    for (const Case& c : cases) {
        Decimal a{};
        ASSERT_TRUE(ParseDecimal(c.a, c.a + std::strlen(c.a), &a)) << c.a;
        // A value no row expects. The nearest frame has to be written on a refusal too, and a call
        // that left it alone would show up as -42.
        int64_t frame = -42;
        EXPECT_EQ(StartsOnFrame(a, c.rate, &frame), c.onFrame) << c.a;
        EXPECT_EQ(frame, c.frame) << c.a;
    }
}

// PlaceVideo takes the texts of 再生位置 and 再生速度, the object's other facts, both rates and the
// timeline span. It answers with one reason to skip, or with Skip::None and the shift, the video
// frame shown on the object's first frame.
TEST(PlaceVideo, MarksOnlyAVideoPlayedAtItsOwnSpeedAndRate)
{
    struct Case {
        const char* name;
        const char* position;
        const char* speed;
        FrameRate scene;
        VideoFacts video;
        int start;
        int end;
        Skip skip;
        int64_t shift;
        // Rows that leave this out describe an object just as dropped, so only rows about the
        // object's other facts have to name it.
        ObjectFacts object = droppedObject;
    };
    // The fields are the first second shown, the last, the movement and its flag. One second is 30
    // frames at 30 fps, so this fits spans such as 0 to 29 or 500 to 529.
    const char* whole = "0.000,1.000,再生範囲,0";
    // Copies the facts of a dropped object and changes one thing, so a refusal in such a row can
    // only come from that change.
    auto with = [](auto change) {
        ObjectFacts facts = droppedObject;
        change(facts);
        return facts;
    };
    // Builds 101 positions, 0.000 to 100.000, in front of the movement and the flag, to show that
    // the number of fields has no small upper limit before the text is understood.
    std::string manyMidPoints = "0.000";
    for (int n = 1; n <= 100; ++n) {
        manyMidPoints.append(",").append(std::to_string(n)).append(".000");
    }
    // The table below keeps a pointer from c_str() into this string, so the string must be
    // complete by now and must outlive the table.
    manyMidPoints += ",再生範囲,0";
    // Readable video information, the rate and the frame count. With 100,000 frames the video's
    // end plays no part in these rows.
    constexpr VideoFacts video30{true, fps30, 100000};
    constexpr VideoFacts videoNtsc{true, ntsc, 100000};
    // A trimmed head of 0.500 at 30 fps gives shift 15, and 1.000 s more fills the 30 frames 200
    // to 229. After the split at 29.97, 0.033 s is 0.989 frames, so shift 1. From 500 fps on the
    // length tolerance is half a frame or more, so neighbouring lengths can't be told apart and
    // the scene is refused even at a matching rate. The speed 100.000000000000001 would round to
    // 100 as a double, so it must be compared as a decimal.
    const Case cases[] = {
        {"whole video at 60 fps", "0.000,28.600,再生範囲,0", "100.00", {60, 1}, {true, {60, 1}, 1716}, 0, 1715,
         Skip::None, 0},
        {"whole video placed later", whole, "100.00", fps30, video30, 500, 529, Skip::None, 0},
        {"trimmed head", "0.500,1.500,再生範囲,0", "100.00", fps30, video30, 200, 229, Skip::None, 15},
        {"second half of a split at 29.97", "0.033,1.034,再生範囲,0", "100.00", ntsc, videoNtsc, 31, 60,
         Skip::None, 1},
        {"NTSC rate", "1.001,11.011,再生範囲,0", "100.00", ntsc, videoNtsc, 0, 299, Skip::None, 30},
        {"spaces around values", " 0.500 , 1.500 ,再生範囲, 0", " 100 ", fps30, video30, 200, 229, Skip::None, 15},
        {"speed 100 with more zeros", whole, "100.0000", fps30, video30, 0, 29, Skip::None, 0},
        {"one-frame object", "0.000,0.033,再生範囲,0", "100.00", fps30, video30, 7, 7, Skip::None, 0},
        {"one frame longer", whole, "100.00", fps30, video30, 0, 30, Skip::SpanMismatch, 0},
        {"one frame shorter", whole, "100.00", fps30, video30, 0, 28, Skip::SpanMismatch, 0},
        {"start between frames", "1.250,2.250,再生範囲,0", "100.00", fps30, video30, 0, 29,
         Skip::StartBetweenFrames, 0},
        {"start off by a third of a frame", "0.490,1.490,再生範囲,0", "100.00", fps30, video30, 0, 29,
         Skip::StartBetweenFrames, 0},
        {"start before the video", "-0.500,0.500,再生範囲,0", "100.00", fps30, video30, 0, 29,
         Skip::StartBeforeVideo, 0},
        {"start at minus zero", "-0.000,1.000,再生範囲,0", "100.00", fps30, video30, 0, 29, Skip::None, 0},
        {"480 fps, a start a frame in", "0.002,0.065,再生範囲,0", "100.00", {480, 1}, {true, {480, 1}, 100000},
         0, 29, Skip::None, 1},
        {"just under 500 fps", "0.000,0.060,再生範囲,0", "100.00", {499999, 1000},
         {true, {499999, 1000}, 100000}, 0, 29, Skip::None, 0},
        {"500 fps", "0.000,0.060,再生範囲,0", "100.00", {500, 1}, {true, {500, 1}, 100000}, 0, 29,
         Skip::SceneRateTooHigh, 0},
        {"600 fps", "0.000,0.050,再生範囲,0", "100.00", {600, 1}, {true, {600, 1}, 100000}, 0, 29,
         Skip::SceneRateTooHigh, 0},
        // There 0.000,1.001 and 0.000,0.999 would both fit 1,000 frames.
        {"1000 fps", "0.000,1.000,再生範囲,0", "100.00", {1000, 1}, {true, {1000, 1}, 100000}, 0, 999,
         Skip::SceneRateTooHigh, 0},
        {"1200 fps", "0.000,0.025,再生範囲,0", "100.00", {1200, 1}, {true, {1200, 1}, 100000}, 0, 29,
         Skip::SceneRateTooHigh, 0},
        {"29.97 video in a 30 scene", "0.000,16.667,再生範囲,0", "100.00", fps30, videoNtsc, 0, 499,
         Skip::OtherRate, 0},
        {"29.97 written two ways, one frame", "0.000,0.033,再生範囲,0", "100.00", ntsc,
         {true, {2997, 100}, 100000}, 0, 0, Skip::OtherRate, 0},
        {"29.97 written two ways, the other way round", "0.000,0.033,再生範囲,0", "100.00", {2997, 100},
         videoNtsc, 0, 0, Skip::OtherRate, 0},
        {"the same rate written otherwise", "0.000,1.001,再生範囲,0", "100.00", {60000, 2002}, videoNtsc, 0, 29,
         Skip::None, 0},
        {"29.97 video in a 59.94 scene", whole, "100.00", {60000, 1001}, videoNtsc, 0, 59, Skip::OtherRate, 0},
        {"no video information", whole, "100.00", fps30, {false, fps30, 100000}, 0, 29, Skip::NoVideoInfo, 0},
        {"video rate 0", whole, "100.00", fps30, {true, {0, 1}, 100000}, 0, 29, Skip::NoVideoInfo, 0},
        {"video scale 0", whole, "100.00", fps30, {true, {30, 0}, 100000}, 0, 29, Skip::NoVideoInfo, 0},
        {"video of no frames", whole, "100.00", fps30, {true, fps30, 0}, 0, 29, Skip::NoVideoInfo, 0},
        {"two frames longer", whole, "100.00", fps30, video30, 0, 31, Skip::SpanMismatch, 0},
        {"animation shorter than the object", "0.000,0.920,再生範囲,0", "100.00", fps30, video30, 0, 120,
         Skip::SpanMismatch, 0},
        {"played backwards", "1.000,0.000,再生範囲,0", "100.00", fps30, video30, 0, 29, Skip::SpanMismatch, 0},
        {"half speed", whole, "50.00", fps30, video30, 0, 29, Skip::OtherSpeed, 0},
        {"speed a hair off", whole, "100.01", fps30, video30, 0, 29, Skip::OtherSpeed, 0},
        {"speed 100 and a hair", whole, "100.000000000000001", fps30, video30, 0, 29, Skip::OtherSpeed, 0},
        {"speed not a number", whole, "fast", fps30, video30, 0, 29, Skip::SpeedUnreadable, 0},
        {"speed missing", whole, nullptr, fps30, video30, 0, 29, Skip::SpeedUnreadable, 0},
        {"position static", "12.500", "100.00", fps30, video30, 0, 29, Skip::StaticPosition, 0},
        {"position missing", nullptr, "100.00", fps30, video30, 0, 29, Skip::PositionUnreadable, 0},
        {"position garbage", "abc", "100.00", fps30, video30, 0, 29, Skip::PositionUnreadable, 0},
        {"position empty field", "0.000,,再生範囲,0", "100.00", fps30, video30, 0, 29, Skip::PositionUnreadable, 0},
        {"three fields", "0.000,1.000,再生範囲", "100.00", fps30, video30, 0, 29, Skip::PositionUnreadable, 0},
        {"five fields", "0.000,1.000,再生範囲,0,0", "100.00", fps30, video30, 0, 29, Skip::PositionUnreadable, 0},
        {"another movement", "0.000,1.000,直線移動,0", "100.00", fps30, video30, 0, 29, Skip::OtherMovement, 0},
        {"another flag", "0.000,10.000,再生範囲,1", "100.00", fps30, video30, 0, 299, Skip::UnknownSetting, 0},
        {"a flag that is no number", "0.000,1.000,再生範囲,x", "100.00", fps30, video30, 0, 29,
         Skip::PositionUnreadable, 0},
        {"mid-points in 再生位置", "0.000,5.000,10.000,再生範囲,0", "100.00", fps30, video30, 0, 299,
         Skip::MidPoints, 0},
        {"a hundred mid-points", manyMidPoints.c_str(), "100.00", fps30, video30, 0, 29, Skip::MidPoints, 0},
        {"mid-points, one field no number", "0.000,x,10.000,再生範囲,0", "100.00", fps30, video30, 0, 29,
         Skip::PositionUnreadable, 0},
        {"a moving speed", whole, "100.00,200.00,直線移動,0", fps30, video30, 0, 29, Skip::SpeedMoves, 0},
        {"a speed of two values", whole, "100,100", fps30, video30, 0, 29, Skip::SpeedMoves, 0},
        {"a speed of words and commas", whole, "abc,def", fps30, video30, 0, 29, Skip::SpeedUnreadable, 0},
        {"a speed of a number and a word", whole, "100,abc", fps30, video30, 0, 29, Skip::SpeedUnreadable, 0},
        {"a moving speed with no movement", whole, "100,,0", fps30, video30, 0, 29, Skip::SpeedUnreadable, 0},
        {"a speed of commas alone", whole, ",,,", fps30, video30, 0, 29, Skip::SpeedUnreadable, 0},
        {"a control above reaches it", whole, "100.00", fps30, video30, 0, 29, Skip::TimeControlAbove, 0,
         with([](ObjectFacts& f) { f.timeControlAbove = true; })},
        {"トラック 0", whole, "100.00", fps30, video30, 0, 29, Skip::None, 0,
         with([](ObjectFacts& f) { f.track = " 0 "; })},
        {"トラック 1", whole, "100.00", fps30, video30, 0, 29, Skip::OtherTrack, 0,
         with([](ObjectFacts& f) { f.track = "1"; })},
        {"トラック unreadable", whole, "100.00", fps30, video30, 0, 29, Skip::OtherTrack, 0,
         with([](ObjectFacts& f) { f.track = ""; })},
        {"fps調整 0.00", whole, "100.00", fps30, video30, 0, 29, Skip::None, 0,
         with([](ObjectFacts& f) { f.fpsAdjust = "0.00"; })},
        {"fps調整 1", whole, "100.00", fps30, video30, 0, 29, Skip::FpsAdjusted, 0,
         with([](ObjectFacts& f) { f.fpsAdjust = "1"; })},
        {"held TimeControl(Object)", whole, "100.00", fps30, video30, 0, 29, Skip::TimeControlEffect, 0,
         with([](ObjectFacts& f) { f.timeControlEffect = true; })},
        {"two sections", whole, "100.00", fps30, video30, 0, 29, Skip::MidPoints, 0,
         with([](ObjectFacts& f) { f.sections = 2; })},
        {"no sections", whole, "100.00", fps30, video30, 0, 29, Skip::MidPoints, 0,
         with([](ObjectFacts& f) { f.sections = 0; })},
        {"speed moving by the editor", whole, "100.00", fps30, video30, 0, 29, Skip::SpeedMoves, 0,
         with([](ObjectFacts& f) { f.speed.moves = true; })},
        {"speed's track unknown", whole, "100.00", fps30, video30, 0, 29, Skip::TrackUnreadable, 0,
         with([](ObjectFacts& f) { f.speed.known = false; })},
        {"position's track unknown", whole, "100.00", fps30, video30, 0, 29, Skip::TrackUnreadable, 0,
         with([](ObjectFacts& f) { f.position.known = false; })},
        {"position not moving by the editor", whole, "100.00", fps30, video30, 0, 29, Skip::StaticPosition, 0,
         with([](ObjectFacts& f) { f.position.moves = false; })},
        {"position under time control", whole, "100.00", fps30, video30, 0, 29, Skip::PositionTimeControl, 0,
         with([](ObjectFacts& f) { f.position.timeControl = true; })},
        {"position accelerates", whole, "100.00", fps30, video30, 0, 29, Skip::PositionAccelerates, 0,
         with([](ObjectFacts& f) { f.position.accelerates = true; })},
        {"position decelerates", whole, "100.00", fps30, video30, 0, 29, Skip::PositionAccelerates, 0,
         with([](ObjectFacts& f) { f.position.decelerates = true; })},
        // Only 再生位置's movement counts against it.
        {"speed's track with 加速 but no movement", whole, "100.00", fps30, video30, 0, 29, Skip::None, 0,
         with([](ObjectFacts& f) { f.speed.accelerates = true; })},
        {"no scene rate", whole, "100.00", {0, 1}, video30, 0, 29, Skip::BadSceneRate, 0},
        {"no scene scale", whole, "100.00", {30, 0}, video30, 0, 29, Skip::BadSceneRate, 0},
        {"end before start", whole, "100.00", fps30, video30, 29, 0, Skip::BadObjectSpan, 0},
    };
    for (const Case& c : cases) {
        // The last two arguments are the object's first and last frame, both counted: 0 to 29 is
        // 30 frames.
        Placement placement = PlaceVideo(c.position, c.speed, c.object, c.scene, c.video, c.start, c.end);
        EXPECT_EQ(placement.skip, c.skip) << c.name;
        // A skipped video has no shift to use, so the shift column is compared only for rows that
        // are placed.
        if (c.skip == Skip::None) {
            EXPECT_EQ(placement.shift, c.shift) << c.name;
        }
    }
}

// A path is full when it starts with a drive letter, a colon and a separator, or with two
// separators, a server, a separator, a share and one more separator. Either slash counts as a
// separator. Other paths depend on a working folder or on an environment variable.
TEST(IsFullWindowsPath, DriveOrShareOnly)
{
    struct Case {
        const char* path;
        bool full;
    };
    // "C:a.ts" lacks the separator after the colon, and "\\\\server\\share" lacks the one after
    // the share, so both are refused. "\\\\?\\C:\\rec\\a.ts" is accepted and has the same shape as
    // a share, with "?" and "C:" where the two names go. Null is a valid argument and means not
    // full.
    const Case cases[] = {
        {"C:\\", true},
        {"C:\\rec\\a.ts", true},
        {"c:/rec/a.ts", true},
        {"\\\\server\\share\\", true},
        {"\\\\server\\share\\a.ts", true},
        {"//server/share/a.ts", true},
        {"\\\\?\\C:\\rec\\a.ts", true},
        {"%AppData%\\a.ts", false},
        {"rec\\a.ts", false},
        {"a.ts", false},
        {"A:\\a.ts", true},
        {"a:\\a.ts", true},
        {"Z:\\a.ts", true},
        {"z:\\a.ts", true},
        {"@:\\a.ts", false},  // the characters either side of A-Z and a-z
        {"[:\\a.ts", false},
        {"`:\\a.ts", false},
        {"{:\\a.ts", false},
        {"a\\server\\share\\a.ts", false},  // a share needs two separators first
        {"C:a.ts", false},       // relative to drive C's own folder
        {"\\rec\\a.ts", false},  // relative to the working folder's drive
        {"\\\\server\\share", false},
        {"\\\\\\share\\a.ts", false},  // no server
        {"1:\\a.ts", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsFullWindowsPath(c.path), c.full) << (c.path ? c.path : "(null)");
    }
}

// Each byte that belongs to no valid sequence becomes one U+FFFD, so a truncated three-byte
// character with two bytes left gives two of them. ASCII between bad bytes survives: in the
// Shift_JIS row 0x83 is replaced, while 0x72, 0x66 and 0x49 stay as they are.
TEST(WideFromUtf8, DecodesAndReplacesWhatIsInvalid)
{
    struct Case {
        const char* text;
        const wchar_t* wide;
        bool valid;
    };
    // The bad rows sit just outside each valid range: F4 8F BF BF is the last code point and F4 90
    // 80 80 the first past it; E0 A0 80 is the first three-byte character and E0 9F BF an overlong
    // form of a smaller one.
    const Case cases[] = {
        {"C:\\録画\\a.ts", L"C:\\録画\\a.ts", true},
        {"\xf0\xa0\xae\xb7", L"\U00020BB7", true},
        {"", L"", true},
        {"\xc3\xa9\xc2\xa9\xc2\xb0", L"\u00e9\u00a9\u00b0", true},  // é © °: two bytes each
        {"\xc2\x80\xdf\xbf", L"\u0080\u07ff", true},             // the two-byte leads' ends
        {"\xe0\xa0\x80\xef\xbf\xbd", L"\u0800\ufffd", true},
        {"\xf4\x8f\xbf\xbf", L"\U0010FFFF", true},                // the last code point
        {"\xf4\x90\x80\x80", L"\xfffd\xfffd\xfffd\xfffd", false},  // past it
        {"\xf5\x80\x80\x80", L"\xfffd\xfffd\xfffd\xfffd", false},
        {"\xc1\xbf", L"\xfffd\xfffd", false},                      // overlong, lead C1
        {"\xe0\x9f\xbf", L"\xfffd\xfffd\xfffd", false},          // overlong, three bytes
        {"\xf0\x8f\xbf\xbf", L"\xfffd\xfffd\xfffd\xfffd", false},  // overlong, four bytes
        {"a\xff" "b", L"a\xfffd" L"b", false},
        {"\xe3\x81", L"\xfffd\xfffd", false},               // cut short
        {"\xc0\xaf", L"\xfffd\xfffd", false},               // overlong
        {"\xed\xa0\x80", L"\xfffd\xfffd\xfffd", false},     // a surrogate
        {"C:\\\x83\x72\x83\x66\x83\x49.ts", L"C:\\\xfffd\x72\xfffd\x66\xfffd\x49.ts", false},  // Shift_JIS
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a call that doesn't write the flag fails
        // in every row.
        bool valid = !c.valid;
        EXPECT_EQ(WideFromUtf8(c.text, &valid), c.wide) << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
    }
}

// A scene at 30 fps whose videos live in a temporary folder; each is a 30 fps
// video of a million frames unless a test says otherwise. Whatever a test
// does, the plug-in must never do what the scene counts as a fault.
struct Scene : testing::Test {
    // The fake editor only collects its faults while the command runs. Turning them into failures
    // here makes each Scene test check them, even one that expects nothing about them itself.
    void TearDown() override
    {
        for (const std::string& fault : scene.faults) {
            ADD_FAILURE() << fault;
        }
    }

    // Runs a command inside an edit section, as the plug-in does.
    CommandReport Run(CommandScope scope, bool withCache = true)
    {
        CommandReport report;
        // The section may be used only between Enter and Leave, as inside the editor's callback;
        // the report is read after that.
        scene.Enter();
        // Without the cache table the command gets null in its place, which is how a test gives it
        // an editor that can't be asked about videos.
        RunMarkCommand(&scene.section, {withCache ? &scene.cache : nullptr, &scene.config, &scene.logger}, scope,
                       &report);
        scene.Leave();
        return report;
    }

    // Gives the path for an object in the temporary folder and writes its list beside it, under
    // the video's name with ".txt" added. Without a list nothing is written, which makes the list
    // a missing one. The video itself is not created, since what is known of it comes from
    // scene.videos.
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

    // The text in Japanese, as the editor's Japanese UI gives it.
    static std::wstring Ja(Text text, std::initializer_list<Fill> fills = {})
    {
        return Say(nullptr, text, fills);
    }

    // The text the user would see after the command. An empty one means that no box is needed.
    std::wstring Message(CommandScope scope, const CommandReport& report)
    {
        return MessageText(&scene.config, scope, report);
    }

    // Joins the log lines, so that a test can look for a part without knowing which line holds it.
    std::wstring LogText() const
    {
        std::wstring all;
        for (const std::wstring& line : scene.log) {
            all += line + L"\n";
        }
        return all;
    }

    TempDir dir;
    // gtest makes a new fixture for each TEST_F, so objects, marks, selection and log start afresh
    // in each test, but not between two runs within one.
    FakeScene scene;
};

// Fails with the whole text shown. The text argument is evaluated again on a failure, so it should
// have no side effects.
#define EXPECT_HAS(text, part) EXPECT_NE((text).find(part), std::wstring::npos) << (text)

// The list holds 0 and 5 twice. Entries 0, 5, 12 and 29 land on 100, 105, 112 and 129; 30 and -1
// are the two out of range. 105 is marked already, which leaves three new marks and one marked
// before.
TEST_F(Scene, MarksListedFramesInOrderAndKeepsWhatIsThere)
{
    // 30 frames from timeline frame 100; the list names 0..29 of the video.
    scene.objects.push_back({0, 100, 129, true, Video("a.ts", "29\n5\n0\n5\n30\n-1\n12\n0\n")});
    // 105 is a listed frame and has a memo that must not be overwritten. 7 lies outside the object
    // and must not be touched.
    scene.marks = {{105, L"keep this memo"}, {7, L"elsewhere"}};
    scene.selected = {0};

    CommandReport report = Run(CommandScope::Selected);

    std::map<int, std::wstring> expected = {
        {7, L"elsewhere"}, {100, L""}, {105, L"keep this memo"}, {112, L""}, {129, L""}};
    EXPECT_EQ(scene.marks, expected);
    EXPECT_EQ(scene.markCalls, (std::vector<int>{100, 112, 129}));  // ascending, each once, none on 105
    EXPECT_EQ(report.marked, 3);
    EXPECT_TRUE(report.problems.empty());
    EXPECT_EQ(Message(CommandScope::Selected, report), L"");
    // The editor is asked about the video once, by its full path.
    EXPECT_EQ(scene.infoAsked, (std::vector<std::wstring>{Wide(dir.File("a.ts"))}));
    // What was found first: the editor cuts a line at 1,024 characters.
    ASSERT_EQ(scene.log.size(), 1u);
    EXPECT_EQ(scene.log[0], L"cueHarvest連携: 新しいマーク 3、マーク済み 1、先のオブジェクトで数えた 0、範囲外 2（動画 30 fps、シーン 30 fps）。 "
                            L"レイヤー 1、開始フレーム 101: " +
                                Wide(dir.File("a.ts.txt")));
    EXPECT_EQ(scene.logLevels, (std::vector<std::string>{"info"}));

    // Again: nothing new, and the user is told why.
    scene.markCalls.clear();
    // The marks of the first run are still there, so all four listed frames now count as marked
    // before. That is not a problem, but the user pressed a command and saw nothing change, so the
    // message isn't empty.
    report = Run(CommandScope::Selected);
    EXPECT_TRUE(scene.markCalls.empty());
    EXPECT_EQ(scene.marks, expected);
    EXPECT_EQ(Message(CommandScope::Selected, report), Ja(Text::NoNewMarks));
}

TEST_F(Scene, AnyOrderComesOutAscendingEachOnce)
{
    struct Case {
        const char* name;
        int end;  // a short object's entries are sorted one way, a long one's another
        const char* list;
        std::vector<int> marks;
    };
    // The object starts at frame 0 with no shift, so each entry lands on the frame of the same
    // number and the expected marks are the list sorted, without repeats. The spans of 65 and 129
    // frames are one more than a multiple of 64.
    const Case cases[] = {
        {"short object", 99, "50\n3\n50\n99\n0\n77\n3\n", {0, 3, 50, 77, 99}},
        {"long object", 999999, "500\n3\n500\n999999\n0\n77\n3\n", {0, 3, 77, 500, 999999}},
        // Through the bits, the last frame in a word of its own.
        {"65 frames, the last listed", 64, "64\n0\n64\n63\n", {0, 63, 64}},
        {"129 frames, the last listed", 128, "128\n1\n2\n3\n", {1, 2, 3, 128}},
    };
    for (const Case& c : cases) {
        scene.markCalls.clear();
        scene.marks.clear();
        FakeObject object{0, 0, c.end, true, Video("a.ts", c.list)};
        // Writes the end as seconds to three decimals. For 65 frames it is 65 / 30 = 2 and a rest
        // of 5, 5 * 1000 / 30 = 166, which gives "2.166". Adding 1000 and dropping the first digit
        // keeps leading zeros, so 33 becomes "033". Cutting instead of rounding loses less than a
        // thousandth of a second, within what RangeFits allows.
        object.position = "0.000," + std::to_string((c.end + 1) / 30) + "." +
                          std::to_string((c.end + 1) % 30 * 1000 / 30 + 1000).substr(1) + ",再生範囲,0";
        scene.objects = {object};
        scene.selected = {0};
        Run(CommandScope::Selected);
        EXPECT_EQ(scene.markCalls, c.marks) << c.name;
    }
}

// Entry 14 would show on 199, before the object. Entries 15 and 39 show on 200 and 224. 40 and 44
// would show on 225 and 229, still inside the object, but the video has only frames 0 to 39; so
// three are out of range.
TEST_F(Scene, TrimmedHeadAndTheVideosEnd)
{
    // Plays a 40-frame video from 0.5 s: video frame 15 is the object's first.
    FakeObject object{2, 200, 229, true, Video("b.ts", "14\n15\n39\n40\n44\n")};
    object.position = "0.500,1.500,再生範囲,0";
    scene.objects.push_back(object);
    // The arguments are the rate, the scale and the number of frames. This replaces the
    // million-frame default for this path.
    scene.videos[Wide(object.file)] = FakeVideo(30, 1, 40);
    scene.focus = 0;  // nothing selected: the focused object

    CommandReport report = Run(CommandScope::Selected);

    EXPECT_EQ(scene.markCalls, (std::vector<int>{200, 224}));  // 40 and 44 are past the video's end
    EXPECT_EQ(report.marked, 2);
    EXPECT_HAS(LogText(), L"新しいマーク 2、マーク済み 0、先のオブジェクトで数えた 0、範囲外 3（");
}

TEST_F(Scene, OneFrameObject)
{
    FakeObject object{0, 7, 7, true, Video("one.ts", "0\n1\n")};
    // 0.033 s is 0.99 frames at 30 fps, within 0.03 of the one frame. Entry 1 would show on frame
    // 8, after the object's end.
    object.position = "0.000,0.033,再生範囲,0";
    scene.objects.push_back(object);
    scene.selected = {0};
    CommandReport report = Run(CommandScope::Selected);
    EXPECT_EQ(scene.markCalls, (std::vector<int>{7}));
    // One mark and nothing wrong: the mark is the answer, and no box.
    EXPECT_EQ(Message(CommandScope::Selected, report), L"");
}

// What the editor says of how an object plays, beyond its items' texts, and
// the texts that say the same: each refusal names what it found.
TEST_F(Scene, AVideoThatDoesNotPlayPlainlyIsSkippedWithWhatWasFound)
{
    struct Case {
        const char* name;
        // Changes one thing on a fresh object that would otherwise be marked, so the text that
        // comes back belongs to that change alone.
        void (*change)(FakeObject&);
        std::optional<Text> skip;  // none: marked
    };
    const Case cases[] = {
        {"as dropped", [](FakeObject&) {}, std::nullopt},
        {"TimeControl(Object)", [](FakeObject& o) { o.timeControlEffect = true; }, Text::SkipTimeControlEffect},
        {"a mid-point", [](FakeObject& o) { o.sections = 2; }, Text::SkipMidPoints},
        {"mid-points in 再生位置's text",
         [](FakeObject& o) { o.position = "0.000,0.500,1.000,再生範囲,0"; }, Text::SkipMidPoints},
        {"再生位置 under time control", [](FakeObject& o) { o.positionTrack.timecontrol = true; },
         Text::SkipPositionTimeControl},
        {"再生位置 accelerates", [](FakeObject& o) { o.positionTrack.accelerate = true; },
         Text::SkipPositionAccelerates},
        {"再生位置 decelerates", [](FakeObject& o) { o.positionTrack.decelerate = true; },
         Text::SkipPositionAccelerates},
        {"再生位置 not moving", [](FakeObject& o) { o.positionTrack.mode = nullptr; }, Text::SkipStaticPosition},
        {"再生位置's track unknown", [](FakeObject& o) { o.positionTrackUnknown = true; }, Text::SkipTrackUnreadable},
        {"再生速度's track unknown", [](FakeObject& o) { o.speedTrackUnknown = true; }, Text::SkipTrackUnreadable},
        {"トラック 1", [](FakeObject& o) { o.track = "1"; }, Text::SkipOtherTrack},
        {"no トラック", [](FakeObject& o) { o.track.reset(); }, std::nullopt},
        {"fps調整 1", [](FakeObject& o) { o.fpsAdjust = "1"; }, Text::SkipFpsAdjusted},
        {"fps調整 0", [](FakeObject& o) { o.fpsAdjust = "0"; }, std::nullopt},
        {"再生速度 moving", [](FakeObject& o) { o.speedTrack.mode = L"直線移動"; }, Text::SkipSpeedMoves},
        {"再生速度 moving by its text", [](FakeObject& o) { o.speed = "100.00,200.00,直線移動,0"; },
         Text::SkipSpeedMoves},
        {"a setting of 再生位置 unknown", [](FakeObject& o) { o.position = "0.000,1.000,再生範囲,1"; },
         Text::SkipUnknownSetting},
        {"another movement", [](FakeObject& o) { o.position = "0.000,1.000,直線移動,0"; }, Text::SkipOtherMovement},
    };
    for (const Case& c : cases) {
        FakeObject object{0, 0, 29, true, Video("a.ts", "1\n")};
        c.change(object);
        scene.objects = {object};
        scene.selected = {0};
        scene.marks.clear();
        scene.markCalls.clear();
        CommandReport report = Run(CommandScope::Selected);
        // The three rows without a refusal show that no トラック item at all, or an fps調整 of 0, is as
        // good as what a dropped object has.
        if (!c.skip) {
            EXPECT_EQ(scene.markCalls, (std::vector<int>{1})) << c.name;
            continue;
        }
        EXPECT_TRUE(scene.markCalls.empty()) << c.name;
        // Compared as a whole: with nothing marked there is no line of counts, and the message is
        // just the place, the file and the reason. Layer 0 and frame 0 are shown as 1 and 1.
        EXPECT_EQ(Message(CommandScope::Selected, report),
                  L"レイヤー 1、開始フレーム 1: " + Wide(object.file) + L"\n" + Ja(*c.skip))
            << c.name;
    }
}

// A video on a hidden layer is not seen, and is skipped saying so; a shown
// layer's video beside it is marked.
TEST_F(Scene, AVideoOnAHiddenLayerIsSkippedSayingSo)
{
    FakeObject hidden{2, 0, 29, true, Video("a.ts", "1\n")};
    FakeObject shown{3, 0, 29, true, Video("b.ts", "2\n")};
    scene.objects = {hidden, shown};
    scene.selected = {0, 1};
    // Layers count from 0 here and from 1 in what the user reads, so hidden layer 2 is layer 3 in
    // the message.
    scene.hiddenLayers = {2};
    CommandReport report = Run(CommandScope::Selected);
    EXPECT_EQ(scene.markCalls, (std::vector<int>{2}));
    // The count of marks comes first and the problem after a blank line: a skipped video doesn't
    // hide that another one was marked.
    EXPECT_EQ(Message(CommandScope::Selected, report),
              Ja(Text::MarkedOne) + L"\n\nレイヤー 3、開始フレーム 1: " + Wide(hidden.file) + L"\n" +
                  Ja(Text::SkipLayerHidden, {{L"layer", L"3"}}));
}

// A 時間制御(オブジェクト) on a layer above retimes the videos within its
// reach over its own frames; nothing else it does matters.
TEST_F(Scene, AVideoATimeControlAboveReachesIsRefusedNamingIt)
{
    constexpr int videoLayer = 3;  // the editor's layer 4, frames 100-129
    struct Case {
        const char* name;
        std::vector<FakeObject> above;
        // Both numbers count from 1, as the message gives them. Without a value the video is
        // marked.
        std::optional<std::pair<int, int>> refusedBy;  // the control's layer and start, as shown
        void (*change)(FakeScene&) = nullptr;
    };
    // The range is the control's reach as text: the number of layers below it, or 0 for all of
    // them. nullopt makes a control whose reach can't be read.
    auto control = [](int layer, int start, int end, std::optional<std::string> range = "1") {
        return FakeTimeControl(layer, start, end, std::move(range));
    };
    FakeObject off = control(2, 0, 200);
    off.effectEnabled = false;
    // A control on layer 1 with reach 2 covers layers 2 and 3, so it takes in the video on 3; with
    // reach 1 it stops at layer 2. A reach that can't be understood counts as reaching, so doubt
    // ends in a refusal. The frames count at both ends: a control ending on 100 or starting on 129
    // overlaps the video, while one ending on 99 or starting on 130 does not.
    const Case cases[] = {
        {"one layer below a control of 1", {control(2, 0, 200)}, std::pair{3, 1}},
        {"two layers below a control of 1", {control(1, 0, 200)}, std::nullopt},
        {"two layers below a control of 2", {control(1, 50, 200, "2")}, std::pair{2, 51}},
        {"three below a control of 0, every layer", {control(0, 0, 200, "0")}, std::pair{1, 1}},
        {"a reach that is no whole number", {control(0, 0, 200, "1.5")}, std::pair{1, 1}},
        {"a reach that cannot be had", {control(0, 0, 200, std::nullopt)}, std::pair{1, 1}},
        {"a control of 5, three above", {control(0, 0, 200, " 5 ")}, std::pair{1, 1}},
        {"a control after the video's frames", {control(2, 130, 200)}, std::nullopt},
        {"a control before them", {control(2, 0, 99)}, std::nullopt},
        {"a control on its last frame alone", {control(2, 129, 300)}, std::pair{3, 130}},
        {"a control on its first frame alone", {control(2, 50, 100)}, std::pair{3, 51}},
        {"a control below the video", {control(4, 0, 200, "0")}, std::nullopt},
        {"a control after another object on its layer",
         {FakeObject{2, 0, 109, true, "C:\\other.ts"}, FakeObject{2, 110, 111, false, ""}, control(2, 112, 120)},
         std::pair{3, 113}},
        {"a one-frame control right after another object",
         {FakeObject{2, 0, 109, true, "C:\\other.ts"}, control(2, 110, 110)}, std::pair{3, 111}},
        {"a control switched off", {off}, std::nullopt},
        // A host that cannot say a control is off: the control counts.
        {"switched off, the host without find_effect", {off}, std::pair{3, 1},
         [](FakeScene& s) { s.section.find_effect = nullptr; }},
        {"switched off, the host without get_effect_enable", {off}, std::pair{3, 1},
         [](FakeScene& s) { s.section.get_effect_enable = nullptr; }},
        {"a control on a hidden layer", {control(2, 0, 200)}, std::nullopt,
         [](FakeScene& s) { s.hiddenLayers = {2}; }},
    };
    // Some cases take functions out of the section, so it is kept here and put back before each
    // case.
    const EDIT_SECTION section = scene.section;
    for (const Case& c : cases) {
        FakeObject video{videoLayer, 100, 129, true, Video("a.ts", "1\n")};
        scene.objects = {video};
        // The video stays at index 0, which is the one selected; the controls are only added
        // behind it.
        scene.objects.insert(scene.objects.end(), c.above.begin(), c.above.end());
        scene.selected = {0};
        scene.hiddenLayers.clear();
        scene.section = section;
        if (c.change != nullptr) {
            c.change(scene);
        }
        scene.marks.clear();
        scene.markCalls.clear();
        CommandReport report = Run(CommandScope::Selected);
        if (!c.refusedBy) {
            // Entry 1 of a video that starts on frame 100.
            EXPECT_EQ(scene.markCalls, (std::vector<int>{101})) << c.name;
            continue;
        }
        EXPECT_TRUE(scene.markCalls.empty()) << c.name;
        EXPECT_EQ(Message(CommandScope::Selected, report),
                  L"レイヤー 4、開始フレーム 101: " + Wide(video.file) + L"\n" +
                      Ja(Text::SkipTimeControlAbove, {{L"control_layer", WideNumber(c.refusedBy->first)},
                                                      {L"control_frame", WideNumber(c.refusedBy->second)}}))
            << c.name;
    }
}

// A reach of 1 covers the layer below the control and not the one above it. The control is no
// video and isn't counted as one, so the report has two videos and one problem.
TEST_F(Scene, EveryVideoMarksTheOneAboveAControlAndRefusesTheOneBelow)
{
    scene.objects = {{0, 0, 29, true, Video("above.ts", "1\n")}, FakeTimeControl(1, 0, 29, "1"),
                     {2, 0, 29, true, Video("below.ts", "2\n")}};
    CommandReport report = Run(CommandScope::Scene);
    EXPECT_EQ(scene.markCalls, (std::vector<int>{1}));
    EXPECT_EQ(report.videos, 2);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_HAS(report.problems[0], L"レイヤー 3、開始フレーム 1: ");
    EXPECT_HAS(report.problems[0], L"レイヤー 2、開始フレーム 1 の時間制御(オブジェクト)");
}

// The look-up asks about what lies above the video within its frames, not
// about the rest of the timeline.
TEST_F(Scene, TheControlsAboveAreFoundWithinTheVideosFrames)
{
    // Fills the three layers above with 2,000 short objects, on frames 0 to 9995 and from 100000
    // on, the later ones added first so that the order here is not the timeline's. None of them
    // overlaps the video at 50000.
    for (int n = 0; n < 1000; ++n) {
        scene.objects.push_back({n % 3, 100000 + n * 10, 100000 + n * 10 + 5, false, ""});
        scene.objects.push_back({n % 3, n * 10, n * 10 + 5, false, ""});
    }
    scene.objects.push_back({3, 50000, 50029, true, Video("a.ts", "1\n")});
    scene.selected = {static_cast<int>(scene.objects.size()) - 1};
    Run(CommandScope::Selected);
    EXPECT_EQ(scene.markCalls, (std::vector<int>{50001}));
    // Walking a layer from its beginning would take hundreds of calls. Asking from the video's
    // first frame gives an object that starts after the video ends, so one answer settles the
    // layer.
    EXPECT_LE(scene.findObjectCalls, 3);  // a call for each layer above
}

// The scene's rate: below 500 fps the range rule tells one length from the
// next; from there on it no longer does.
TEST_F(Scene, SceneRatesFrom500FpsAreRefused)
{
    struct Case {
        int rate;
        const char* position;  // 30 frames from a frame in
        bool marked;
    };
    // At 480 fps 0.002 s is 0.96 frames, so the object starts on video frame 1, and the remaining
    // 0.063 s is 30.24 frames, within the tolerance of 0.48. The other two rows describe 30 frames
    // just as well and are refused for the rate alone.
    const Case cases[] = {
        {480, "0.002,0.065,再生範囲,0", true},
        {600, "0.002,0.052,再生範囲,0", false},
        {1000, "0.001,0.031,再生範囲,0", false},
    };
    for (const Case& c : cases) {
        FakeObject object{0, 0, 29, true, Video("fast.ts", "1\n")};
        object.position = c.position;
        // The video gets the scene's rate, so that a difference between the two can't be the
        // reason for the refusal.
        scene.videos[Wide(object.file)] = FakeVideo(c.rate, 1, 100000);
        scene.info.rate = c.rate;
        scene.objects = {object};
        scene.selected = {0};
        scene.marks.clear();
        scene.markCalls.clear();
        CommandReport report = Run(CommandScope::Selected);
        EXPECT_EQ(scene.markCalls.size(), c.marked ? 1u : 0u) << c.rate;
        if (c.marked) {
            EXPECT_EQ(scene.markCalls[0], 0) << c.rate;  // video frame 1 is the object's first
        } else {
            EXPECT_HAS(Message(CommandScope::Selected, report), Ja(Text::SkipSceneRateTooHigh));
        }
    }
}

TEST_F(Scene, AMarkTheListLeavesOutKeepsItsMemo)
{
    scene.objects.push_back({0, 0, 29, true, Video("a.ts", "1\n2\n3\n")});
    scene.marks = {{1, L"hidden memo"}, {2, L""}, {3, L"listed memo"}};
    // Frames 1 and 2 have marks that the list doesn't mention, so the command can learn of the
    // memo on frame 1 only by asking about that frame before it sets a mark there.
    scene.marksUnlisted = {1, 2};  // the host's list names only frame 3
    scene.selected = {0};

    CommandReport report = Run(CommandScope::Selected);

    EXPECT_EQ(scene.marks, (std::map<int, std::wstring>{{1, L"hidden memo"}, {2, L""}, {3, L"listed memo"}}));
    // Frame 2's mark has no memo to lose; whether the host gives it as null or "" is not known.
    EXPECT_EQ(scene.markCalls, (std::vector<int>{2}));
    // Frames 1 and 3 count as marked before. Frame 2 counts as the one new mark, since nothing
    // tells its mark with an empty memo apart from no mark.
    EXPECT_HAS(LogText(), L"、マーク済み 2、");
    EXPECT_EQ(report.marked, 1);
}

TEST_F(Scene, AHostThatFillsFewerMarksThanItCounted)
{
    // It counts three, and fills frame 10 alone, or none.
    for (int filled : {1, 0}) {
        SCOPED_TRACE(filled);
        scene.objects = {{0, 0, 29, true, Video("a.ts", "0\n10\n20\n")}};
        // Only frames 10 and 20 are both listed and marked. When one mark is filled in, frame 20
        // has to be found by asking for its memo; when none is, frame 10 has to be as well.
        scene.marks = {{10, L"ten"}, {20, L"twenty"}, {25, L""}};
        scene.markCalls.clear();
        scene.marksFilled = filled;
        scene.selected = {0};

        Run(CommandScope::Selected);

        // What it left unfilled is no frame 0; frame 20 keeps its memo all the same.
        EXPECT_EQ(scene.markCalls, (std::vector<int>{0}));
        EXPECT_EQ(scene.marks[20], L"twenty");
    }
}

// Entries 5 and 6 land on 15 and 16 for both objects. The second object meets marks that this run
// has just set, and those must not be reported as ones the user had before.
TEST_F(Scene, OverlappingObjectsOnTwoLayersMarkASharedFrameOnce)
{
    // Both show the same video over timeline frames 10..39.
    std::string file = Video("a.ts", "5\n6\n");
    scene.objects = {{0, 10, 39, true, file}, {1, 10, 39, true, file}};

    CommandReport report = Run(CommandScope::Scene);

    EXPECT_EQ(scene.markCalls, (std::vector<int>{15, 16}));
    EXPECT_EQ(report.marked, 2);
    // Counted once, for the first: the second counts the frames as neither new nor marked before.
    EXPECT_HAS(LogText(), L"新しいマーク 2、マーク済み 0、先のオブジェクトで数えた 0、範囲外 0（動画 30 fps、シーン 30 fps）。 レイヤー 1、開始フレーム 11: ");
    EXPECT_HAS(LogText(), L"新しいマーク 0、マーク済み 0、先のオブジェクトで数えた 2、範囲外 0（動画 30 fps、シーン 30 fps）。 レイヤー 2、開始フレーム 11: ");
}

// The counting rule both commands keep: each object's counts in its log
// line, and the run's new marks in the report; the table's cases, then
// scenes at random over many layers with shuffled lists.
TEST_F(Scene, CountsEachFrameOnceForTheFirstObjectThatShowsIt)
{
    std::vector<CountingCase> cases = CountingCases();
    // A fixed seed, so the number in the trace below names the same random scene on each run.
    std::mt19937 random(20270104);
    for (int round = 0; round < 300; ++round) {
        cases.push_back(RandomCountingCase(random));
    }
    // Raised so that the walk over the scene takes in all the layers a case may use.
    scene.info.layer_max = 99;
    for (size_t k = 0; k < cases.size(); ++k) {
        const CountingCase& c = cases[k];
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(k));
        std::map<std::string, std::string> files;
        for (const auto& [video, list] : c.lists) {
            // A case names its videos by short names; this maps them to the files just written,
            // and objects that share a name share a file.
            files[video] = Video(video, list);
        }
        scene.marks.clear();
        for (int frame : c.markedBefore) {
            scene.marks[frame] = L"";
        }
        scene.objects.clear();
        for (const CountingObject& object : c.objects) {
            FakeObject video{object.layer, object.first, object.last, true, files[object.video]};
            char position[64];
            // The range that gives the wanted shift: a shift of 15 over frames 0 to 29 is written
            // "0.500,1.500", which PlaceVideo turns back into 15. The thousandths rounded away are
            // within its tolerance.
            std::snprintf(position, sizeof position, "%.3f,%.3f,再生範囲,0", object.shift / 30.0,
                          (object.shift + object.last - object.first + 1) / 30.0);
            video.position = position;
            scene.objects.push_back(video);
        }
        scene.log.clear();

        CommandReport report = Run(CommandScope::Scene);

        EXPECT_EQ(report.marked, c.marked);
        // One line for each object, in the order the case lists them, so line n can be set against
        // counts n. Asserted because the loop below indexes the log.
        ASSERT_EQ(scene.log.size(), c.objects.size()) << LogText();
        for (size_t n = 0; n < c.objects.size(); ++n) {
            const CountingObject& object = c.objects[n];
            const CountingCounts& counts = c.counts[n];
            // The line is compared up to the out-of-range count, which the cases don't give, and
            // from the place to the end.
            std::wstring counted = L"cueHarvest連携: 新しいマーク " + WideNumber(counts.now) + L"、マーク済み " +
                                   WideNumber(counts.before) + L"、先のオブジェクトで数えた " +
                                   WideNumber(counts.earlier) + L"、範囲外 ";
            std::wstring where = L" レイヤー " + WideNumber(object.layer + 1) + L"、開始フレーム " +
                                 WideNumber(object.first + 1) + L": " + Wide(files[object.video]) + L".txt";
            const std::wstring& line = scene.log[n];
            EXPECT_EQ(line.substr(0, counted.size()), counted) << "object " << n;
            EXPECT_TRUE(line.ends_with(where)) << "object " << n << ": " << line;
        }
    }
}

TEST_F(Scene, TheFocusedObjectIsLeftAloneWhenThereIsASelection)
{
    // The two videos list different frames, so a mark on 2 would show that the focused one was
    // taken as well.
    scene.objects = {{0, 0, 29, true, Video("selected.ts", "1\n")}, {1, 0, 29, true, Video("focused.ts", "2\n")}};
    scene.selected = {0};
    scene.focus = 1;
    Run(CommandScope::Selected);
    EXPECT_EQ(scene.markCalls, (std::vector<int>{1}));
}

// find_object handing back, for a layer above, an object that ends before
// the frame asked for may hide a control after it: the video is refused.
TEST_F(Scene, AnObjectAboveBeforeTheFrameAskedLeavesTheControlsUnanswered)
{
    FakeObject video{1, 100, 129, true, Video("a.ts", "1\n")};
    // The object on frames 0 to 50 is what comes back for layer 0 when frame 100 is asked for. The
    // control on 110 to 120 does overlap the video, and nothing in that answer shows it, so
    // marking would be a guess.
    scene.objects = {video, {0, 0, 50, true, "C:\\other.ts"}, FakeTimeControl(0, 110, 120, "1")};
    scene.selected = {0};
    scene.findIgnoresFrame = true;  // always the layer's first object
    CommandReport report = Run(CommandScope::Selected);
    EXPECT_TRUE(scene.markCalls.empty());
    EXPECT_EQ(Message(CommandScope::Selected, report),
              L"レイヤー 2、開始フレーム 101: " + Wide(video.file) + L"\n" + Ja(Text::SkipControlsUnanswered));
}

// After the first object the walk asks from frame 30 and gets the object on 0 to 29 again. Going
// on from its end would ask the same question without end.
TEST_F(Scene, FindObjectHandingBackAnObjectBeforeTheFrameAsked)
{
    scene.objects = {{0, 0, 29, true, Video("first.ts", "1\n")}, {0, 30, 59, true, Video("second.ts", "1\n")}};
    scene.findIgnoresFrame = true;  // always the layer's first object
    CommandReport report = Run(CommandScope::Scene);
    EXPECT_EQ(scene.markCalls, (std::vector<int>{1}));  // visited once, and the walk ends
    EXPECT_EQ(report.videos, 1);
}

// A recording cut into pieces is read once for the whole command, each piece
// taking the frames and memos it shows; where two overlap, the first visited
// gives its memo.
TEST_F(Scene, ARecordingCutInPiecesIsReadOnce)
{
    std::string file = Video("cut.ts", "2 two\n12 twelve\n22 twenty-two\n35 far\n");
    // Builds an object over [start, end] that shows the recording from the given second. For
    // frames 100 to 109 from 20 / 30 s the text is "0.667,1.000", and 0.667 * 30 = 20.01 is near
    // enough to frame 20.
    auto piece = [&](int layer, int start, int end, double from) {
        FakeObject object{layer, start, end, true, file};
        char position[64];
        std::snprintf(position, sizeof position, "%.3f,%.3f,再生範囲,0", from, from + (end - start + 1) / 30.0);
        object.position = position;
        return object;
    };
    // Video frames 0-9 at 0, 20-29 at 100, and 10-29 on layer 2 over 200-219.
    scene.objects = {piece(0, 0, 9, 0.0), piece(0, 100, 109, 20 / 30.0), piece(1, 200, 219, 10 / 30.0),
                     piece(1, 300, 319, 10 / 30.0)};
    scene.objects[3].position = scene.objects[2].position;
    // Covers the same frames 300 to 319 on a lower layer, with another list that also names 12.
    // Layer 1 is visited first, so frame 302 gets "twelve" and not "other".
    scene.objects.push_back(piece(2, 300, 319, 10 / 30.0));
    scene.objects.back().file = Video("other.ts", "12 other\n");
    scene.info.layer_max = 2;
    long reads;
    CommandReport report;
    {
        // Nothing is made to fail here; the object only counts how often a file is read from its
        // beginning.
        FailingReads counting(neverFail);
        report = Run(CommandScope::Scene);
        reads = counting.ReadsFromTheStart();
    }
    EXPECT_EQ(reads, 2);  // cut.ts's list and other.ts's
    EXPECT_TRUE(report.problems.empty());
    // Each mark is entry + start - shift: 22 shows on 102 in the piece that starts with frame 20,
    // and on 212 in the one that starts with frame 10. Entry 35 is in no piece and gives nothing.
    EXPECT_EQ(scene.marks, (std::map<int, std::wstring>{{2, L"two"},
                                                        {102, L"twenty-two"},
                                                        {202, L"twelve"},
                                                        {212, L"twenty-two"},
                                                        {302, L"twelve"},
                                                        {312, L"twenty-two"}}));
}

TEST_F(Scene, SceneCommandVisitsEveryLayerAndSaysWhatWentWrong)
{
    std::string missing = Video("missing.ts", std::nullopt);
    FakeObject skipped{1, 0, 29, true, Video("skipped.ts", "3\n")};
    // The speed is wrong but the list exists, so the refusal has to come from the object and not
    // from the file.
    skipped.speed = "200.00";
    scene.objects = {
        {0, 0, 29, true, Video("first.ts", "1\n")},
        {0, 30, 59, true, Video("second.ts", "2\n")},
        {0, 60, 89, false, ""},  // not a video: left alone
        skipped,
        {3, 10, 39, true, missing},
    };

    CommandReport report = Run(CommandScope::Scene);

    // Entry 2 of the second object lands on 30 + 2 = 32.
    EXPECT_EQ(scene.markCalls, (std::vector<int>{1, 32}));
    // The refused video and the one without a list are counted too; only the object that isn't a
    // video is left out.
    EXPECT_EQ(report.videos, 4);
    ASSERT_EQ(report.problems.size(), 2u);
    // Problems come in the order the objects were visited. A refusal names the video, while a
    // missing list is named by the list's own path.
    EXPECT_EQ(Message(CommandScope::Scene, report),
              L"2 フレームにマークを付けました。\n\n"
              L"レイヤー 2、開始フレーム 1: " +
                  Wide(skipped.file) + L"\n" + Ja(Text::SkipOtherSpeed) + L"\n\nレイヤー 4、開始フレーム 11: " +
                  Wide(missing) + L".txt\n" + Ja(Text::ListMissing));
    EXPECT_EQ(scene.log.size(), 4u) << LogText();
    // In the log a problem is one line with the reason first and the place after it; in the
    // message the place comes first, on a line of its own.
    EXPECT_EQ(scene.log[2], L"cueHarvest連携: " + Ja(Text::SkipOtherSpeed) + L" レイヤー 2、開始フレーム 1: " +
                                Wide(skipped.file));
    EXPECT_EQ(scene.logLevels, (std::vector<std::string>{"info", "info", "warn", "warn"}));
}

TEST_F(Scene, TheVideosOwnRateAndLength)
{
    FakeObject mismatch{0, 0, 29, true, Video("ntsc.ts", "1\n")};
    FakeObject unreadable{1, 0, 29, true, Video("unreadable.ts", "1\n")};
    FakeObject same{2, 0, 29, true, Video("thirty.ts", "1\n")};
    FakeObject oneFrame{3, 0, 29, true, Video("one.ts", "0\n1\n")};
    scene.objects = {mismatch, unreadable, same, oneFrame};
    scene.videos[Wide(mismatch.file)] = FakeVideo(30000, 1001, 1000);
    // A video of no frames counts as one without usable information.
    scene.videos[Wide(unreadable.file)] = FakeVideo(30, 1, 0);
    scene.videos[Wide(oneFrame.file)] = FakeVideo(30, 1, 1);
    scene.info.layer_max = 3;

    CommandReport report = Run(CommandScope::Scene);

    // Layer 2 is visited before layer 3, so frame 1 comes before frame 0: the ascending order
    // holds within an object, not across the whole run.
    EXPECT_EQ(scene.markCalls, (std::vector<int>{1, 0}));  // frame 1 is past the one-frame video's end
    EXPECT_HAS(LogText(), L"新しいマーク 1、マーク済み 0、先のオブジェクトで数えた 0、範囲外 1（動画 30 fps、シーン 30 fps）。 レイヤー 4、");
    std::wstring text = Message(CommandScope::Scene, report);
    EXPECT_HAS(text, Wide(mismatch.file) + L"\n" +
                         Ja(Text::SkipOtherRate, {{L"video_rate", L"29.97 fps (30000/1001)"}, {L"scene_rate", L"30 fps"}}));
    // The fraction to set the scene to, without a second refusal.
    EXPECT_HAS(text, L"動画: 29.97 fps (30000/1001)、シーン: 30 fps。");
    EXPECT_HAS(text, Wide(unreadable.file) + L"\n" + Ja(Text::SkipNoVideoInfo));

    // A rate that is not whole shows its fraction, so that two rates that
    // read alike are told apart by theirs, however each is written.
    struct Case {
        FrameRate video;
        FrameRate scene;
        const wchar_t* videoText;
        const wchar_t* sceneText;
    };
    // 300001/10000 is 30.0001 and 2999999/100000 is 29.99999. Both read as 30 to three decimals,
    // so without the fraction the message would say that 30 fps differs from 30 fps.
    const Case cases[] = {
        {{30, 1}, {60000, 1001}, L"30 fps", L"59.94 fps (60000/1001)"},
        {{24000, 1001}, {24, 1}, L"23.976 fps (24000/1001)", L"24 fps"},
        {{60, 1}, {30, 1}, L"60 fps", L"30 fps"},
        {{2997, 100}, {30000, 1001}, L"29.97 fps (2997/100)", L"29.97 fps (30000/1001)"},
        {{300001, 10000}, {30, 1}, L"30 fps (300001/10000)", L"30 fps"},
        {{30, 1}, {2999999, 100000}, L"30 fps", L"30 fps (2999999/100000)"},
    };
    for (const Case& c : cases) {
        scene.videos[Wide(mismatch.file)] = FakeVideo(c.video.rate, c.video.scale, 1000000);
        scene.info.rate = c.scene.rate;
        scene.info.scale = c.scene.scale;
        scene.objects = {mismatch};
        report = Run(CommandScope::Scene);
        ASSERT_EQ(report.problems.size(), 1u);
        EXPECT_HAS(report.problems[0],
                   Ja(Text::SkipOtherRate, {{L"video_rate", c.videoText}, {L"scene_rate", c.sceneText}}));
    }
}

// Two ways to know nothing of a video: no table to ask through, and a table whose answer is a
// failure. Both must end in the same text and leave the timeline alone.
TEST_F(Scene, NoCacheTableOrNoAnswerSkipsEveryVideo)
{
    scene.objects = {{0, 0, 29, true, Video("a.ts", "1\n")}};
    scene.selected = {0};
    CommandReport report = Run(CommandScope::Selected, false);
    EXPECT_EQ(Message(CommandScope::Selected, report),
              L"レイヤー 1、開始フレーム 1: " + Wide(scene.objects[0].file) + L"\n" + Ja(Text::SkipNoVideoInfo));

    scene.unknownVideosFail = true;
    report = Run(CommandScope::Selected);
    EXPECT_HAS(Message(CommandScope::Selected, report), Ja(Text::SkipNoVideoInfo));
    EXPECT_TRUE(scene.markCalls.empty());
}

TEST_F(Scene, APathThatIsNotFullIsNeitherAskedAboutNorOpened)
{
    // Lists that a path resolved against the working folder would find.
    dir.Write("rec.ts.txt", "1\n");
    std::filesystem::create_directory(dir.path / "%AppData%");
    dir.Write("%AppData%/a.ts.txt", "1\n");
    // The working folder belongs to the whole process. It is put back right after the run, before
    // the first ASSERT, which could otherwise leave the test early with later tests still in the
    // temporary folder.
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    scene.objects = {{0, 0, 29, true, "rec.ts"}, {1, 0, 29, true, "%AppData%\\a.ts"}, {2, 0, 29, true, "%AppData%/a.ts"}};
    scene.info.layer_max = 2;
    CommandReport report = Run(CommandScope::Scene);
    std::filesystem::current_path(before);

    EXPECT_TRUE(scene.markCalls.empty());
    // Refused by the path's form alone, before the editor or the file system is asked.
    EXPECT_TRUE(scene.infoAsked.empty());
    ASSERT_EQ(report.problems.size(), 3u);
    EXPECT_EQ(report.problems[1], L"レイヤー 2、開始フレーム 1: %AppData%\\a.ts\n" + Ja(Text::SkipNotFullPath));
}

TEST_F(Scene, TheTwoHalvesOfASplitAreToldApart)
{
    std::string file = Video("split.ts", "1\n40\n");
    FakeObject first{0, 0, 29, true, file};
    // 1.010 * 30 = 30.3, which is 0.3 frames from the nearest and far over the tolerance of 0.015.
    // The length still fits, so only the start is at fault, and only the second half is refused.
    FakeObject second{0, 30, 59, true, file, "1.010,2.010,再生範囲,0"};  // frame 30.3: between two
    scene.objects = {first, second};
    CommandReport report = Run(CommandScope::Scene);
    EXPECT_EQ(scene.markCalls, (std::vector<int>{1}));
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0], L"レイヤー 1、開始フレーム 31: " + Wide(file) + L"\n" + Ja(Text::SkipStartBetweenFrames));

    // Where the editor put it, on the frame: the second half marks its part.
    scene.objects[1].position = "1.000,2.000,再生範囲,0";
    scene.markCalls.clear();
    Run(CommandScope::Scene);
    // Shift 30 and start 30 cancel out, so entry 40 lands on 40. The first half's frame 1 was
    // marked in the run before and gets no second call.
    EXPECT_EQ(scene.markCalls, (std::vector<int>{40}));
}

TEST_F(Scene, ReadFailurePartwayKeepsTheWholeLinesAndSaysRunAgain)
{
    scene.objects.push_back({0, 0, 29, true, Video("a.ts", "1\n2\n3\n")});
    scene.selected = {0};
    // Declared outside the block, so that reads work again before the message is built and the
    // command is run a second time.
    CommandReport report;
    {
        FailingReads failing(3);  // "1\n2" read; the cut line gives nothing
        report = Run(CommandScope::Selected);
    }
    // The cut line reads "2" but could have been the beginning of 29, so it must not become a
    // mark.
    EXPECT_EQ(scene.markCalls, (std::vector<int>{1}));
    std::wstring text = Message(CommandScope::Selected, report);
    EXPECT_HAS(text, L"1 フレームにマークを付けました。\n\n");
    EXPECT_HAS(text, Ja(Text::ListReadFailed));
    ASSERT_EQ(scene.log.size(), 1u);  // one line a video, counts first, then what failed
    EXPECT_EQ(scene.log[0].find(L"cueHarvest連携: 新しいマーク 1、マーク済み 0、先のオブジェクトで数えた 0、範囲外 0（動画 30 fps、シーン 30 fps）。 " +
                                Ja(Text::ListReadFailed) + L" レイヤー 1、"),
              0u)
        << scene.log[0];

    report = Run(CommandScope::Selected);
    // The calls were not cleared: 1 is from the first run, and the second adds only 2 and 3. With
    // nothing failing and something new marked, the message is empty again.
    EXPECT_EQ(scene.markCalls, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Message(CommandScope::Selected, report), L"");
}

TEST_F(Scene, MessagesWhenNothingCouldBeDone)
{
    scene.objects.push_back({0, 0, 29, false, ""});
    // The selected object is no video, which has a text of its own instead of ending in silence.
    scene.selected = {0};
    CommandReport report = Run(CommandScope::Selected);
    EXPECT_EQ(Message(CommandScope::Selected, report), Ja(Text::NoVideoSelected));

    scene.selected.clear();  // nothing selected and nothing focused
    report = Run(CommandScope::Selected);
    EXPECT_EQ(report.videos, 0);

    report = Run(CommandScope::Scene);
    EXPECT_EQ(Message(CommandScope::Scene, report), Ja(Text::NoVideoInScene));

    // Made by hand, because a refused command never entered the edit section and has nothing else
    // to report.
    CommandReport refused;
    refused.refused = true;
    EXPECT_EQ(Message(CommandScope::Scene, refused), Ja(Text::Refused));
    EXPECT_TRUE(scene.markCalls.empty());
}

TEST_F(Scene, ManyProblemsPointToTheLog)
{
    // Ten videos without lists, one on each layer, so ten problems against the eight that a
    // message shows.
    for (int n = 0; n < 10; ++n) {
        scene.objects.push_back({n, 0, 29, true, Video("none" + std::to_string(n) + ".ts", std::nullopt)});
    }
    CommandReport report = Run(CommandScope::Scene);
    std::wstring text = Message(CommandScope::Scene, report);
    EXPECT_EQ(text.find(L"レイヤー 1、"), 0u) << text;  // nothing marked: no count line
    size_t shown = 0;
    // Each problem shown names its start frame once, so counting that part counts the problems.
    // Searching on from at + 1 keeps the same match from being found twice.
    for (size_t at = text.find(L"、開始フレーム "); at != std::wstring::npos; at = text.find(L"、開始フレーム ", at + 1)) {
        ++shown;
    }
    EXPECT_EQ(shown, 8u) << text;
    EXPECT_HAS(text, L"レイヤー 8、");
    // The last paragraph gives only the number left out, 10 - 8 = 2. The log still has all ten
    // lines.
    EXPECT_EQ(text.substr(text.rfind(L"\n\n")), L"\n\nほかに 2 件の問題があります。AviUtl2 のログを見てください。");
    EXPECT_EQ(scene.log.size(), 10u);
}

// The three objects touch: 0, 1 and 2 to 31. A walk that went on from more than one frame past an
// object's end would step over the middle one, and frame 0 must count as a place where an object
// can start.
TEST_F(Scene, OneFrameObjectsRightAfterAnotherAndAtFrameZero)
{
    FakeObject atZero{0, 0, 0, true, Video("zero.ts", "0\n")};
    atZero.position = "0.000,0.033,再生範囲,0";
    FakeObject next{0, 1, 1, true, Video("next.ts", "0\n")};
    next.position = atZero.position;
    FakeObject after{0, 2, 31, true, Video("after.ts", "0\n")};
    scene.objects = {atZero, next, after};
    CommandReport report = Run(CommandScope::Scene);
    EXPECT_EQ(scene.markCalls, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(report.videos, 3);
}

TEST_F(Scene, AFileNameThatCannotBeRead)
{
    struct Case {
        const char* name;
        std::string file;
        std::wstring shown;
    };
    // A name that can't be decoded is still shown, so that the user can find the object: "?" for
    // an empty one, and U+FFFD for each bad byte of the other.
    const Case cases[] = {
        {"empty", "", L"?"},
        {"not UTF-8 (Shift_JIS)", dir.File("\x83\x72\x83\x66\x83\x49.ts"),
         Wide(dir.File("")) + L"\xfffd\x72\xfffd\x66\xfffd\x49.ts"},
    };
    for (const Case& c : cases) {
        scene.objects = {{0, 0, 29, true, c.file}};
        scene.infoAsked.clear();
        CommandReport report = Run(CommandScope::Scene);
        ASSERT_EQ(report.problems.size(), 1u) << c.name;
        EXPECT_EQ(report.problems[0], L"レイヤー 1、開始フレーム 1: " + c.shown + L"\n" + Ja(Text::SkipFileName)) << c.name;
        // A path with replaced characters names some other file or none, so nothing is asked with
        // it.
        EXPECT_TRUE(scene.infoAsked.empty()) << c.name;
    }
}

TEST_F(Scene, ALoggerWithoutInfoOrWarnWritesThroughLog)
{
    scene.objects = {{0, 0, 29, true, Video("a.ts", "1\n")}, {1, 0, 29, true, Video("missing.ts", std::nullopt)}};
    // Both levels fall back to the plain log function, so a problem is still written when the
    // logger offers nothing else.
    scene.logger.info = nullptr;
    scene.logger.warn = nullptr;
    Run(CommandScope::Scene);
    EXPECT_EQ(scene.logLevels, (std::vector<std::string>{"log", "log"}));
    EXPECT_EQ(scene.markCalls, (std::vector<int>{1}));
}

// An editor whose call_edit_section_param runs the callback or not, and
// answers true or false, in any of the four ways.
FakeScene* sectionScene = nullptr;
// Whether the callback is run at all.
bool sectionRuns = true;
// What the call answers, independent of whether the callback ran.
bool sectionAnswers = true;

// A plain function pointer can't carry the scene, and param belongs to the command, so the scene
// comes in through sectionScene, which must be set before the call.
bool CallEditSectionParam(void* param, void (*callback)(void*, EDIT_SECTION*))
{
    if (sectionRuns) {
        sectionScene->Enter();
        callback(param, &sectionScene->section);
        sectionScene->Leave();
    }
    return sectionAnswers;
}

// The command ran when its callback did, whatever the editor answers; a
// refusal is logged, so that it never passes for a command that did nothing
// wrong.
TEST_F(Scene, TheCommandRanWhenItsCallbackDid)
{
    struct Case {
        bool runs;
        bool answers;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, false}, {false, true}};
    EDIT_HANDLE handle{};
    // The only function the handle gets, so RunInEditSection has to manage with this one.
    handle.call_edit_section_param = CallEditSectionParam;
    sectionScene = &scene;
    scene.objects = {{0, 0, 29, true, Video("a.ts", "1\n")}};
    scene.selected = {0};
    for (const Case& c : cases) {
        sectionRuns = c.runs;
        sectionAnswers = c.answers;
        // Without this the second case would find the first one's mark and report nothing new.
        scene.marks.clear();
        scene.log.clear();
        scene.logLevels.clear();
        CommandReport report;
        RunInEditSection(&handle, {&scene.cache, &scene.config, &scene.logger}, CommandScope::Selected, &report);
        std::string name = std::string(c.runs ? "runs" : "does not run") + ", answers " + (c.answers ? "true" : "false");
        // Depends on c.runs alone. Going by the answer, {true, false} would report a refusal
        // although a mark was set, and {false, true} would pass for a command that ran.
        EXPECT_EQ(report.refused, !c.runs) << name;
        EXPECT_EQ(report.marked, c.runs ? 1 : 0) << name;
        ASSERT_EQ(scene.log.size(), 1u) << name;
        if (c.runs) {
            EXPECT_EQ(Message(CommandScope::Selected, report), L"") << name;
            EXPECT_EQ(scene.logLevels[0], "info") << name;
        } else {
            EXPECT_EQ(Message(CommandScope::Selected, report), Ja(Text::Refused)) << name;
            EXPECT_EQ(scene.log[0], L"cueHarvest連携: " + Ja(Text::LogRefused)) << name;
            EXPECT_EQ(scene.logLevels[0], "warn") << name;
        }
    }
    // The fixture goes away with this test, and the pointer is a global that outlives it.
    sectionScene = nullptr;
}

// This text is for when the result can't be put together as usual, so it is written into a buffer
// the caller owns. It tells only refused, marked something and marked nothing apart: one mark and
// three give the same text.
TEST(ResultLostText, SaysWhatIsTrueWithoutAllocating)
{
    struct Case {
        const char* name;
        bool refused;
        int marked;
        Text text;
    };
    const Case cases[] = {
        {"refused", true, 0, Text::Refused},
        {"marked", false, 3, Text::ResultLostMarked},
        {"one marked", false, 1, Text::ResultLostMarked},
        {"marked nothing", false, 0, Text::ResultLostNothing},
    };
    for (const Case& c : cases) {
        CommandReport report;
        report.refused = c.refused;
        report.marked = c.marked;
        wchar_t text[512];
        bool failed;
        {
            // Zero successes means that the first allocation would already fail, so Failed()
            // staying false shows that none was tried.
            FailingAllocations failing(0);
            ResultLostText(nullptr, report, text, sizeof text / sizeof text[0]);
            // Taken out before the block ends, because the checks below allocate and must run with
            // memory working again.
            failed = failing.Failed();
        }
        EXPECT_FALSE(failed) << c.name;
        EXPECT_EQ(std::wstring(text), Say(nullptr, c.text)) << c.name;
    }
}

// Memory runs out at each allocation the command makes, in turn: the command
// stops there, nothing escapes it, the marks set so far stay, no memo is lost,
// and the user is told.
TEST_F(Scene, RunningOutOfMemoryAtAnyPointEndsTheCommandCleanly)
{
    std::map<int, std::wstring> before = {{3, L"memo"}};
    // The lists differ in kind so that the failures fall in different places: memos to keep, a
    // frame already marked with a memo, a missing list, and a list that has to be read a second
    // time in another encoding.
    scene.objects = {
        {0, 0, 29, true, Video("a.ts", "9 nine\n3\n1 one\n5\n")},
        {1, 0, 29, true, Video("b.ts", "2\n4 four\n")},
        {2, 0, 29, true, Video("missing.ts", std::nullopt)},
        // Read as UTF-8 until its last memo, then as Shift_JIS.
        {3, 0, 29, true, Video("c.ts", "6 テスト\n6\n7 x\n6 \x83\x65\n")},
    };
    scene.info.layer_max = 3;
    scene.marks = before;
    // A run with memory enough gives the measure for the others. Frame 3 is missing from the calls
    // because it has a memo already, and 9, 3, 1, 5 comes out as 1, 5, 9.
    Run(CommandScope::Scene);
    const std::vector<int> allCalls = scene.markCalls;
    const std::map<int, std::wstring> allMarks = scene.marks;
    ASSERT_EQ(allCalls, (std::vector<int>{1, 5, 9, 2, 4, 6, 7}));
    ASSERT_EQ(allMarks.at(7), L"x");

    // Each round lets one more allocation succeed. The loop ends with the first run in which none
    // fails, so it needs no count of the command's allocations and follows when the command
    // changes.
    for (long successes = 0;; ++successes) {
        scene.marks = before;
        scene.markCalls.clear();
        scene.log.clear();
        CommandReport report;
        bool failed;
        // Compared after the run, since a list being read when memory ran out must still be
        // closed.
        size_t openBefore = OpenFiles();
        {
            FailingAllocations failing(successes);
            report = Run(CommandScope::Scene);
            failed = failing.Failed();
        }
        EXPECT_EQ(OpenFiles(), openBefore) << "a list left open after " << successes << " allocations";
        // Nothing failed, so this run must match the measured one completely; it is the only way
        // out of the loop besides a failed ASSERT.
        if (!failed) {
            EXPECT_FALSE(report.outOfMemory);
            EXPECT_EQ(scene.marks, allMarks);
            break;
        }
        SCOPED_TRACE("after " + std::to_string(successes) + " allocations");
        EXPECT_TRUE(report.outOfMemory);
        // Asserted first, because std::equal reads as many elements of allCalls as there are calls
        // here.
        ASSERT_LE(scene.markCalls.size(), allCalls.size());
        // The marks set are the beginning of the full run's: stopping early may leave some out but
        // may not reorder them or add others.
        EXPECT_TRUE(std::equal(scene.markCalls.begin(), scene.markCalls.end(), allCalls.begin()));
        EXPECT_EQ(scene.marks[3], L"memo");
        // The count has to keep step with the marks one by one, since the run can end between any
        // two of them and the user is told this number.
        EXPECT_EQ(report.marked, static_cast<int>(scene.markCalls.size()));
        // The last line written, after the lines of the videos that were finished.
        EXPECT_EQ(scene.log.back(), L"cueHarvest連携: " + Ja(Text::LogOutOfMemory));
        std::wstring text = Message(CommandScope::Scene, report);
        EXPECT_HAS(text, Ja(Text::OutOfMemory));
        // The part searched for leaves out the number, so it fits one mark as well as several. The
        // line of counts must be there exactly when something was marked.
        EXPECT_EQ(text.find(L"フレームにマークを付けました") != std::wstring::npos, report.marked > 0) << text;
    }
}

}  // namespace
