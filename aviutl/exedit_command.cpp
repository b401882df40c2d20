/*
 * Turns the menu command into marks on the edit and a message about them. Run finds ExEdit, takes
 * a snapshot of its timeline, places the video objects and hands the placed ones, grouped by clip
 * path, to MarkClip, which reads the clip's list and sets the flags. Results gather in one Report,
 * from which the caption and the box are built afterwards. A refusal ends Run before any mark is
 * set, while a skipped object or a list that cannot be read leaves the other clips' objects to go
 * on.
 */
#include "exedit_command.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "exedit_texts.h"
#include "frame_list_reader.h"
#include "timeline_rules.h"

namespace {

// Objects told of in the box at most; a box taller than the screen hides its button.
constexpr size_t objectsShown = 10;

// object, and placement.control where it is set, point into Report::objects, so that vector must
// not change once outcomes exist. open and readFailed keep their defaults for a skipped object, so
// they say something about a list only when placement.skip is None.
struct Outcome {
    const ExEditObject* object;
    ClipPlacement placement;
    ListOpen open = ListOpen::Opened;
    bool readFailed = false;
    int marked = 0;
    int already = 0;
};

// Filled step by step by Run, so it can be read at whatever point Run stopped. objects has to be
// complete before the first outcome is added, since the outcomes point into it.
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
    // Summed from the outcomes each time, so the count is right even when an exception cut the
    // marking short.
    int marked = 0;
    for (const Outcome& outcome : report.outcomes) {
        marked += outcome.marked;
    }
    return marked;
}

// What marking needs of the editor. frames is taken once, before any mark, and bounds the frame
// numbers passed to get_frame_status and set_frame_status.
struct Edit {
    EXFUNC* exfunc;
    void* editp;
    int frames;
};

// Reads the frame's whole status and writes it back with one flag added, so its other fields keep
// their values. Where two objects show the same edit frame, the first counts it as marked and the
// second as already marked.
void MarkFrame(const Edit& edit, int64_t frame, Outcome* outcome)
{
    // Checked in 64 bits, before the narrowing to int. With 300 frames, 299 is the last one
    // accepted.
    if (frame < 0 || frame >= edit.frames) {
        return;
    }
    int n = static_cast<int>(frame);
    FRAME_STATUS status{};
    // A frame whose status cannot be had is counted neither as marked nor as already marked.
    if (!edit.exfunc->get_frame_status(edit.editp, n, &status)) {
        return;
    }
    if ((status.edit_flag & EDIT_FRAME_EDIT_FLAG_MARKFRAME) != 0) {
        ++outcome->already;
        return;
    }
    status.edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    edit.exfunc->set_frame_status(edit.editp, n, &status);
    ++outcome->marked;
}

// The clip frames an object shows inside the edit, [*from, *to]: none
// where from > to. Only these can be marked, and they bound what is kept
// of the list by the edit's length.
void ShownClipFrames(const Outcome& outcome, const Edit& edit, int64_t* from, int64_t* to)
{
    const ExEditObject& object = *outcome.object;
    // Cuts the object to the edit, then moves to clip frames. An object on 100 to 199 with shift
    // 20, in an edit of 150 frames, keeps 100 to 149 and gives 20 to 69. One that begins at 200 in
    // that edit gives 20 to -31, which is the empty case.
    int64_t first = std::max<int64_t>(object.first, 0);
    int64_t last = std::min<int64_t>(object.last, int64_t{edit.frames} - 1);
    *from = outcome.placement.shift + (first - object.first);
    *to = outcome.placement.shift + (last - object.first);
}

