#include "mark_command.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "host_names.h"
#include "list_file.h"
#include "mark_run.h"
#include "placement.h"
#include "rate_text.h"
#include "video_list.h"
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

// A rate as users know it, in every language alike.
std::wstring WideRate(FrameRate rate)
{
    return WideFromUtf8(RateText(rate).c_str());
}

// A video file the objects play: what the editor says of it, asked once,
// and its names as the texts give them, made once however many play it.
struct VideoFile {
    bool valid = true;      // the name is UTF-8 throughout
    std::wstring name;      // for the host and the user
    std::wstring listPath;  // the list's, for the user
    VideoFacts facts{false, {0, 0}, 0};
};

struct Pass {
    EDIT_SECTION* edit;
    const HostTables& host;
    CommandReport* report;
    MarkRun run;
    SceneControls controls;
    // By UTF-8 name, as the host gives it; a node stays where it is.
    std::map<std::string, VideoFile> files;
    // The object being placed: its texts' room used again for the next.
    VideoObject object{};
    // The scene's rate as users know it, and the last other video rate.
    std::wstring sceneRate;
    FrameRate otherRate{0, 0};
    std::wstring otherRateText;
    // The log line being made, its room used again for the next, and the
    // texts it is made of, looked up once.
    std::wstring line;
    TextPieces logCounts;
    TextPieces objectText;
};

// A rate as users know it: the scene's, made once, where the video's is
// written alike.
const std::wstring& RateFor(Pass& pass, FrameRate rate)
{
    FrameRate scene{pass.edit->info->rate, pass.edit->info->scale};
    if (rate.rate == scene.rate && rate.scale == scene.scale) {
        return pass.sceneRate;
    }
    if (rate.rate != pass.otherRate.rate || rate.scale != pass.otherRate.scale || pass.otherRateText.empty()) {
        pass.otherRate = rate;
        pass.otherRateText = WideRate(rate);
    }
    return pass.otherRateText;
}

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

// Where the user finds a video object in the editor: its layer and start
// frame, 0-based as the editor gives them.
struct ObjectPlace {
    int layer;
    int start;
};

// Where the object is, counted from 1 as the editor shows it, appended.
void AppendObjectText(Pass& pass, const ObjectPlace& place, std::wstring_view path, std::wstring* out)
{
    AppendPieces(pass.objectText, {WideDigits(int64_t{place.layer} + 1), WideDigits(int64_t{place.start} + 1), path},
                 out);
}

// A log line, "cueHarvest連携: ", what was found, then where; what was found
// already in pass.line after the name.
void LogLine(Pass& pass, bool problem, const ObjectPlace& place, std::wstring_view path)
{
    pass.line += L' ';
    AppendObjectText(pass, place, path, &pass.line);
    Log(pass.host.logger, problem, pass.line.c_str());
}

// Starts the log line with the plug-in's name.
std::wstring& StartLine(Pass& pass)
{
    pass.line.assign(pluginName).append(L": ");
    return pass.line;
}

// A problem for the message box, the object above what is wrong; and its log
// line, after what else the line says first.
void Problem(Pass& pass, const ObjectPlace& place, std::wstring_view path, std::wstring_view text,
             std::wstring_view before = {})
{
    std::wstring where;
    AppendObjectText(pass, place, path, &where);
    pass.report->problems.push_back(where + L"\n" + std::wstring(text));
    StartLine(pass).append(before).append(text);
    LogLine(pass, true, place, path);
}

// Whether the host's memo of a frame shows a mark that its list left out.
bool ShowsMark(const wchar_t* memo)
{
    return memo != nullptr && memo[0] != L'\0';
}

// A video object the command visited: why it was skipped, or where its
// list's entries land and, once read, which reading holds them.
struct Visit {
    ObjectPlace place;
    // Where skipped, and only then: the video's path and why, apart, so that
    // the visits of a run of many objects take little room.
    struct Skipped {
        std::wstring path;
        std::wstring problem;
    };
    std::unique_ptr<Skipped> skip;
    // Where placed: the video's name, UTF-8, and what is known of it.
    const std::string* file = nullptr;
    const VideoFile* video = nullptr;
    ShownFrames shown{0, -1, 0};  // where placed: the video frames it shows, and where
    size_t list = 0;    // its video's reading
    size_t object = 0;  // its place among that reading's objects
};

