/*
 * Collects the editor's answers about video objects and hands them to PlaceVideo as plain facts.
 * FindSceneControls runs first, over the whole scene, and its result goes into ReadVideoObject for
 * each video, which picks out the control that matters through FindControlAbove. PlaceObject works
 * from the stored VideoObject alone and asks the editor nothing.
 */
#include "video_object.h"

#include <climits>

#include "host_names.h"

namespace {

// The item's text into *into, whose room is used again; none where the host
// gives none.
void Item(EDIT_SECTION* edit, OBJECT_HANDLE object, const wchar_t* effect, const wchar_t* item,
          std::optional<std::string>* into)
{
    // The host's text lasts only until the next such call.
    const char* text = edit->get_object_item_value(object, effect, item);
    // No answer is kept apart from an empty text: the optional is emptied, which also gives up the
    // string's room.
    if (text == nullptr) {
        into->reset();
    } else if (*into) {
        into->value().assign(text);
    } else {
        into->emplace(text);
    }
}

TrackFacts Track(EDIT_SECTION* edit, OBJECT_HANDLE object, const wchar_t* item)
{
    TRACK_INFO info{};
    if (!edit->get_object_track_info(object, effectVideo, item, &info, static_cast<int>(sizeof info))) {
        // The first flag says whether the editor answered at all; after a failure the other four
        // carry no information.
        return {false, false, false, false, false};
    }
    return {true, info.mode != nullptr, info.accelerate, info.decelerate, info.timecontrol};
}

// Whether a control the editor says is switched off: only what it says
// passes one over.
bool SwitchedOff(EDIT_SECTION* edit, OBJECT_HANDLE object)
{
    // Without both functions a control counts as switched on, so it can still keep a video from
    // being placed.
    if (edit->find_effect == nullptr || edit->get_effect_enable == nullptr) {
        return false;
    }
    EFFECT_HANDLE effect = edit->find_effect(object, effectTimeControl);
    return effect != nullptr && !edit->get_effect_enable(effect);
}

}  // namespace

SceneControls FindSceneControls(EDIT_SECTION* edit, const std::vector<SceneControls::Walk>& walks)
{
    SceneControls found;
    for (size_t n = 0; n < walks.size(); ++n) {
        // The place in walks is the layer number. Going through it in order sorts the controls by
        // layer, which FindControlAbove relies on.
        const auto layer = static_cast<int>(n);
        const SceneControls::Walk& walk = walks[n];
        if (walk.last < walk.first) {
            continue;
        }
        // The editor says a hidden layer's objects take no part, a control's
        // retiming included.
        if (edit->get_layer_enable != nullptr && !edit->get_layer_enable(layer)) {
            continue;
        }
        // For a walk of [0, 100] over objects at 10-39 and 60-120, the editor is asked from frame
        // 0, then from 40, and the second object ends the walk.
        int frame = walk.first;
        while (OBJECT_HANDLE object = edit->find_object(layer, frame)) {
            OBJECT_LAYER_FRAME at = edit->get_object_layer_frame(object);
            if (at.end < frame) {
                // Going on from such an object would not move frame forward and could loop
                // forever. INT_MAX marks the layers whose walks met no such answer.
                found.unknownFrom.resize(walks.size(), INT_MAX);
                found.unknownFrom[n] = frame;
                break;
            }
            // One starting after the walk's end is past it.
            if (at.start > walk.last) {
                break;
            }
            if (edit->count_object_effect(object, effectTimeControl) > 0 && !SwitchedOff(edit, object)) {
                const char* range = edit->get_object_item_value(object, effectTimeControl, itemLayerRange);
                // A control whose range the editor does not give is still recorded, and
                // ControlReaches then gets null for it.
                found.controls.push_back(
                    {layer, at.start, at.end, range != nullptr ? std::optional<std::string>(range) : std::nullopt});
            }
            // Leaving here also keeps at.end + 1 below from overflowing, since at.end is then less
            // than walk.last.
            if (at.end >= walk.last) {
                break;
            }
            frame = at.end + 1;
        }
    }
    return found;
}

ControlsAbove FindControlAbove(const SceneControls& scene, const OBJECT_LAYER_FRAME& span)
{
    ControlsAbove found{};
    for (const SceneControls::Control& control : scene.controls) {
        // Layers are numbered from the top and the controls are sorted by layer, so none after
        // this one can be above the span.
        if (control.layer >= span.layer) {
            break;
        }
        // Both ends are inclusive: a control at 10-20 meets a span at 20-40 in frame 20. The reach
        // is tested against the distance in layers, 3 for a control on layer 2 and a video on
        // layer 5.
        if (control.end >= span.start && control.start <= span.end &&
            ControlReaches(control.range ? control.range->c_str() : nullptr, span.layer - control.layer)) {
            found.reaching = ControlAbove{control.layer, control.start};
            break;
        }
    }
    // A layer not known from some frame within the span's or before them
    // may hold a control there.
    for (size_t layer = 0; layer < scene.unknownFrom.size() && static_cast<int>(layer) < span.layer; ++layer) {
        // With a layer unknown from frame 50, a span of 0-49 stays clear, while 40-50 and 200-300
        // are both unanswered.
        found.unanswered = found.unanswered || scene.unknownFrom[layer] <= span.end;
    }
    return found;
}

void ReadVideoObject(EDIT_SECTION* edit, OBJECT_HANDLE object, const SceneControls& controls, VideoObject* video)
{
    // Read first, because the layer check below and FindControlAbove at the end both use it. Every
    // field is written on each call, so nothing of an earlier video stays in a reused *video.
    video->span = edit->get_object_layer_frame(object);
    video->layerHidden = edit->get_layer_enable != nullptr && !edit->get_layer_enable(video->span.layer);
    Item(edit, object, effectVideo, itemFile, &video->file);
    Item(edit, object, effectVideo, itemPosition, &video->position);
    Item(edit, object, effectVideo, itemSpeed, &video->speed);
    Item(edit, object, effectVideo, itemTrack, &video->track);
    Item(edit, object, effectVideo, itemFpsAdjust, &video->fpsAdjust);
    // A host that let the video hold the control itself is asked too.
    video->timeControlEffect = edit->count_object_effect(object, effectTimeControl) > 0;
    video->sections = edit->get_object_section_num(object);
    video->positionTrack = Track(edit, object, itemPosition);
    video->speedTrack = Track(edit, object, itemSpeed);
    video->controls = FindControlAbove(controls, video->span);
}

Placement PlaceObject(const VideoObject& video, FrameRate scene, VideoFacts facts)
{
    if (video.layerHidden) {
        return {Skip::LayerHidden, 0};
    }
    // Takes the optional by reference, so the pointer leads into video's own string and lasts
    // through the PlaceVideo call; a missing item becomes null.
    auto text = [](const std::optional<std::string>& item) { return item ? item->c_str() : nullptr; };
    // Filled by position: track and fpsAdjust have the same type, so swapping them would still
    // compile.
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
