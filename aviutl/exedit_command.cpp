#include "exedit_command.h"

#include <algorithm>
#include <charconv>

#include "exedit_abi.h"
#include "exedit_texts.h"
#include "listed_frames.h"
#include "timeline_rules.h"

namespace {

// Objects told of in the box at most; a box taller than the screen hides its button.
constexpr size_t objectsShown = 10;

struct Outcome {
    const ExEditObject* object;
    ClipPlacement placement;
    ShownFrames shown{0, -1, 0};  // once placed: the clip frames it shows inside the edit
    ListOpen open = ListOpen::Opened;
    bool readFailed = false;
    int marked = 0;
    int already = 0;
};

struct Report {
    ExText refusal = ExText::Count;  // Count: none
    std::string information;
    std::vector<ExEditObject> objects;
    std::vector<Outcome> outcomes;
    FrameRate rate{0, 0};  // the edit's
};

// The marks the command has set so far, over every object.
int Marked(const Report& report)
{
    int marked = 0;
    for (const Outcome& outcome : report.outcomes) {
        marked += outcome.marked;
    }
    return marked;
}

struct Edit {
    EXFUNC* exfunc;
    void* editp;
    int frames;
    // The frames this run has marked: a frame marked for an earlier object
    // is counted once, for that one, and never as marked before.
    TimelineFrames markedNow;
};

// Marks the listed frames one object shows: frame = video frame + offset.
// The editor's two operations and the counts are taken once, so that the
// loop keeps them in registers.
void MarkShown(Edit& edit, const ListedFrames& listed, const ShownFrames& shown, Outcome* outcome)
{
    auto* getStatus = edit.exfunc->get_frame_status;
    auto* setStatus = edit.exfunc->set_frame_status;
    void* editp = edit.editp;
    TimelineFrames& markedNow = edit.markedNow;
    int marked = 0;
    int already = 0;
    listed.ForEachListed(shown, [&](int64_t videoFrame, int64_t) {
        int64_t frame = videoFrame + shown.offset;
        if (frame < 0 || frame >= edit.frames) {
            return;
        }
        if (markedNow.Has(frame)) {
            return;
        }
        int n = static_cast<int>(frame);
        FRAME_STATUS status{};
        if (!getStatus(editp, n, &status)) {
            return;
        }
        if ((status.edit_flag & EDIT_FRAME_EDIT_FLAG_MARKFRAME) != 0) {
            ++already;
            return;
        }
        status.edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
        setStatus(editp, n, &status);
        markedNow.Set(frame);
        ++marked;
    });
    outcome->marked += marked;
    outcome->already += already;
}

// Reads one clip's list for the objects that play it, placed all, and marks
// what each shows inside the edit.
void MarkClip(Edit& edit, Outcome* const* group, size_t count)
{
    std::vector<ShownFrames> shown;
    for (size_t n = 0; n < count; ++n) {
        shown.push_back(group[n]->shown);
    }
    const std::string& path = group[0]->object->clip.path;
    ListFileHandle file;
    ListOpen open = ListFileOpenAnsi((path + ".txt").c_str(), &file);
    if (open != ListOpen::Opened) {
        for (size_t n = 0; n < count; ++n) {
            group[n]->open = open;
        }
        return;
    }
    ListedFrames listed;
    ReadListedFrames(file, shown, &listed);
    for (size_t n = 0; n < count; ++n) {
        Outcome& outcome = *group[n];
        outcome.readFailed = listed.readFailed;
        MarkShown(edit, listed, shown[n], &outcome);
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
        report->refusal = ExText::ExEditMissing;
        return;
    case ExEditFound::OtherVersion:
        report->refusal = ExText::ExEditOtherVersion;
        return;
    }
    FILE_INFO info{};
    if (!exfunc->get_file_info(editp, &info) || info.video_rate <= 0 || info.video_scale <= 0 ||
        exfunc->get_frame_n == nullptr) {
        report->refusal = ExText::NoEdit;
        return;
    }
    const FrameRate rate{info.video_rate, info.video_scale};
    report->rate = rate;
    Edit edit{exfunc, editp, exfunc->get_frame_n(editp), {}};

    switch (ReadExEditTimeline(base, &report->objects)) {
    case ExEditRead::Read:
        break;
    case ExEditRead::OtherScene:
        report->refusal = ExText::OtherScene;
        return;
    case ExEditRead::Unexpected:
        report->refusal = ExText::Unexpected;
        return;
    }
    for (const ExEditObject& object : report->objects) {
        if (object.kind == ObjectKind::Video) {
            report->outcomes.push_back({&object, PlaceClip(object, report->objects, rate)});
        }
    }
    if (report->outcomes.empty()) {
        report->refusal = ExText::NoVideo;
        return;
    }

    // The objects placed, by clip, each clip's in timeline order.
    std::vector<Outcome*> placed;
    std::vector<ShownFrames> shown;
    for (Outcome& outcome : report->outcomes) {
        if (outcome.placement.skip == ClipSkip::None) {
            const ExEditObject& object = *outcome.object;
            outcome.shown = ShownWithin(ShownByObject(object.first, object.last, outcome.placement.shift,
                                                      object.clip.frames),
                                        0, int64_t{edit.frames} - 1);
            placed.push_back(&outcome);
            shown.push_back(outcome.shown);
        }
    }
    edit.markedNow.Cover(shown);
    std::stable_sort(placed.begin(), placed.end(), [](const Outcome* a, const Outcome* b) {
        return a->object->clip.path < b->object->clip.path;
    });
    for (size_t begin = 0; begin < placed.size();) {
        size_t end = begin + 1;
        while (end < placed.size() && placed[end]->object->clip.path == placed[begin]->object->clip.path) {
            ++end;
        }
        MarkClip(edit, placed.data() + begin, end - begin);
        begin = end;
    }
}

std::string Number(int64_t value)
{
    char text[24];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// "30 fps"; where not whole, as a user knows it and as the fraction it is:
// "29.97 fps (30000/1001)".
std::string RateText(int rate, int scale)
{
    if (rate <= 0 || scale <= 0) {
        return Number(rate) + "/" + Number(scale) + " fps";
    }
    if (rate % scale == 0) {
        return Number(rate / scale) + " fps";
    }
    // To three places, rounded, without the zeros after the last digit.
    int64_t thousandths = (int64_t{rate} * 2000 + scale) / (int64_t{scale} * 2);
    std::string text = Number(thousandths / 1000);
    if (int64_t places = thousandths % 1000; places != 0) {
        std::string digits = Number(1000 + places).substr(1);
        digits.erase(digits.find_last_not_of('0') + 1);
        text.append(".").append(digits);
    }
    return text + " fps (" + Number(rate) + "/" + Number(scale) + ")";
}

ExText SkipText(ClipSkip skip)
{
    switch (skip) {
    case ClipSkip::RecordUnexpected:
        return ExText::SkipRecordUnexpected;
    case ClipSkip::MidPoints:
        return ExText::SkipMidPoints;
    case ClipSkip::FilterOff:
        return ExText::SkipFilterOff;
    case ClipSkip::LayerHidden:
        return ExText::SkipLayerHidden;
    case ClipSkip::TimeControlFilter:
        return ExText::SkipTimeControlFilter;
    case ClipSkip::TracksUnreadable:
        return ExText::SkipTracksUnreadable;
    case ClipSkip::PositionMoves:
        return ExText::SkipPositionMoves;
    case ClipSkip::SpeedMoves:
        return ExText::SkipSpeedMoves;
    case ClipSkip::OtherSpeed:
        return ExText::SkipOtherSpeed;
    case ClipSkip::PathUnreadable:
        return ExText::SkipPathUnreadable;
    case ClipSkip::NotFullPath:
        return ExText::SkipNotFullPath;
    case ClipSkip::NoClipInfo:
        return ExText::SkipNoClipInfo;
    case ClipSkip::OtherRate:
        return ExText::SkipOtherRate;
    case ClipSkip::PositionBeforeClip:
        return ExText::SkipPositionBeforeClip;
    case ClipSkip::RunsPastEnd:
        return ExText::SkipRunsPastEnd;
    case ClipSkip::TimeControlAbove:
        return ExText::SkipTimeControlAbove;
    case ClipSkip::TimeControlUnexpected:
        return ExText::SkipTimeControlUnexpected;
    case ClipSkip::None:
        break;
    }
    return ExText::Count;
}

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
    const std::string& path = object.clip.path;
    bool listProblem = outcome.placement.skip == ClipSkip::None && (outcome.open != ListOpen::Opened || outcome.readFailed);
    std::string where = Fill(ExEditText(ExText::Object), {{"layer", LayerText(object)},
                                                          {"frame", FrameText(object)},
                                                          {"path", path.empty() ? "?" : listProblem ? path + ".txt" : path}});
    std::string what;
    if (outcome.placement.skip != ClipSkip::None) {
        const ExEditObject* control = outcome.placement.control;
        what = Fill(ExEditText(SkipText(outcome.placement.skip)),
                    {{"layer", LayerText(object)},
                     {"clip_rate", RateText(object.clip.rate, object.clip.scale)},
                     {"edit_rate", RateText(edit.rate, edit.scale)},
                     {"control_layer", control != nullptr ? LayerText(*control) : "?"},
                     {"control_frame", control != nullptr ? FrameText(*control) : "?"}});
    } else if (outcome.open == ListOpen::Missing) {
        what = ExEditText(ExText::ListMissing);
    } else if (outcome.open == ListOpen::Busy) {
        what = ExEditText(ExText::ListBusy);
    } else if (outcome.open == ListOpen::Failed) {
        what = ExEditText(ExText::ListCannotOpen);
    } else {
        what = Fill(ExEditText(ExText::ObjectMarked),
                    {{"marked", Number(outcome.marked)}, {"already", Number(outcome.already)}});
        if (outcome.readFailed) {
            what.append("\n").append(ExEditText(ExText::ListReadFailed));
        }
    }
    return where.append("\n").append(what);
}

std::string BoxText(const Report& report)
{
    if (report.refusal != ExText::Count) {
        return Fill(ExEditText(report.refusal), {{"information", report.information}});
    }
    int marked = Marked(report);
    std::string text = marked > 0 ? Fill(ExEditText(ExText::MarkedCount), {{"count", Number(marked)}})
                                  : std::string(ExEditText(ExText::NoNewMarks));
    // AviUtl shows marks nowhere on its timeline: say how to reach them.
    if (std::any_of(report.outcomes.begin(), report.outcomes.end(),
                    [](const Outcome& outcome) { return outcome.marked + outcome.already > 0; })) {
        text.append("\n").append(ExEditText(ExText::HowToFindMarks));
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
                Fill(ExEditText(ExText::MoreObjects), {{"count", Number(static_cast<int64_t>(order.size() - shown))}}));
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
    fp->exfunc->add_menu_item(fp, ExEditText(ExText::MenuName), hwnd, exeditMenuId, 0, 0);
}

void MarkExEditTimeline(HWND hwnd, FILTER* fp, void* editp) noexcept
{
    Report report;
    const char* box = nullptr;
    std::string text;
    bool warning = true;
    try {
        Run(fp, editp, &report);
        text = BoxText(report);
        box = text.c_str();
        warning = report.refusal != ExText::Count ||
                  std::any_of(report.outcomes.begin(), report.outcomes.end(), Troubled);
    } catch (...) {
        // Only the standard library throws here, for want of memory.
        box = ExEditText(ExText::OutOfMemory);
    }
    ::MessageBoxA(hwnd, box, ExEditText(ExText::BoxTitle), MB_OK | (warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}
