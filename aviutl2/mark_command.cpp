#include "mark_command.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "host_names.h"
#include "list_file.h"
#include "object_list.h"
#include "placement.h"
#include "video_object.h"
#include "wide_text.h"

const wchar_t pluginName[] = L"cueHarvest連携";

namespace {

// A problem's texts shown at most this many at a time; the log has them all.
constexpr size_t problemsShown = 8;

Text SkipText(Skip skip)
{
    switch (skip) {
    case Skip::BadSceneRate:
        return Text::SkipSceneRate;
    case Skip::BadObjectSpan:
        return Text::SkipObjectSpan;
    case Skip::LayerHidden:
        return Text::SkipLayerHidden;
    case Skip::TimeControlEffect:
        return Text::SkipTimeControlEffect;
    case Skip::TimeControlAbove:
        return Text::SkipTimeControlAbove;
    case Skip::ControlsUnanswered:
        return Text::SkipControlsUnanswered;
    case Skip::OtherTrack:
        return Text::SkipOtherTrack;
    case Skip::FpsAdjusted:
        return Text::SkipFpsAdjusted;
    case Skip::MidPoints:
        return Text::SkipMidPoints;
    case Skip::SpeedUnreadable:
        return Text::SkipSpeedUnreadable;
    case Skip::SpeedMoves:
        return Text::SkipSpeedMoves;
    case Skip::OtherSpeed:
        return Text::SkipOtherSpeed;
    case Skip::PositionUnreadable:
        return Text::SkipPositionUnreadable;
    case Skip::StaticPosition:
        return Text::SkipStaticPosition;
    case Skip::OtherMovement:
        return Text::SkipOtherMovement;
    case Skip::UnknownSetting:
        return Text::SkipUnknownSetting;
    case Skip::TrackUnreadable:
        return Text::SkipTrackUnreadable;
    case Skip::PositionTimeControl:
        return Text::SkipPositionTimeControl;
    case Skip::PositionAccelerates:
        return Text::SkipPositionAccelerates;
    case Skip::NoVideoInfo:
        return Text::SkipNoVideoInfo;
    case Skip::OtherRate:
        return Text::SkipOtherRate;
    case Skip::StartBeforeVideo:
        return Text::SkipStartBeforeVideo;
    case Skip::SceneRateTooHigh:
        return Text::SkipSceneRateTooHigh;
    case Skip::StartBetweenFrames:
        return Text::SkipStartBetweenFrames;
    case Skip::SpanMismatch:
        return Text::SkipSpanMismatch;
    case Skip::None:
        break;
    }
    return Text::Count;
}

// A rate as the user reads it, with its exact fraction where the decimal
// does not say it all, or withFraction: "29.970 fps（30000/1001）", "30 fps".
std::wstring RateText(CONFIG_HANDLE* config, FrameRate rate, bool withFraction)
{
    std::wstring fps = FpsText(rate.rate, rate.scale);
    if (!withFraction && rate.rate % rate.scale == 0) {
        return fps;
    }
    return Say(config, Text::RateWithFraction,
               {{L"fps", fps}, {L"fraction", WideNumber(rate.rate) + L"/" + WideNumber(rate.scale)}});
}

// Two different rates for the user to set one to the other: each with its
// fraction where it is not whole, and both where they read alike, as
// "30 fps（30/1）" and "30.000 fps（300001/10000）" do.
void RateTexts(CONFIG_HANDLE* config, FrameRate video, FrameRate scene, std::wstring* videoText,
               std::wstring* sceneText)
{
    bool alike = FpsThousandths(video.rate, video.scale) == FpsThousandths(scene.rate, scene.scale);
    *videoText = RateText(config, video, alike);
    *sceneText = RateText(config, scene, alike);
}

struct Pass {
    EDIT_SECTION* edit;
    const HostTables& host;
    CommandReport* report;
    // The frames the mark list named, and those this command marked that an
    // object visited later may meet (MarkAll): ascending, each once.
    std::vector<int> marked;
};

void Log(LOG_HANDLE* logger, bool problem, const wchar_t* message)
{
    if (logger == nullptr) {
        return;
    }
    auto write = problem ? logger->warn : logger->info;
    if (write == nullptr) {
        write = logger->log;
    }
    if (write != nullptr) {
        write(logger, message);
    }
}

// A video object as the user finds it in the editor: its layer and start
// frame, counted from 1 as the editor shows them.
struct Video {
    std::wstring layer;
    std::wstring start;
};

std::wstring ObjectText(Pass& pass, const Video& video, const std::wstring& path)
{
    return Say(pass.host.config, Text::Object, {{L"layer", video.layer}, {L"frame", video.start}, {L"path", path}});
}

// A log line: what was found, then where.
void LogVideo(Pass& pass, bool problem, const std::wstring& where, const std::wstring& text)
{
    std::wstring line = std::wstring(pluginName) + L": " + text + L" " + where;
    Log(pass.host.logger, problem, line.c_str());
}

// A problem for the message box, the object above what is wrong; and its log
// line, after what else the line says first.
void Problem(Pass& pass, const Video& video, const std::wstring& path, const std::wstring& text,
             const std::wstring& before = std::wstring())
{
    std::wstring where = ObjectText(pass, video, path);
    pass.report->problems.push_back(where + L"\n" + text);
    LogVideo(pass, true, where, before + text);
}

// Whether the host's memo of a frame shows a mark that its list left out.
bool ShowsMark(const wchar_t* memo)
{
    return memo != nullptr && memo[0] != L'\0';
}

// A video object the command visited: why it was skipped, or where its
// list's entries land, until its video's list has been read.
struct Visit {
    Video video;
    bool skipped = false;
    std::wstring path;     // of the video, or of the list
    std::wstring problem;  // where skipped
    std::string file;      // the list's video, UTF-8
    ListTarget target{};
    std::wstring videoRate;
    std::wstring sceneRate;
    ListOpen open = ListOpen::Opened;
    ObjectList list;
};

// Asks the editor about one video object and places it; a skip is told
// later, in the order visited.
void PlaceVideoObject(Pass& pass, OBJECT_HANDLE handle, std::vector<Visit>* visits)
{
    EDIT_SECTION* edit = pass.edit;
    CONFIG_HANDLE* config = pass.host.config;
    ++pass.report->videos;
    FrameRate scene{edit->info->rate, edit->info->scale};
    VideoObject object = ReadVideoObject(edit, handle);
    const OBJECT_LAYER_FRAME& span = object.span;
    Visit& visit = visits->emplace_back();
    visit.video = {WideNumber(int64_t{span.layer} + 1), WideNumber(int64_t{span.start} + 1)};
    auto skip = [&](std::wstring path, std::wstring text) {
        visit.skipped = true;
        visit.path = std::move(path);
        visit.problem = std::move(text);
    };

    const std::string file = object.file.value_or(std::string());
    bool validFile = false;
    std::wstring videoName = WideFromUtf8(file.c_str(), &validFile);
    if (file.empty() || !validFile) {
        skip(file.empty() ? L"?" : videoName, Say(config, Text::SkipFileName));
        return;
    }
    if (!IsFullListPath(file.c_str())) {
        skip(videoName, Say(config, Text::SkipNotFullPath));
        return;
    }

    VIDEO_INFO info{};
    VideoFacts facts{false, {0, 0}, 0};
    CACHE_HANDLE* cache = pass.host.cache;
    if (cache != nullptr && cache->get_video_file_info != nullptr &&
        cache->get_video_file_info(videoName.c_str(), &info, static_cast<int>(sizeof info))) {
        facts = {true, {info.rate, info.scale}, info.frame_num};
    }
    Placement placement = PlaceObject(object, scene, facts);
    if (placement.skip == Skip::None) {
        // Equal, so their fractions would say nothing.
        visit.videoRate = FpsText(facts.rate.rate, facts.rate.scale);
        visit.sceneRate = FpsText(scene.rate, scene.scale);
    } else if (placement.skip == Skip::OtherRate) {
        // Rates known to be above 0, refused for the video's.
        RateTexts(config, facts.rate, scene, &visit.videoRate, &visit.sceneRate);
    }
    if (placement.skip != Skip::None) {
        ControlAbove control = object.controls.reaching.value_or(ControlAbove{0, 0});
        skip(videoName, Say(config, SkipText(placement.skip),
                            {{L"layer", visit.video.layer},
                             {L"video_rate", visit.videoRate},
                             {L"scene_rate", visit.sceneRate},
                             {L"control_layer", WideNumber(int64_t{control.layer} + 1)},
                             {L"control_frame", WideNumber(int64_t{control.start} + 1)}}));
        return;
    }
    visit.path = videoName + L".txt";
    visit.file = file;
    visit.target = {span, placement.shift, facts.frames};
}

// Reads each video's list once, for every visit that plays the video.
void ReadLists(std::vector<Visit>& visits)
{
    std::vector<size_t> order;
    for (size_t n = 0; n < visits.size(); ++n) {
        if (!visits[n].skipped) {
            order.push_back(n);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return visits[a].file < visits[b].file; });
    std::vector<ListTarget> targets;
    std::vector<ObjectList> lists;
    for (size_t begin = 0; begin < order.size();) {
        size_t end = begin;
        targets.clear();
        while (end < order.size() && visits[order[end]].file == visits[order[begin]].file) {
            targets.push_back(visits[order[end]].target);
            ++end;
        }
        ListFileHandle listFile;
        ListOpen open = ListFileOpenUtf8((visits[order[begin]].file + ".txt").c_str(), &listFile);
        if (open == ListOpen::Opened) {
            ReadObjectLists(listFile, targets, &lists);
        }
        for (size_t n = begin; n < end; ++n) {
            Visit& visit = visits[order[n]];
            visit.open = open;
            if (open == ListOpen::Opened) {
                visit.list = std::move(lists[n - begin]);
            }
        }
        begin = end;
    }
}

// Marks what one visit's list gives, or tells why not; with keep, remembers
// the frames it marks, for the objects visited after it that may meet them.
void MarkVisit(Pass& pass, Visit& visit, bool keep)
{
    EDIT_SECTION* edit = pass.edit;
    CONFIG_HANDLE* config = pass.host.config;
    if (visit.skipped) {
        Problem(pass, visit.video, visit.path, visit.problem);
        return;
    }
    switch (visit.open) {
    case ListOpen::Opened:
        break;
    case ListOpen::Missing:
        Problem(pass, visit.video, visit.path, Say(config, Text::ListMissing));
        return;
    case ListOpen::Busy:
        Problem(pass, visit.video, visit.path, Say(config, Text::ListBusy));
        return;
    case ListOpen::Failed:
        Problem(pass, visit.video, visit.path, Say(config, Text::ListCannotOpen));
        return;
    }
    const ObjectList& list = visit.list;
    int alreadyMarked = 0;
    int newMarks = 0;
    std::wstring memo;
    int first = 0;
    if (!list.FirstFrame(&first)) {
        first = INT_MAX;
    }
    // Past every mark made before, as the pieces of a recording laid end to
    // end are, the frames marked now go straight after them; else they are
    // merged in once this list is done.
    const bool after = pass.marked.empty() || pass.marked.back() < first;
    std::vector<int> newly;
    // Both ascending: the marks made before are walked once, from the first
    // that may meet this list's frames.
    auto markedAt = after ? pass.marked.end() : std::lower_bound(pass.marked.begin(), pass.marked.end(), first);
    const auto markedEnd = pass.marked.end();
    std::vector<int>& kept = after ? pass.marked : newly;
    const bool memos = !list.memos.empty();
    auto* setMark = edit->set_mark_frame;
    auto* getMemo = edit->get_mark_frame_memo;
    // Marks a frame that has no mark yet. A plain frame (std::true_type)
    // needs no memo, meets no mark made before and is not remembered.
    auto markFrame = [&](int frame, auto plain) {
        if constexpr (!decltype(plain)::value) {
            if (!after) {
                for (; markedAt != markedEnd && *markedAt < frame; ++markedAt) {
                }
                if (markedAt != markedEnd && *markedAt == frame) {
                    ++alreadyMarked;
                    return;
                }
            }
        }
        if (ShowsMark(getMemo(frame))) {
            ++alreadyMarked;
            return;
        }
        if constexpr (!decltype(plain)::value) {
            if (memos) {
                FrameMemo(list, frame, &memo);
            }
        }
        setMark(frame, memo.c_str());
        ++newMarks;
        if constexpr (!decltype(plain)::value) {
            if (keep) {
                kept.push_back(frame);
            }
        }
    };
    if (after && !memos && !keep) {
        // The common case in a loop of its own: nothing in it allocates, so
        // nothing throws.
        list.ForEachFrame([&](int frame) { markFrame(frame, std::true_type{}); });
    } else {
        // A memo, or the frames kept, may run out of memory partway: the
        // marks set by then are counted all the same.
        try {
            list.ForEachFrame([&](int frame) { markFrame(frame, std::false_type{}); });
        } catch (...) {
            pass.report->marked += newMarks;
            throw;
        }
    }
    pass.report->marked += newMarks;
    if (!newly.empty()) {
        size_t before = pass.marked.size();
        pass.marked.insert(pass.marked.end(), newly.begin(), newly.end());
        std::inplace_merge(pass.marked.begin(), pass.marked.begin() + static_cast<ptrdiff_t>(before),
                           pass.marked.end());
    }

    std::wstring counts = Say(config, Text::LogCounts,
                              {{L"marked", WideNumber(newMarks)},
                               {L"already", WideNumber(alreadyMarked)},
                               {L"outside", WideNumber(list.outside)},
                               {L"video_rate", visit.videoRate},
                               {L"scene_rate", visit.sceneRate}});
    bool readFailed = list.readFailed;
    // What was kept of the list goes as soon as it has been used.
    visit.list = ObjectList();
    if (!readFailed) {
        LogVideo(pass, false, ObjectText(pass, visit.video, visit.path), counts);
        return;
    }
    Problem(pass, visit.video, visit.path, Say(config, Text::ListReadFailed), counts + L" ");
}

// A video object among those the command looks at: placed, its list read later.
void VisitObject(Pass& pass, OBJECT_HANDLE object, std::vector<Visit>* visits)
{
    if (pass.edit->count_object_effect(object, effectVideo) > 0) {
        PlaceVideoObject(pass, object, visits);
    }
}

void VisitObjects(Pass& pass, CommandScope scope, std::vector<Visit>* visits)
{
    EDIT_SECTION* edit = pass.edit;
    if (scope == CommandScope::Selected) {
        int selected = edit->get_selected_object_num();
        if (selected <= 0) {
            if (OBJECT_HANDLE focus = edit->get_focus_object()) {
                VisitObject(pass, focus, visits);
            }
        }
        for (int n = 0; n < selected; ++n) {
            OBJECT_HANDLE object = edit->get_selected_object(n);
            if (object == nullptr) {
                break;
            }
            VisitObject(pass, object, visits);
        }
        return;
    }
    for (int layer = 0; layer <= edit->info->layer_max; ++layer) {
        int frame = 0;
        while (OBJECT_HANDLE object = edit->find_object(layer, frame)) {
            OBJECT_LAYER_FRAME span = edit->get_object_layer_frame(object);
            // An object that ends before the frame asked for is one already
            // visited; the next starts after the last, and a span that does
            // not move on would find the same object for ever.
            if (span.end < frame) {
                break;
            }
            VisitObject(pass, object, visits);
            if (span.end == INT_MAX) {
                break;
            }
            frame = span.end + 1;
        }
    }
}

// Every video object first, then each video's list once, then the marks, in
// the order the objects were visited.
void MarkAll(Pass& pass, CommandScope scope)
{
    EDIT_SECTION* edit = pass.edit;
    int markCount = edit->get_mark_frame_list(nullptr, 0);
    if (markCount > 0) {
        pass.marked.resize(static_cast<size_t>(markCount));
        int got = edit->get_mark_frame_list(pass.marked.data(), markCount);
        // A host that fills fewer than it counted leaves the rest unwritten.
        pass.marked.resize(static_cast<size_t>(std::clamp(got, 0, markCount)));
        SortUnique(pass.marked);
    }

    std::vector<Visit> visits;
    VisitObjects(pass, scope, &visits);
    ReadLists(visits);
    // An object's marks are remembered only where an object visited after
    // it starts by its last frame: only there can they meet. Objects laid end
    // to end, in the order visited, remember none.
    std::vector<bool> keep(visits.size(), false);
    int64_t laterStart = INT64_MAX;
    size_t room = pass.marked.size();
    for (size_t n = visits.size(); n-- > 0;) {
        const Visit& visit = visits[n];
        if (visit.skipped) {
            continue;
        }
        keep[n] = visit.target.span.end >= laterStart;
        room += keep[n] ? visit.list.frameCount : 0;
        laterStart = std::min<int64_t>(laterStart, visit.target.span.start);
    }
    pass.marked.reserve(room);
    for (size_t n = 0; n < visits.size(); ++n) {
        MarkVisit(pass, visits[n], keep[n]);
    }
}


// A log line made on the stack, "cueHarvest連携: " and the text, for when
// memory may have run out.
void LogOnStack(const HostTables& host, Text text)
{
    wchar_t line[256];
    size_t used = std::char_traits<wchar_t>::length(pluginName);
    std::char_traits<wchar_t>::copy(line, pluginName, used);
    line[used++] = L':';
    line[used++] = L' ';
    SayInto(host.config, text, line + used, sizeof line / sizeof line[0] - used);
    Log(host.logger, true, line);
}

struct Command {
    const HostTables& host;
    CommandScope scope;
    CommandReport* report;
    bool ran;
};

void EditCallback(void* param, EDIT_SECTION* edit) noexcept
{
    Command* command = static_cast<Command*>(param);
    command->ran = true;
    RunMarkCommand(edit, command->host, command->scope, command->report);
}

}  // namespace