// A video's list, read once, at the first visit that plays it, and let go
// after the last, so that the lists of videos apart in the run are not held
// at once.
struct Reading {
    const std::string* file;
    std::vector<ShownFrames> shown;  // of the visits that play it, in their order
    size_t unmarked = 0;              // visits yet to mark
    bool opened = false;
    ListOpen open = ListOpen::Opened;
    VideoList list;
};

// Asks the editor about one video object and places it; a skip is told
// later, in the order visited.
void PlaceVideoObject(Pass& pass, OBJECT_HANDLE handle, std::vector<Visit>* visits)
{
    EDIT_SECTION* edit = pass.edit;
    CONFIG_HANDLE* config = pass.host.config;
    ++pass.report->videos;
    FrameRate scene{edit->info->rate, edit->info->scale};
    VideoObject& object = pass.object;
    ReadVideoObject(edit, handle, pass.controls, &object);
    const OBJECT_LAYER_FRAME& span = object.span;
    Visit& visit = visits->emplace_back();
    visit.place = {span.layer, span.start};
    auto skip = [&](std::wstring path, std::wstring text) {
        visit.skip = std::make_unique<Visit::Skipped>(Visit::Skipped{std::move(path), std::move(text)});
    };

    if (!object.file || object.file->empty()) {
        skip(L"?", Say(config, Text::SkipFileName));
        return;
    }
    auto [named, added] = pass.files.try_emplace(*object.file);
    const std::string& file = named->first;
    VideoFile& video = named->second;
    if (added) {
        video.name = WideFromUtf8(file.c_str(), &video.valid);
        if (video.valid && IsFullListPath(file.c_str())) {
            video.listPath = WideFromUtf8(ListPathOf(file).c_str());
            // What the editor says of a file is the same for every object
            // that plays it.
            VIDEO_INFO info{};
            video.facts = {false, {0, 0}, 0};
            CACHE_HANDLE* cache = pass.host.cache;
            if (cache != nullptr && cache->get_video_file_info != nullptr &&
                cache->get_video_file_info(video.name.c_str(), &info, static_cast<int>(sizeof info))) {
                video.facts = {true, {info.rate, info.scale}, info.frame_num};
            }
        }
    }
    if (!video.valid) {
        skip(video.name, Say(config, Text::SkipFileName));
        return;
    }
    if (!IsFullListPath(file.c_str())) {
        skip(video.name, Say(config, Text::SkipNotFullPath));
        return;
    }

    const VideoFacts& facts = video.facts;
    Placement placement = PlaceObject(object, scene, facts);
    if (placement.skip != Skip::None) {
        ControlAbove control = object.controls.reaching.value_or(ControlAbove{0, 0});
        bool rates = placement.skip == Skip::OtherRate;
        skip(video.name, Say(config, SkipText(placement.skip),
                             {{L"layer", WideDigits(int64_t{span.layer} + 1)},
                              {L"video_rate", rates ? RateFor(pass, facts.rate) : std::wstring()},
                              {L"scene_rate", rates ? pass.sceneRate : std::wstring()},
                              {L"control_layer", WideNumber(int64_t{control.layer} + 1)},
                              {L"control_frame", WideNumber(int64_t{control.start} + 1)}}));
        return;
    }
    visit.file = &file;
    visit.video = &video;
    visit.shown = ShownByObject(span.start, span.end, placement.shift, facts.frames);
}

