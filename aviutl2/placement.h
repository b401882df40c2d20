// Where a video object's frames fall on the timeline, from the object's items
// as the host writes them (UTF-8 text), the scene's frame rate and the video
// file's own rate and length.
//
// Entry n of a list (frame n of the video) lands on timeline frame
// start + n - m, where m is the video frame the object starts on: the start
// a of its 再生位置 in seconds times the scene's rate, rounded. That holds only
// while the object plays the video at its own speed and rate, so a placement
// is made only when all of these hold:
//   - no 時間制御(オブジェクト) reaches the object, from a layer above or held
//     by the object itself, and it has no mid-point (one section), as the
//     editor says;
//   - 動画ファイル's トラック and fps調整, where the host has them, are 0;
//   - 再生速度 is exactly 100 and does not move, by its text and the editor;
//   - 再生位置 reads "a,b,再生範囲,0" (spaces around a field aside), and the
//     editor says it moves, without 加速, 減速 or time control;
//   - the video's rate is the scene's, as a fraction (SameRate): under any
//     rule the editor may use to pick a video frame, only equal rates show
//     the frame the list names;
//   - a is not before the video's start, the scene is below 500 fps
//     (SceneRateSupported), and a lies on a frame (StartsOnFrame);
//   - (b - a) * fps is the object's length, within the editor's rounding of
//     both to three decimals (RangeFits).
// Anything else is refused with its reason: the plug-in never guesses where a
// frame went, and never converts between rates.
#pragma once

#include <cstdint>

#include "timeline_rules.h"
#include "windows_path.h"

enum class Skip : unsigned char {
    None,
    BadSceneRate,          // rate or scale not above 0
    BadObjectSpan,         // end before start
    LayerHidden,           // the video's own layer is hidden
    TimeControlEffect,     // the object holds 時間制御(オブジェクト)
    TimeControlAbove,      // a 時間制御(オブジェクト) on a layer above reaches it
    ControlsUnanswered,    // the editor's answer about the layers above made no sense
    OtherTrack,            // トラック other than 0
    FpsAdjusted,           // fps調整 other than 0
    MidPoints,             // more than one section, or 再生位置 with mid-points
    SpeedUnreadable,       // 再生速度 missing, or not numbers
    SpeedMoves,            // 再生速度 more than one value, or moving by the editor
    OtherSpeed,            // 再生速度 other than 100
    PositionUnreadable,    // 再生位置 missing, or not "a,b,movement,flag" with numbers
    StaticPosition,        // 再生位置 one number, or not moving by the editor
    OtherMovement,         // a movement other than 再生範囲
    UnknownSetting,        // a flag other than 0
    TrackUnreadable,       // the editor told nothing of how 再生位置 or 再生速度 moves
    PositionTimeControl,   // 再生位置 under the editor's time control
    PositionAccelerates,   // 再生位置 with 加速 or 減速
    NoVideoInfo,           // the editor gave no rate, scale or frame count above 0
    OtherRate,             // the video's rate is not the scene's
    StartBeforeVideo,      // a below 0
    SceneRateTooHigh,      // 500 fps or more
    StartBetweenFrames,    // a not on a frame
    SpanMismatch,          // (b - a) * fps not the object's length
};


// What the editor says of the video file; known is false when it said nothing.
struct VideoFacts {
    bool known;
    FrameRate rate;
    int frames;
};

// What the editor says of how one track item moves; known is false when it
// said nothing.
struct TrackFacts {
    bool known;
    bool moves;  // a movement: not 移動無し
    bool accelerates;
    bool decelerates;
    bool timeControl;
};

// What the editor says of the object, beyond 再生位置's and 再生速度's texts.
struct ObjectFacts {
    bool timeControlEffect;  // it holds 時間制御(オブジェクト)
    int sections;            // 1 without mid-points
    TrackFacts position;     // 再生位置
    TrackFacts speed;        // 再生速度
    bool timeControlAbove;   // a 時間制御(オブジェクト) above reaches it
    // The texts of トラック and fps調整, null where the host has no such item.
    const char* track;
    const char* fpsAdjust;
    // The editor's answers about the layers above left a control unknown.
    bool controlsUnanswered;
};

// A video object with no mid-point, no time control, 再生位置 moving by 再生範囲
// and 再生速度 fixed: what the editor says of a video dropped as it is.
constexpr ObjectFacts droppedObject{
    false, 1, {true, true, false, false, false}, {true, false, false, false, false}, false, nullptr, nullptr, false};

struct Placement {
    Skip skip;
    // When skip is None: timeline frame = start + n - shift, for the entries
    // n from 0 to frames - 1; no other entry is the video's.
    int64_t shift;
};

Placement PlaceVideo(const char* position, const char* speed, const ObjectFacts& object, FrameRate scene,
                     VideoFacts video, int start, int end);

// A decimal as the host writes it: sign, digits and the count of them after the point, so
// that its value is exactly (negative ? -1 : 1) * mantissa / 10^fractionDigits.
struct Decimal {
    bool negative;
    uint64_t mantissa;
    int fractionDigits;
};

// Reads [begin, end) as such a decimal: an optional sign, digits, and an
// optional point with more digits; at least one digit, at most 18, and
// nothing else. The host writes its numbers this way whatever the locale.
bool ParseDecimal(const char* begin, const char* end, Decimal* value);
double DecimalValue(Decimal value);

// True when a (seconds) lies on a frame of rate: a * fps is within the
// editor's rounding of a to three decimals, 0.0005 * fps, of a whole number,
// which goes to *frame. Exact for every decimal and rate.
bool StartsOnFrame(Decimal a, FrameRate rate, int64_t* frame);

// True when a range of 再生位置 from a to b (seconds) plays length frames at
// rate: |(b - a) * fps - length| <= 0.001 * fps, since each end is written
// rounded to 0.0005 s. Rate above 0; exact for every decimal, rate and length.
bool RangeFits(Decimal a, Decimal b, FrameRate rate, int64_t length);

// A scene rate below 500 fps: there the editor's rounding of 再生位置 to
// three decimals, 0.001 * fps frames over a range, stays under half a frame,
// so only one length fits a range, and each frame's start reads apart.
bool SceneRateSupported(FrameRate rate);

// A 時間制御(オブジェクト) layers above a video reaches it when its
// 対象レイヤー数 is 0 (every layer below), at least that many, or not a whole
// number, as a control whose reach cannot be read may reach it. Null is one
// that cannot be read.
bool ControlReaches(const char* layerRange, int layersAbove);
