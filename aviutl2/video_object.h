// What the editor says of one video object, gathered for placement.h to
// judge: its items' texts, how its tracks move, its sections, and whether a
// 時間制御(オブジェクト) on a layer above reaches it.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// The scene's 時間制御(オブジェクト) objects above the videos of a run, each
// asked about once: the SDK has no way to ask for the objects that hold an
// effect, nor for those above an object, so each layer is walked once,
// over the frames of the videos below it, in place of once for each video.
struct SceneControls {
    // The frames of a layer to walk, [first, last]; none where last < first.
    struct Walk {
        int first;
        int last;
    };
    struct Control {
        int layer;
        int start;
        int end;
        std::optional<std::string> range;  // 対象レイヤー数, as the editor gives it
    };
    std::vector<Control> controls;  // switched on, by layer, then frame
    // Where a layer's walk met an object that ends before the frame asked
    // for, which breaks the editor's rule: from that frame on, the layer is
    // not known. By layer, none where the walk ended as it should.
    std::vector<int> unknownFrom;
};

// Walks each shown layer over its frames, from the top. Allocates, and so
// may throw.
SceneControls FindSceneControls(EDIT_SECTION* edit, const std::vector<SceneControls::Walk>& walks);

// Asks the editor about the object, the time controls above it among the
// scene's, into *video, whose texts' room is used again. Allocates, and so
// may throw.
void ReadVideoObject(EDIT_SECTION* edit, OBJECT_HANDLE object, const SceneControls& controls, VideoObject* video);

// The first 時間制御(オブジェクト) above the span, layer by layer from the top,
// whose frames meet the span's and whose reach takes in its layer; and
// whether a layer above is not known from within the span's frames or
// before them, which leaves the span unanswered rather than clear.
ControlsAbove FindControlAbove(const SceneControls& controls, const OBJECT_LAYER_FRAME& span);

// Where the video's frames land, by what the editor said; a video on a
// hidden layer is skipped before anything else of it is judged.
Placement PlaceObject(const VideoObject& video, FrameRate scene, VideoFacts facts);