// Each video's reading, and each visit's place in it.
void GatherReadings(std::vector<Visit>& visits, std::vector<Reading>* readings)
{
    std::map<const VideoFile*, size_t> readingOf;
    // Visits of one video mostly come together: the last one's, at once.
    const VideoFile* lastVideo = nullptr;
    size_t lastReading = 0;
    for (Visit& visit : visits) {
        if (visit.skip) {
            continue;
        }
        if (visit.video != lastVideo) {
            auto [found, added] = readingOf.try_emplace(visit.video, readings->size());
            if (added) {
                readings->emplace_back().file = visit.file;
            }
            lastVideo = visit.video;
            lastReading = found->second;
        }
        Reading& reading = (*readings)[lastReading];
        visit.list = lastReading;
        visit.object = reading.shown.size();
        reading.shown.push_back(visit.shown);
        ++reading.unmarked;
    }
}

// Marks what one visit's list gives, or tells why not.
void MarkVisit(Pass& pass, Visit& visit, std::vector<Reading>& readings)
{
    EDIT_SECTION* edit = pass.edit;
    CONFIG_HANDLE* config = pass.host.config;
    if (visit.skip) {
        Problem(pass, visit.place, visit.skip->path, visit.skip->problem);
        return;
    }
    const std::wstring& path = visit.video->listPath;
    Reading& reading = readings[visit.list];
    if (!reading.opened) {
        reading.opened = true;
        ListFile listFile;
        reading.open = ListFileOpenUtf8(ListPathOf(*reading.file).c_str(), &listFile);
        if (reading.open == ListOpen::Opened) {
            ReadVideoList(std::move(listFile), reading.shown, &reading.list);
        }
    }
    switch (reading.open) {
    case ListOpen::Opened:
        break;
    case ListOpen::Missing:
        Problem(pass, visit.place, path, Say(config, Text::ListMissing));
        return;
    case ListOpen::Busy:
        Problem(pass, visit.place, path, Say(config, Text::ListBusy));
        return;
    case ListOpen::Failed:
        Problem(pass, visit.place, path, Say(config, Text::ListCannotOpen));
        return;
    }
    const VideoList& list = reading.list;
    std::wstring memo;
    auto* setMark = edit->set_mark_frame;
    auto* getMemo = edit->get_mark_frame_memo;
    MarkCounts marks;
    pass.run.MarkListed(
        list.listed, visit.object,
        [&](int64_t timelineFrame, int64_t bit) {
            auto frame = static_cast<int>(timelineFrame);
            if (ShowsMark(getMemo(frame))) {
                return FrameMarked::Before;
            }
            if (!list.HasMemos(bit)) {
                setMark(frame, L"");
                return FrameMarked::Now;
            }
            FrameMemo(list, bit, &memo);
            setMark(frame, memo.c_str());
            return FrameMarked::Now;
        },
        &marks);

    bool readFailed = list.listed.readFailed;
    const int64_t outside = list.listed.entries - list.listed.EntriesIn(visit.object);
    if (--reading.unmarked == 0) {
        reading.list = VideoList();
    }
    std::wstring& line = StartLine(pass);
    AppendPieces(pass.logCounts,
                 {WideDigits(marks.now), WideDigits(marks.before), WideDigits(marks.earlier), WideDigits(outside),
                  RateFor(pass, visit.video->facts.rate), pass.sceneRate},
                 &line);
    if (!readFailed) {
        LogLine(pass, false, visit.place, path);
        return;
    }
    std::wstring counts = line.substr(std::char_traits<wchar_t>::length(pluginName) + 2) + L" ";
    Problem(pass, visit.place, path, Say(config, Text::ListReadFailed), counts);
}

// The video objects the command looks at, in the order it looks.
void VisitObjects(EDIT_SECTION* edit, CommandScope scope, std::vector<OBJECT_HANDLE>* videos)
{
    auto visit = [&](OBJECT_HANDLE object) {
        if (edit->count_object_effect(object, effectVideo) > 0) {
            videos->push_back(object);
        }
    };
    if (scope == CommandScope::Selected) {
        int selected = edit->get_selected_object_num();
        if (selected <= 0) {
            if (OBJECT_HANDLE focus = edit->get_focus_object()) {
                visit(focus);
            }
        }
        for (int n = 0; n < selected; ++n) {
            OBJECT_HANDLE object = edit->get_selected_object(n);
            if (object == nullptr) {
                break;
            }
            visit(object);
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
            visit(object);
            if (span.end == INT_MAX) {
                break;
            }
            frame = span.end + 1;
        }
    }
}