void RunMarkCommand(EDIT_SECTION* edit, const HostTables& host, CommandScope scope, CommandReport* report) noexcept
{
    try {
        Pass pass{edit, host, report, {}};
        MarkAll(pass, scope);
    } catch (...) {
        // The standard library throws only for want of memory here
        // (bad_alloc, or a length past what can be allocated).
        report->outOfMemory = true;
        LogOnStack(host, Text::LogOutOfMemory);
    }
}

void RunInEditSection(EDIT_HANDLE* editHandle, const HostTables& host, CommandScope scope,
                      CommandReport* report) noexcept
{
    Command command{host, scope, report, false};
    // What the section's result says is not trusted alone: a command ran
    // when its callback did, whatever the editor answers.
    editHandle->call_edit_section_param(&command, EditCallback);
    report->refused = !command.ran;
    if (report->refused) {
        LogOnStack(host, Text::LogRefused);
    }
}

std::wstring MessageText(CONFIG_HANDLE* config, CommandScope scope, const CommandReport& report)
{
    if (report.refused) {
        return Say(config, Text::Refused);
    }
    if (report.videos == 0 && !report.outOfMemory) {
        return Say(config, scope == CommandScope::Selected ? Text::NoVideoSelected : Text::NoVideoInScene);
    }
    if (report.problems.empty() && !report.outOfMemory) {
        if (report.marked > 0) {
            return std::wstring();
        }
        return Say(config, Text::NoNewMarks);
    }
    std::wstring text;
    if (report.marked == 1) {
        text = Say(config, Text::MarkedOne);
    } else if (report.marked > 1) {
        text = Say(config, Text::MarkedMany, {{L"count", WideNumber(report.marked)}});
    }
    if (report.outOfMemory) {
        text += (text.empty() ? L"" : L"\n\n") + Say(config, Text::OutOfMemory);
    }
    size_t shown = 0;
    for (const std::wstring& problem : report.problems) {
        if (shown == problemsShown) {
            size_t more = report.problems.size() - shown;
            text += L"\n\n" + Say(config, Text::MoreInLog, {{L"count", WideNumber(static_cast<int64_t>(more))}});
            break;
        }
        text += (text.empty() ? L"" : L"\n\n") + problem;
        ++shown;
    }
    return text;
}

void ResultLostText(CONFIG_HANDLE* config, const CommandReport& report, wchar_t* buffer, size_t size)
{
    Text text = report.refused ? Text::Refused : report.marked > 0 ? Text::ResultLostMarked : Text::ResultLostNothing;
    SayInto(config, text, buffer, size);
}