// Reads one clip's list for the objects that play it, placed all, and marks
// what each shows.
void MarkClip(const Edit& edit, Outcome* const* group, size_t count)
{
    // Starting inside out, low stays above high unless some object of the group shows a frame.
    // Otherwise they end up spanning all the shown ranges, gaps between them included.
    int64_t low = INT64_MAX;
    int64_t high = INT64_MIN;
    for (size_t n = 0; n < count; ++n) {
        int64_t from, to;
        ShownClipFrames(*group[n], edit, &from, &to);
        if (from <= to) {
            low = std::min(low, from);
            high = std::max(high, to);
        }
    }
    if (low > high) {
        low = high = 0;  // nothing to mark; the list is still opened, to tell what it is
    }
    // A bit for each clip frame any of them shows, set before the list
    // opens, so that running out of memory leaves no list open.
    std::vector<uint64_t> listed(static_cast<size_t>((high - low) / 64 + 1));
    // The group shares one path, so the first object's stands for them all. The list's name is the
    // clip's full name with .txt added: clip.avi gives clip.avi.txt.
    const std::string& path = group[0]->object->clip.path;
    ListFileHandle file;
    ListOpen open = ListFileOpenAnsi((path + ".txt").c_str(), &file);
    if (open != ListOpen::Opened) {
        // One list serves the whole group, so each of its objects gets the same failure, and none
        // is marked.
        for (size_t n = 0; n < count; ++n) {
            group[n]->open = open;
        }
        return;
    }
    FrameListReader reader;
    reader.Start(file);
    int32_t entry;
    while (reader.Next(&entry)) {
        // Entries outside the span are dropped, which also keeps the bit index within the vector.
        // The list's order does not matter, and an entry named twice sets the same bit. With low
        // 20, entry 90 is bit 70: word 1, bit 6.
        if (entry >= low && entry <= high) {
            auto bit = static_cast<size_t>(entry - low);
            listed[bit / 64] |= uint64_t{1} << (bit % 64);
        }
    }
    // A failure partway does not discard what was read: the entries before it are still marked
    // below, and the flag adds a note to the box.
    bool readFailed = reader.ReadFailed();
    reader.Close();

    for (size_t n = 0; n < count; ++n) {
        Outcome& outcome = *group[n];
        outcome.readFailed = readFailed;
        const ExEditObject& object = *outcome.object;
        int64_t shownFrom, shownTo;
        ShownClipFrames(outcome, edit, &shownFrom, &shownTo);
        // Tested before the subtraction of low, since an empty range could make it negative and
        // the size_t huge.
        if (shownFrom > shownTo) {
            continue;
        }
        // Each listed clip frame the object shows, a word of bits at a time.
        auto from = static_cast<size_t>(shownFrom - low);
        auto to = static_cast<size_t>(shownTo - low);
        for (size_t word = from / 64; word <= to / 64; ++word) {
            // bits &= bits - 1 clears the lowest set bit and countr_zero gives its place, so a
            // word of 101000 in binary yields 3, then 5, and a word of zeros costs one test.
            for (uint64_t bits = listed[word]; bits != 0; bits &= bits - 1) {
                size_t bit = word * 64 + static_cast<size_t>(std::countr_zero(bits));
                int64_t frame;
                // The first and last words may hold bits of frames that only other objects of the
                // group show. With from 70 and to 130, words 1 and 2 are walked, and bits 64 to 69
                // and 131 to 191 must be passed over.
                if (bit >= from && bit <= to &&
                    LandsInside(low + static_cast<int64_t>(bit), object.first, object.last, outcome.placement.shift,
                                object.clip.frames, &frame)) {
                    MarkFrame(edit, frame, &outcome);
                }
            }
        }
    }
}

