// Where a 拡張編集 video object shows its clip's frames on AviUtl's edit,
// from the timeline's snapshot (exedit_timeline.h) and the edit's rate.
//
// The object shows clip frame 再生位置 - 1 on its first frame and one clip
// frame more on each frame after, so clip frame f lands on edit frame
// first + f - (再生位置 - 1). That holds only while all of these do, and a
// placement is made only then:
//   - its record's layer and frames are as 0.92 keeps them;
//   - the object has no mid-point, its 動画ファイル filter is on, its layer
//     is shown, and it holds no 時間制御 filter of its own;
//   - 再生位置 and 再生速度 are 移動無し, 再生速度 exactly 100.0 %;
//   - the clip's path was read, is a full path, and its rate and frame
//     count are known and the rate is the edit's as a fraction;
//   - 再生位置 is at least 1 and the object ends by the clip's last frame, so
//     that ループ再生 never wraps inside it;
//   - no 時間制御 on a layer above, over any of its frames and switched on,
//     reaches it: one whose range is 0, at least the layers between them, or
//     could not be read; nor any 時間制御 whose own layer or frames are not
//     as 0.92 keeps them, which may be anywhere over the frames it gives.
// Anything else is refused with its reason: the plug-in never guesses where
// a frame went, and never converts between rates.
#pragma once

#include <cstdint>
#include <vector>

#include "exedit_timeline.h"
#include "timeline_rules.h"

enum class ClipSkip : unsigned char {
    None,
    RecordUnexpected,   // its layer or frames not as 0.92 keeps them
    MidPoints,
    FilterOff,          // 動画ファイル switched off
    LayerHidden,
    TimeControlFilter,  // a 時間制御 among the object's own filters
    TracksUnreadable,   // its tracks and checks are not where 0.92 puts them
    PositionMoves,      // 再生位置 not 移動無し
    SpeedMoves,         // 再生速度 not 移動無し
    OtherSpeed,         // 再生速度 other than 100.0 %
    PathUnreadable,     // the clip's path not read, or empty
    NotFullPath,
    NoClipInfo,         // the clip's rate, scale or frame count not above 0
    OtherRate,          // the clip's rate is not the edit's
    PositionBeforeClip,  // 再生位置 below 1
    RunsPastEnd,        // the object plays past the clip's last frame
    TimeControlAbove,   // a 時間制御 on a layer above reaches it
    TimeControlUnexpected,  // a 時間制御 whose record is not as 0.92 keeps it may reach it
};

struct ClipPlacement {
    ClipSkip skip;
    // When skip is None: clip frame f lands on first + f - shift, for f from
    // 0 to the clip's frames - 1 (LandingRange).
    int64_t shift;
    // When skip is TimeControlAbove or TimeControlUnexpected: the control
    // that reaches it.
    const ExEditObject* control;
};

// The snapshot's time controls, in its order, collected once for every
// video to be checked against. Allocates.
std::vector<const ExEditObject*> TimeControlsOf(const std::vector<ExEditObject>& objects);

// controls: the snapshot's (TimeControlsOf).
ClipPlacement PlaceClip(const ExEditObject& video, const std::vector<const ExEditObject*>& controls, FrameRate edit);

// The topmost control, then the earliest, that reaches the video; null for
// none. The video's record is as 0.92 keeps it.
const ExEditObject* FindTimeControlAbove(const ExEditObject& video, const std::vector<const ExEditObject*>& controls);
