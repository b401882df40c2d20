#include "video_object.h"

#include "host_names.h"

namespace {

std::optional<std::string> Item(EDIT_SECTION* edit, OBJECT_HANDLE object, const wchar_t* effect,
                                const wchar_t* item)
{
    // The host's text lasts only until the next such call.
    const char* text = edit->get_object_item_value(object, effect, item);
    if (text == nullptr) {
        return std::nullopt;
    }
    return std::string(text);
}

TrackFacts Track(EDIT_SECTION* edit, OBJECT_HANDLE object, const wchar_t* item)
{
    TRACK_INFO info{};
    if (!edit->get_object_track_info(object, effectVideo, item, &info, static_cast<int>(sizeof info))) {
        return {false, false, false, false, false};
    }
    return {true, info.mode != nullptr, info.accelerate, info.decelerate, info.timecontrol};
}

// Whether a control the editor says is switched off: only what it says
// passes one over.
bool SwitchedOff(EDIT_SECTION* edit, OBJECT_HANDLE object)
{
    if (edit->find_effect == nullptr || edit->get_effect_enable == nullptr) {
        return false;
    }
    EFFECT_HANDLE effect = edit->find_effect(object, effectTimeControl);
    return effect != nullptr && !edit->get_effect_enable(effect);
}

bool Reaches(EDIT_SECTION* edit, OBJECT_HANDLE object, int layersAbove)
{
    if (edit->count_object_effect(object, effectTimeControl) <= 0 || SwitchedOff(edit, object)) {
        return false;
    }
    const char* range = edit->get_object_item_value(object, effectTimeControl, itemLayerRange);
    return ControlReaches(range, layersAbove);
}

}  // namespace

ControlsAbove FindControlAbove(EDIT_SECTION* edit, const OBJECT_LAYER_FRAME& span)
{
    ControlsAbove found{};
    for (int layer = 0; layer < span.layer; ++layer) {
        // The editor says a hidden layer's objects take no part, a control's
        // retiming included.
        if (edit->get_layer_enable != nullptr && !edit->get_layer_enable(layer)) {
            continue;
        }
        int frame = span.start;
        while (OBJECT_HANDLE object = edit->find_object(layer, frame)) {
            OBJECT_LAYER_FRAME at = edit->get_object_layer_frame(object);
            if (at.end < frame) {
                found.unanswered = true;
                break;
            }
            // One starting after the span's end is past it.
            if (at.start > span.end) {
                break;
            }
            if (Reaches(edit, object, span.layer - layer)) {
                found.reaching = ControlAbove{layer, at.start};
                return found;
            }
            if (at.end >= span.end) {
                break;
            }
            frame = at.end + 1;
        }
    }
    return found;
}

VideoObject ReadVideoObject(EDIT_SECTION* edit, OBJECT_HANDLE object)
{
    VideoObject video{};
    video.span = edit->get_object_layer_frame(object);
    video.layerHidden = edit->get_layer_enable != nullptr && !edit->get_layer_enable(video.span.layer);
    video.file = Item(edit, object, effectVideo, itemFile);
    video.position = Item(edit, object, effectVideo, itemPosition);
    video.speed = Item(edit, object, effectVideo, itemSpeed);
    video.track = Item(edit, object, effectVideo, itemTrack);
    video.fpsAdjust = Item(edit, object, effectVideo, itemFpsAdjust);
    // A host that let the video hold the control itself is asked too.
    video.timeControlEffect = edit->count_object_effect(object, effectTimeControl) > 0;
    video.sections = edit->get_object_section_num(object);
    video.positionTrack = Track(edit, object, itemPosition);
    video.speedTrack = Track(edit, object, itemSpeed);
    video.controls = FindControlAbove(edit, video.span);
    return video;
}

Placement PlaceObject(const VideoObject& video, FrameRate scene, VideoFacts facts)
{
    if (video.layerHidden) {
        return {Skip::LayerHidden, 0};
    }
    auto text = [](const std::optional<std::string>& item) { return item ? item->c_str() : nullptr; };
    ObjectFacts object{video.timeControlEffect,
                       video.sections,
                       video.positionTrack,
                       video.speedTrack,
                       video.controls.reaching.has_value(),
                       text(video.track),
                       text(video.fpsAdjust),
                       video.controls.unanswered};
    return PlaceVideo(text(video.position), text(video.speed), object, scene, facts, video.span.start,
                      video.span.end);
}