// The frames of each layer that lie above a video: from the first start to
// the last end of the videos below it; none past the last video's layer.
std::vector<SceneControls::Walk> WalksAbove(EDIT_SECTION* edit, const std::vector<OBJECT_HANDLE>& videos)
{
    std::vector<SceneControls::Walk> walks;
    for (OBJECT_HANDLE video : videos) {
        OBJECT_LAYER_FRAME span = edit->get_object_layer_frame(video);
        if (span.layer <= 0 || span.end < span.start) {
            continue;
        }
        if (walks.size() < static_cast<size_t>(span.layer)) {
            walks.resize(static_cast<size_t>(span.layer), {INT_MAX, INT_MIN});
        }
        SceneControls::Walk& above = walks[static_cast<size_t>(span.layer) - 1];
        above.first = std::min(above.first, span.start);
        above.last = std::max(above.last, span.end);
    }
    // A layer lies above every video below it, not just those just below.
    for (size_t layer = walks.size(); layer-- > 1;) {
        walks[layer - 1].first = std::min(walks[layer - 1].first, walks[layer].first);
        walks[layer - 1].last = std::max(walks[layer - 1].last, walks[layer].last);
    }
    return walks;
}

// Every video object first, then each video's list once, then the marks, in
// the order the objects were visited.
void MarkAll(Pass& pass, CommandScope scope)
{
    EDIT_SECTION* edit = pass.edit;
    std::vector<int> listed;
    int markCount = edit->get_mark_frame_list(nullptr, 0);
    if (markCount > 0) {
        listed.resize(static_cast<size_t>(markCount));
        int got = edit->get_mark_frame_list(listed.data(), markCount);
        // A host that fills fewer than it counted leaves the rest unwritten.
        listed.resize(static_cast<size_t>(std::clamp(got, 0, markCount)));
    }

    std::vector<OBJECT_HANDLE> videos;
    VisitObjects(edit, scope, &videos);
    // The time controls above any of them, asked about once.
    pass.controls = FindSceneControls(edit, WalksAbove(edit, videos));
    pass.sceneRate = WideRate({edit->info->rate, edit->info->scale});
    pass.objectText = Pieces(pass.host.config, Text::Object, {L"layer", L"frame", L"path"});
    pass.logCounts = Pieces(pass.host.config, Text::LogCounts,
                            {L"marked", L"already", L"earlier", L"outside", L"video_rate", L"scene_rate"});
    std::vector<Visit> visits;
    visits.reserve(videos.size());
    for (OBJECT_HANDLE video : videos) {
        PlaceVideoObject(pass, video, &visits);
    }
    std::vector<OBJECT_HANDLE>().swap(videos);
    std::vector<Reading> readings;
    GatherReadings(visits, &readings);
    // Marks go only where a list can put them: the run covers those frames,
    // and the mark list's marks among them.
    std::vector<ShownFrames> shown;
    for (const Visit& visit : visits) {
        if (!visit.skip) {
            shown.push_back(visit.shown);
        }
    }
    pass.run.Cover(shown);
    for (int frame : listed) {
        pass.run.MarkedBefore(frame);
    }
    std::vector<int>().swap(listed);
    for (Visit& visit : visits) {
        MarkVisit(pass, visit, readings);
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
    Pass pass{edit, host, report, {}, {}, {}, {}, {}, {0, 0}, {}, {}, {}, {}};
    try {
        MarkAll(pass, scope);
    } catch (...) {
        // The standard library throws only for want of memory here
        // (bad_alloc, or a length past what can be allocated).
        report->outOfMemory = true;
        LogOnStack(host, Text::LogOutOfMemory);
    }
    report->marked = static_cast<int>(pass.run.total.now);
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
