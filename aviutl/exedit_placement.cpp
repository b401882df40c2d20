/*
 * Decides whether a video object's frames map one to one onto its clip's, and if so which clip
 * frame its first frame shows. TimeControlsOf gathers the control objects once per snapshot, and
 * PlaceClip then tests each video against them through FindTimeControlAbove. The first test that
 * fails gives the reason for the skip. Nothing is stored between calls.
 */
#include "exedit_placement.h"

#include "exedit_abi.h"
#include "windows_path.h"

// Keeps the order of objects, which FindTimeControlAbove relies on. The pointers last only while
// that vector is neither resized nor destroyed.
std::vector<const ExEditObject*> TimeControlsOf(const std::vector<ExEditObject>& objects)
{
    std::vector<const ExEditObject*> controls;
    for (const ExEditObject& object : objects) {
        if (object.kind == ObjectKind::TimeControl) {
            controls.push_back(&object);
        }
    }
    return controls;
}

const ExEditObject* FindTimeControlAbove(const ExEditObject& video, const std::vector<const ExEditObject*>& controls)
{
    // The snapshot holds the records not as known first, then the rest in
    // layer, then frame order. A control whose record is not as known may
    // reach any layer.
    for (const ExEditObject* each : controls) {
        const ExEditObject& control = *each;
        // Layers only grow from here on, so no later control can lie above the video.
        if (control.recordAsKnown && control.layer >= video.layer) {
            break;
        }
        if (!control.recordAsKnown) {
            bool framesKnown = control.first >= 0 && control.last >= control.first;
            // Both ends are included: a control on 10 to 20 meets a video on 20 to 30, at frame
            // 20.
            if (!framesKnown || (control.last >= video.first && control.first <= video.last)) {
                return &control;
            }
            continue;
        }
        // One on a hidden layer counts: whether ExEdit still applies it is
        // not known, and a control missed would put marks where frames are not.
        if (!control.filterOn || control.last < video.first || control.first > video.last) {
            continue;
        }
        // A range that could not be read, or below 0, may reach it.
        if (!control.rangeRead || control.range < 0 ||
            RangeReaches(static_cast<uint64_t>(control.range), video.layer - control.layer)) {
            return &control;
        }
    }
    return nullptr;
}

ClipPlacement PlaceClip(const ExEditObject& video, const std::vector<const ExEditObject*>& controls, FrameRate edit)
{
    auto skip = [](ClipSkip reason) { return ClipPlacement{reason, 0, nullptr}; };
    if (!video.recordAsKnown) {
        return skip(ClipSkip::RecordUnexpected);
    }
    if (video.midPoints) {
        return skip(ClipSkip::MidPoints);
    }
    if (!video.filterOn) {
        return skip(ClipSkip::FilterOff);
    }
    if (video.layerHidden) {
        return skip(ClipSkip::LayerHidden);
    }
    if (video.holdsTimeControl) {
        return skip(ClipSkip::TimeControlFilter);
    }
    if (!video.tracksRead) {
        return skip(ClipSkip::TracksUnreadable);
    }
    if (video.positionMode != EXEDIT_TRACK_MODE_NONE) {
        return skip(ClipSkip::PositionMoves);
    }
    if (video.speedMode != EXEDIT_TRACK_MODE_NONE) {
        return skip(ClipSkip::SpeedMoves);
    }
    // Only at normal speed does each timeline frame advance the clip by one, so that a single
    // shift holds for the whole object.
    if (video.speed != exedit::normalSpeed) {
        return skip(ClipSkip::OtherSpeed);
    }
    const ExEditClip& clip = video.clip;
    if (!clip.read || clip.path == nullptr || clip.path->empty()) {
        return skip(ClipSkip::PathUnreadable);
    }
    if (!IsFullListPath(clip.path->c_str())) {
        return skip(ClipSkip::NotFullPath);
    }
    if (clip.frames <= 0 || clip.rate <= 0 || clip.scale <= 0) {
        return skip(ClipSkip::NoClipInfo);
    }
    if (edit.rate <= 0 || edit.scale <= 0 || !SameRate({clip.rate, clip.scale}, edit)) {
        return skip(ClipSkip::OtherRate);
    }
    if (video.position < 1) {
        return skip(ClipSkip::PositionBeforeClip);
    }
    // The track counts from 1: position 11 gives shift 10.
    int64_t shift = int64_t{video.position} - 1;
    // With shift 10, an object of 90 frames ends on clip frame 99, the last of a clip of 100; one
    // of 91 is skipped. Widened to 64 bits before the arithmetic, so that it can't overflow.
    if (shift + (int64_t{video.last} - video.first) >= clip.frames) {
        return skip(ClipSkip::RunsPastEnd);
    }
    // Last, so that a control is named only for an object with no problem of its own.
    if (const ExEditObject* control = FindTimeControlAbove(video, controls)) {
        return {control->recordAsKnown ? ClipSkip::TimeControlAbove : ClipSkip::TimeControlUnexpected, 0, control};
    }
    return {ClipSkip::None, shift, nullptr};
}