// Works in a fixed order: find the module, check the edit, read the timeline, place every video,
// and only then mark. Whatever can refuse comes before the first mark, so a refusal leaves the
// edit as it was.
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
    // A rate or scale of 0 or less cannot be compared with a clip's, and get_frame_n is called
    // just below, so a null pointer has to stop here.
    if (!exfunc->get_file_info(editp, &info) || info.video_rate <= 0 || info.video_scale <= 0 ||
        exfunc->get_frame_n == nullptr) {
        report->refusal = ExText::NoEdit;
        return;
    }
    const FrameRate rate{info.video_rate, info.video_scale};
    report->rate = rate;
    const Edit edit{exfunc, editp, exfunc->get_frame_n(editp)};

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
    // Every video gets an outcome, skipped or not, so that the box can tell of it. The whole
    // snapshot goes to PlaceClip because time controls on other layers count.
    for (const ExEditObject& object : report->objects) {
        if (object.kind == ObjectKind::Video) {
            report->outcomes.push_back({&object, PlaceClip(object, report->objects, rate)});
        }
    }
    // Only a timeline without any video refuses here. If there are videos but all were skipped,
    // the run goes on and the box gives each one's reason.
    if (report->outcomes.empty()) {
        report->refusal = ExText::NoVideo;
        return;
    }

    // The objects placed, by clip, each clip's in timeline order.
    std::vector<Outcome*> placed;
    // These pointers are taken after the last push_back into outcomes, which could have moved the
    // elements.
    for (Outcome& outcome : report->outcomes) {
        if (outcome.placement.skip == ClipSkip::None) {
            placed.push_back(&outcome);
        }
    }
    // Brings the objects of one clip next to each other, and the stable sort keeps their order
    // within it. Paths compare byte by byte, so two spellings of one file form two groups and the
    // list is read for each.
    std::stable_sort(placed.begin(), placed.end(), [](const Outcome* a, const Outcome* b) {
        return a->object->clip.path < b->object->clip.path;
    });
    // Walks runs of equal paths: for a, a, b it calls MarkClip on elements 0 and 1, then on
    // element 2.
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
    // The longest value, -9223372036854775808, takes 20 characters and the terminator, so 24 is
    // enough.
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

// "30 fps", or "30000/1001 fps" where it is not whole.
std::string RateText(int rate, int scale)
{
    if (scale == 1) {
        return Number(rate) + " fps";
    }
    return Number(rate) + "/" + Number(scale) + " fps";
}

// Has no default case, so a compiler that checks switches over enums can point out a new reason
// without a text. Count, for None, makes ExEditText return an empty string; OutcomeText asks only
// when there is a reason.
ExText SkipText(ClipSkip skip)
{
    switch (skip) {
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
    case ClipSkip::ReferenceFile:
        return ExText::SkipReferenceFile;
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
    case ClipSkip::None:
        break;
    }
    return ExText::Count;
}

// Decides both whether a box appears despite new marks and which icon it has. A list that is
// merely missing counts as well.
bool Troubled(const Outcome& outcome)
{
    return outcome.placement.skip != ClipSkip::None || outcome.open != ListOpen::Opened || outcome.readFailed;
}

// What became of one object, under where it is.
std::string OutcomeText(const Outcome& outcome, FrameRate edit)
{
    const ExEditObject& object = *outcome.object;
    const std::string& path = object.clip.path;
    // Where the list is at fault, the path shown is the list's rather than the video's.
    bool listProblem = outcome.placement.skip == ClipSkip::None && (outcome.open != ListOpen::Opened || outcome.readFailed);
    // Layers and frames are 0-based in the snapshot and shown from 1. They are widened first, so
    // that adding 1 cannot overflow an int.
    std::string where = Fill(ExEditText(ExText::Object), {{"layer", Number(int64_t{object.layer} + 1)},
                                                          {"frame", Number(int64_t{object.start} + 1)},
                                                          {"path", path.empty() ? "?" : listProblem ? path + ".txt" : path}});
    std::string what;
    if (outcome.placement.skip != ClipSkip::None) {
        // Null for every reason but TimeControlAbove. The zeros given then are not shown, as no
        // other skip text names the control fields and Fill ignores values a text does not use.
        const ExEditObject* control = outcome.placement.control;
        what = Fill(ExEditText(SkipText(outcome.placement.skip)),
                    {{"layer", Number(int64_t{object.layer} + 1)},
                     {"clip_rate", RateText(object.clip.rate, object.clip.scale)},
                     {"edit_rate", RateText(edit.rate, edit.scale)},
                     {"control_layer", Number(control != nullptr ? int64_t{control->layer} + 1 : 0)},
                     {"control_frame", Number(control != nullptr ? int64_t{control->start} + 1 : 0)}});
    } else if (outcome.open == ListOpen::Missing) {
        what = ExEditText(ExText::ListMissing);
    } else if (outcome.open == ListOpen::Busy) {
        what = ExEditText(ExText::ListBusy);
    } else if (outcome.open == ListOpen::Failed) {
        what = ExEditText(ExText::ListCannotOpen);
    } else {
        // Also reached when the list names no frame the object shows; both counts are then 0.
        what = Fill(ExEditText(ExText::ObjectMarked),
                    {{"marked", Number(outcome.marked)}, {"already", Number(outcome.already)}});
        if (outcome.readFailed) {
            what.append("\n").append(ExEditText(ExText::ListReadFailed));
        }
    }
    return where.append("\n").append(what);
}

