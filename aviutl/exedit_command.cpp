#include "exedit_command.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <utility>

#include "exedit_abi.h"
#include "auf_texts.h"
#include "listed_frames.h"
#include "mark_list.h"
#include "mark_notes.h"
#include "mark_run.h"
#include "marking.h"
#include "rate_text.h"
#include "timeline_rules.h"
#include "video_list.h"

namespace {

// Objects told of in the box at most; a box taller than the screen hides its button.
constexpr size_t objectsShown = 10;

struct Outcome {
    const ExEditObject* object;
    ClipPlacement placement;
    ShownFrames shown{0, -1, 0};  // once placed: the clip frames it shows inside the edit
    size_t clip = 0;              // once placed: which of the run's clips it plays,
    size_t inClip = 0;            // and which of the clip's objects it is
    ListOpen open = ListOpen::Opened;
    bool readFailed = false;
    MarkCounts counts;
};

// A clip the placed objects play. Its list is read once, at the first of
// them in timeline order, and let go after the last, so that the lists of
// clips apart on the timeline are not held at once.
struct Clip {
    const std::string* path;
    std::vector<ShownFrames> shown;  // each object's that plays it, in timeline order
    size_t unmarked = 0;             // objects yet to mark
    bool opened = false;
    ListOpen open = ListOpen::Opened;
    VideoList list;
    uint32_t noted = 0;  // its list among the notes'
};

struct Report {
    AufText refusal = AufText::Count;  // Count: none
    std::string information;
    std::vector<ExEditObject> objects;
    ExEditPaths paths;  // the objects' clips
    std::vector<Outcome> outcomes;
    FrameRate rate{0, 0};  // the edit's
    std::vector<Clip> clips;
    MarkRun run;
};

// The clips the placed objects play, each object told its own, in timeline
// order.
void GatherClips(const std::vector<Outcome*>& placed, std::vector<Clip>* clips)
{
    // A path is the snapshot's one copy of it: the same address, the same clip.
    std::map<const std::string*, size_t> clipOf;
    // Objects of one clip mostly come together: the last one's, at once.
    const std::string* lastPath = nullptr;
    size_t lastClip = 0;
    for (Outcome* outcome : placed) {
        const std::string* path = outcome->object->clip.path;
        if (path != lastPath) {
            auto [found, added] = clipOf.try_emplace(path, clips->size());
            if (added) {
                clips->push_back({path, {}, 0, false, ListOpen::Opened, {}});
            }
            lastPath = path;
            lastClip = found->second;
        }
        Clip& clip = (*clips)[lastClip];
        outcome->clip = lastClip;
        outcome->inClip = clip.shown.size();
        clip.shown.push_back(outcome->shown);
        ++clip.unmarked;
    }
}

// Marks the listed frames each placed object shows, in timeline order, and
// notes each mark set.
void MarkObjects(EXFUNC* exfunc, void* editp, Report* report)
{
    const EditMarker marker(exfunc, editp);
    MarkNotes& notes = EditNotes();
    const VideoList* reading = nullptr;  // the list of the object being marked
    auto note = [&](int64_t first, uint64_t marked, uint64_t word) { notes.AddWord(first, marked, *reading, word); };
    for (Outcome& outcome : report->outcomes) {
        if (outcome.placement.skip != ClipSkip::None) {
            continue;
        }
        Clip& clip = report->clips[outcome.clip];
        if (!clip.opened) {
            clip.opened = true;
            std::string path = ListPathOf(*clip.path);
            ListFile file;
            clip.open = ListFileOpenAnsi(path.c_str(), &file);
            if (clip.open == ListOpen::Opened) {
                ReadVideoList(std::move(file), clip.shown, &clip.list);
                clip.noted = notes.AddList(path, clip.list.encoding);
            }
        }
        outcome.open = clip.open;
        if (clip.open == ListOpen::Opened) {
            outcome.readFailed = clip.list.listed.readFailed;
            // Each object's marks a segment of their own, the edit's frames
            // it shows, each a constant from its line's number.
            const ShownFrames& shown = outcome.shown;
            notes.Begin(static_cast<int32_t>(shown.low + shown.offset), static_cast<int32_t>(shown.high + shown.offset),
                        -shown.offset, clip.noted);
            reading = &clip.list;
            report->run.MarkListed(clip.list.listed, outcome.inClip, marker, &outcome.counts, note);
        }
        if (--clip.unmarked == 0) {
            clip.list = VideoList{};
        }
    }
}

void Run(FILTER* fp, void* editp, Report* report)
{
    EXFUNC* exfunc = fp->exfunc;
    uint32_t base = 0;
    switch (FindExEdit(exfunc, &base, &report->information)) {
    case ExEditFound::Found:
        break;
    case ExEditFound::Missing:
        report->refusal = AufText::ExEditMissing;
        return;
    case ExEditFound::OtherVersion:
        report->refusal = AufText::ExEditOtherVersion;
        return;
    }
    FILE_INFO info{};
    if (!exfunc->get_file_info(editp, &info) || info.video_rate <= 0 || info.video_scale <= 0 ||
        exfunc->get_frame_n == nullptr) {
        report->refusal = AufText::NoEdit;
        return;
    }
    const FrameRate rate{info.video_rate, info.video_scale};
    report->rate = rate;
    const int frames = exfunc->get_frame_n(editp);

    switch (ReadExEditTimeline(base, &report->objects, &report->paths)) {
    case ExEditRead::Read:
        break;
    case ExEditRead::OtherScene:
        report->refusal = AufText::OtherScene;
        return;
    case ExEditRead::Unexpected:
        report->refusal = AufText::Unexpected;
        return;
    }
    const std::vector<const ExEditObject*> controls = TimeControlsOf(report->objects);
    report->outcomes.reserve(report->objects.size());
    for (const ExEditObject& object : report->objects) {
        if (object.kind == ObjectKind::Video) {
            report->outcomes.push_back(
                {&object, PlaceClip(object, controls, rate), {0, -1, 0}, 0, 0, ListOpen::Opened, false, {}});
        }
    }
    if (report->outcomes.empty()) {
        report->refusal = AufText::NoVideo;
        return;
    }

    std::vector<Outcome*> placed;
    std::vector<ShownFrames> shown;
    for (Outcome& outcome : report->outcomes) {
        if (outcome.placement.skip == ClipSkip::None) {
            const ExEditObject& object = *outcome.object;
            outcome.shown = ShownWithin(ShownByObject(object.first, object.last, outcome.placement.shift,
                                                      object.clip.frames),
                                        0, int64_t{frames} - 1);
            placed.push_back(&outcome);
            shown.push_back(outcome.shown);
        }
    }
    report->run.Cover(shown);
    GatherClips(placed, &report->clips);
    MarkObjects(exfunc, editp, report);
}

std::string Number(int64_t value)
{
    char text[24];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

AufText SkipText(ClipSkip skip)
{
    switch (skip) {
    case ClipSkip::RecordUnexpected:
        return AufText::SkipRecordUnexpected;
    case ClipSkip::MidPoints:
        return AufText::SkipMidPoints;
    case ClipSkip::FilterOff:
        return AufText::SkipFilterOff;
    case ClipSkip::LayerHidden:
        return AufText::SkipLayerHidden;
    case ClipSkip::TimeControlFilter:
        return AufText::SkipTimeControlFilter;
    case ClipSkip::TracksUnreadable:
        return AufText::SkipTracksUnreadable;
    case ClipSkip::PositionMoves:
        return AufText::SkipPositionMoves;
    case ClipSkip::SpeedMoves:
        return AufText::SkipSpeedMoves;
    case ClipSkip::OtherSpeed:
        return AufText::SkipOtherSpeed;
    case ClipSkip::PathUnreadable:
        return AufText::SkipPathUnreadable;
    case ClipSkip::NotFullPath:
        return AufText::SkipNotFullPath;
    case ClipSkip::NoClipInfo:
        return AufText::SkipNoClipInfo;
    case ClipSkip::OtherRate:
        return AufText::SkipOtherRate;
    case ClipSkip::PositionBeforeClip:
        return AufText::SkipPositionBeforeClip;
    case ClipSkip::RunsPastEnd:
        return AufText::SkipRunsPastEnd;
    case ClipSkip::TimeControlAbove:
        return AufText::SkipTimeControlAbove;
    case ClipSkip::TimeControlUnexpected:
        return AufText::SkipTimeControlUnexpected;
    case ClipSkip::None:
        break;
    }
    return AufText::Count;
}

// Decides both whether a box appears despite new marks and which icon it has. A list that is
// merely missing counts as well.
bool Troubled(const Outcome& outcome)
{
    return outcome.placement.skip != ClipSkip::None || outcome.open != ListOpen::Opened || outcome.readFailed;
}

// Where the user finds an object, 1-based as ExEdit shows it; "?" for a
// layer or frame that is not one.
std::string LayerText(const ExEditObject& object)
{
    return object.layer >= 0 && object.layer < exedit::layerCount ? Number(int64_t{object.layer} + 1) : "?";
}

std::string FrameText(const ExEditObject& object)
{
    return object.start >= 0 ? Number(int64_t{object.start} + 1) : "?";
}

// What became of one object, under where it is.
std::string OutcomeText(const Outcome& outcome, FrameRate edit)
{
    const ExEditObject& object = *outcome.object;
    const std::string& path = object.clip.path != nullptr ? *object.clip.path : std::string();
    bool listProblem = outcome.placement.skip == ClipSkip::None && (outcome.open != ListOpen::Opened || outcome.readFailed);
    std::string where = Fill(TextOf(AufText::Object), {{"layer", LayerText(object)},
                                                          {"frame", FrameText(object)},
                                                          {"path", path.empty() ? "?" : listProblem ? ListPathOf(path) : path}});
    std::string what;
    if (outcome.placement.skip != ClipSkip::None) {
        const ExEditObject* control = outcome.placement.control;
        what = Fill(TextOf(SkipText(outcome.placement.skip)),
                    {{"layer", LayerText(object)},
                     {"clip_rate", RateText({object.clip.rate, object.clip.scale})},
                     {"clip_fraction", FractionText({object.clip.rate, object.clip.scale})},
                     {"edit_rate", RateText(edit)},
                     {"control_layer", control != nullptr ? LayerText(*control) : "?"},
                     {"control_frame", control != nullptr ? FrameText(*control) : "?"}});
    } else if (outcome.open == ListOpen::Missing) {
        what = TextOf(AufText::ListMissing);
    } else if (outcome.open == ListOpen::Busy) {
        what = TextOf(AufText::ListBusy);
    } else if (outcome.open == ListOpen::Failed) {
        what = TextOf(AufText::ListCannotOpen);
    } else {
        const MarkCounts& counts = outcome.counts;
        what = Fill(TextOf(AufText::ObjectMarked),
                    {{"marked", Number(counts.now)}, {"already", Number(counts.before)}});
        if (counts.earlier > 0) {
            what.append("\n").append(Fill(TextOf(AufText::CountedEarlier), {{"count", Number(counts.earlier)}}));
        }
        if (outcome.readFailed) {
            what.append("\n").append(TextOf(AufText::ListReadFailed));
        }
    }
    return where.append("\n").append(what);
}

std::string BoxText(const Report& report)
{
    if (report.refusal != AufText::Count) {
        return Fill(TextOf(report.refusal), {{"information", report.information}});
    }
    int64_t marked = report.run.total.now;
    bool noneRead = std::all_of(report.outcomes.begin(), report.outcomes.end(), Troubled);
    std::string text = marked > 0 ? Fill(TextOf(AufText::MarkedCount), {{"count", Number(marked)}})
                       : noneRead ? std::string(TextOf(AufText::NothingMarked))
                                  : std::string(TextOf(AufText::NoNewMarks));
    // AviUtl shows marks nowhere on its timeline: say how to reach them.
    if (report.run.total.now + report.run.total.before > 0) {
        text.append("\n").append(TextOf(AufText::InMarkList));
    }
    // Problems first, so that none hides behind the count of the rest.
    std::vector<const Outcome*> order;
    for (const Outcome& outcome : report.outcomes) {
        order.push_back(&outcome);
    }
    std::stable_partition(order.begin(), order.end(), [](const Outcome* outcome) { return Troubled(*outcome); });
    size_t shown = 0;
    for (const Outcome* outcome : order) {
        if (shown == objectsShown) {
            text.append("\n\n").append(
                Fill(TextOf(AufText::MoreObjects), {{"count", Number(static_cast<int64_t>(order.size() - shown))}}));
            break;
        }
        text.append("\n\n").append(OutcomeText(*outcome, report.rate));
        ++shown;
    }
    return text;
}

}  // namespace

void AddExEditMenu(HWND hwnd, FILTER* fp)
{
    if (fp->exfunc->add_menu_item == nullptr) {
        return;
    }
    fp->exfunc->add_menu_item(fp, TextOf(AufText::MenuName), hwnd, exeditMenuId, 0, 0);
}

void MarkExEditTimeline(HWND hwnd, FILTER* fp, void* editp) noexcept
{
    Report report;
    const char* box = nullptr;
    std::string text;
    bool warning = true;
    bool ran = false;
    try {
        Run(fp, editp, &report);
        ran = true;
        text = BoxText(report);
        box = text.c_str();
        warning = report.refusal != AufText::Count ||
                  std::any_of(report.outcomes.begin(), report.outcomes.end(), Troubled);
    } catch (...) {
        // Only the standard library throws here, for want of memory. Once the
        // run is over, only its report is lost.
        box = !ran                        ? TextOf(AufText::OutOfMemory)
              : report.run.total.now > 0 ? TextOf(AufText::ResultLostMarked)
                                         : TextOf(AufText::ResultLostNothing);
    }
    // The run's notes, however it ended, then the list, so that the box
    // stands over it.
    EditNotes().Settle();
    MarkListAfterRun(fp, editp, report.run.total.now + report.run.total.before > 0);
    ::MessageBoxA(hwnd, box, TextOf(AufText::BoxTitle), MB_OK | (warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}
