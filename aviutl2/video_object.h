// What the editor says of one video object, gathered for placement.h to
// judge: its items' texts, how its tracks move, its sections, and whether a
// 時間制御(オブジェクト) on a layer above reaches it.
#pragma once

#include <optional>
#include <string>

#include "aviutl2_abi.h"
#include "placement.h"

// A time-control object that reaches a video, where the user finds it.
struct ControlAbove {
    int layer;  // 0-based, as the editor gives them
    int start;
};

// What the look at the layers above a video found.
struct ControlsAbove {
    // The editor answered as it should not, so that a control may have
    // been missed: the video cannot be placed.
    bool unanswered = false;
    std::optional<ControlAbove> reaching;
};

struct VideoObject {
    OBJECT_LAYER_FRAME span;
    // The editor says its layer is hidden: what the object shows is not
    // seen, and ExEdit's command skips such a video too.
    bool layerHidden;
    // 動画ファイル's items, copied at once; none where the host gives none.
    std::optional<std::string> file;
    std::optional<std::string> position;
    std::optional<std::string> speed;
    std::optional<std::string> track;
    std::optional<std::string> fpsAdjust;
    bool timeControlEffect;
    int sections;
    TrackFacts positionTrack;
    TrackFacts speedTrack;
    ControlsAbove controls;
};

// Asks the editor about the object. Allocates, and so may throw.
VideoObject ReadVideoObject(EDIT_SECTION* edit, OBJECT_HANDLE object);

// The first 時間制御(オブジェクト) above the span, layer by layer from the top,
// whose frames meet the span's and whose reach takes in its layer; one the
// editor says is switched off, or on a hidden layer, plays no part. The
// editor is asked about the objects above the span within its frames alone.
// An object find_object gives that ends before the frame asked for breaks
// the editor's rule, and leaves the layer unanswered rather than clear.
ControlsAbove FindControlAbove(EDIT_SECTION* edit, const OBJECT_LAYER_FRAME& span);

// Where the video's frames land, by what the editor said; a video on a
// hidden layer is skipped before anything else of it is judged.
Placement PlaceObject(const VideoObject& video, FrameRate scene, VideoFacts facts);