// Empty when the marks alone are the answer.
std::string BoxText(const Report& report)
{
    if (report.refusal != ExText::Count) {
        return Fill(ExEditText(report.refusal), {{"information", report.information}});
    }
    bool troubled = std::any_of(report.outcomes.begin(), report.outcomes.end(), Troubled);
    int marked = Marked(report);
    // With new marks and no trouble the caption says enough. With no new marks a box is built even
    // if nothing went wrong.
    if (marked > 0 && !troubled) {
        return std::string();
    }
    std::string text = marked > 0 ? Fill(ExEditText(ExText::MarkedCount), {{"count", Number(marked)}})
                                  : std::string(ExEditText(ExText::NoNewMarks));
    size_t shown = 0;
    for (const Outcome& outcome : report.outcomes) {
        if (shown == objectsShown) {
            // With 13 objects, ten are told of and this line counts the other 3.
            text.append("\n\n").append(Fill(ExEditText(ExText::MoreObjects),
                                              {{"count", Number(static_cast<int64_t>(report.outcomes.size() - shown))}}));
            break;
        }
        text.append("\n\n").append(OutcomeText(outcome, report.rate));
        ++shown;
    }
    return text;
}

// Made without allocating, for when memory has run out.
void SetCaption(HWND hwnd, int marked)
{
    char caption[256];
    if (marked <= 0) {
        ::SetWindowTextA(hwnd, ExEditText(ExText::CaptionNothing));
        return;
    }
    const char* text = ExEditText(ExText::CaptionMarked);
    // The caption text must contain {count}, or field would be null. It is cut there, the number
    // put between the halves, and 7 is the length of {count}.
    const char* field = std::strstr(text, "{count}");
    std::snprintf(caption, sizeof caption, "%.*s%d%s", static_cast<int>(field - text), text, marked, field + 7);
    ::SetWindowTextA(hwnd, caption);
}

}  // namespace

void AddExEditMenu(HWND hwnd, FILTER* fp)
{
    // Without this entry the plug-in simply has no menu command.
    if (fp->exfunc->add_menu_item == nullptr) {
        return;
    }
    fp->exfunc->add_menu_item(fp, ExEditText(ExText::MenuName), hwnd, exeditMenuId, 0, 0);
}

void MarkExEditTimeline(HWND hwnd, FILTER* fp, void* editp) noexcept
{
    // Declared outside the try, so that the handler can still count the marks made before memory
    // ran out.
    Report report;
    try {
        Run(fp, editp, &report);
        // Built before the caption is set, so when this runs out of memory the handler sets the
        // caption instead.
        std::string box = BoxText(report);
        SetCaption(hwnd, Marked(report));
        if (!box.empty()) {
            // A box that only says there were no new marks gets the information icon; a refusal or
            // any troubled object makes it a warning.
            bool warning = report.refusal != ExText::Count ||
                           std::any_of(report.outcomes.begin(), report.outcomes.end(), Troubled);
            ::MessageBoxA(hwnd, box.c_str(), ExEditText(ExText::BoxTitle),
                          MB_OK | (warning ? MB_ICONWARNING : MB_ICONINFORMATION));
        }
    } catch (...) {
        // Only the standard library throws here, for want of memory.
        SetCaption(hwnd, Marked(report));
        ::MessageBoxA(hwnd, ExEditText(ExText::OutOfMemory), ExEditText(ExText::BoxTitle), MB_OK | MB_ICONWARNING);
    }
}
