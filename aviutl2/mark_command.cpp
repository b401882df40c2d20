#include "mark_command.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>

#include "frame_list_reader.h"
#include "host_names.h"
#include "list_file.h"
#include "placement.h"
#include "wide_text.h"

const wchar_t pluginName[] = L"cueHarvest連携";

const wchar_t outOfMemoryText[] =
    L"メモリが足りません。コマンドを途中で止めました。それまでに付けたマークは残っています。\n"
    L"The command stopped: not enough memory. The marks set before it stopped stay.";

namespace {

// A problem's texts shown at most this many at a time; the log has them all.
constexpr size_t problemsShown = 8;

struct Texts {
    const wchar_t* japanese;
    const wchar_t* english;
};

constexpr Texts notFullPath = {
    L"動画のパスが完全なパスではありません（%AppData% などの変数や相対パス）",
    L"the video's path is not a full path (a folder variable such as %AppData%, or a relative path)"};

Texts SkipTexts(Skip skip)
{
    switch (skip) {
    case Skip::BadSceneRate:
        return {L"シーンのフレームレートを取得できません", L"the scene's frame rate cannot be read"};
    case Skip::BadObjectSpan:
        return {L"オブジェクトの長さを取得できません", L"the object's span cannot be read"};
    case Skip::SpeedUnreadable:
        return {L"再生速度の値を読み取れません", L"its playback speed cannot be read"};
    case Skip::OtherSpeed:
        return {L"再生速度が 100 ではありません", L"its playback speed is not 100"};
    case Skip::PositionUnreadable:
        return {L"再生位置の値を読み取れません", L"its playback position cannot be read"};
    case Skip::StaticPosition:
        return {L"再生位置が動かない設定です", L"its playback position does not move"};
    case Skip::OtherMovement:
        return {L"再生位置の移動方法が「再生範囲」ではありません",
                L"its playback position does not move by 再生範囲 (play range)"};
    case Skip::NoVideoInfo:
        return {L"動画の情報を取得できません（ファイルがない、読めない形式など）",
                L"the editor cannot read this video's information (a missing file, a format it cannot read, ...)"};
    case Skip::StartBeforeVideo:
        return {L"再生位置の開始が動画の先頭より前です", L"its playback position starts before the video's start"};
    case Skip::SceneRateTooHigh:
        return {L"シーンのフレームレートが 1000 fps を超えていて、再生位置の小数 3 桁からはオブジェクトの開始フレームを決められません",
                L"the scene's frame rate is above 1000 fps, too high to tell from its playback position's three "
                L"decimals which frame it starts on"};
    case Skip::StartBetweenFrames:
        return {L"再生位置の開始がフレームの区切りにありません",
                L"its playback position starts between two frames"};
    case Skip::SpanMismatch:
        return {L"再生位置の範囲がオブジェクトの長さと合いません",
                L"its playback range does not match the object's length"};
    case Skip::OtherRate:  // made with the rates, in MarkVideo
    case Skip::None:
        break;
    }
    return {L"", L""};
}

// Two rates as the user reads them, with their fractions when the two would
// otherwise read the same.
void RateTexts(FrameRate video, FrameRate scene, std::wstring* videoText, std::wstring* sceneText)
{
    *videoText = FpsText(video.rate, video.scale);
    *sceneText = FpsText(scene.rate, scene.scale);
    if (*videoText == *sceneText) {
        *videoText = FpsText(video.rate, video.scale, true);
        *sceneText = FpsText(scene.rate, scene.scale, true);
    }
}

// An item's value, copied at once: the host's text lasts only until the next
// such call. Null when the host gives none.
bool ItemValue(EDIT_SECTION* edit, OBJECT_HANDLE object, const wchar_t* item, std::string* value)
{
    const char* text = edit->get_object_item_value(object, effectVideo, item);
    if (text == nullptr) {
        return false;
    }
    *value = text;
    return true;
}

struct Pass {
    EDIT_SECTION* edit;
    CACHE_HANDLE* cache;
    LOG_HANDLE* logger;
    CommandReport* report;
    // Every frame the mark list named, and every frame this command marked:
    // ascending, each once.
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

// What each line about a video object says of it: how the user finds it in
// the editor (its layer and start frame, counted from 1 as the editor shows
// them), and its frame rates, once known.
struct Video {
    std::wstring label;
    std::wstring rates;
};

// A log line about the video at path: what it says, then the rates.
void LogVideo(Pass& pass, bool problem, const Video& video, const std::wstring& path, const std::wstring& text)
{
    std::wstring line =
        std::wstring(pluginName) + L": " + video.label + path + L": " + text + L" (" + video.rates + L")";
    Log(pass.logger, problem, line.c_str());
}

// A problem for the message box: the object and the path, the Japanese, then
// the English; and its log line, after what else the line says of the path.
void Problem(Pass& pass, const Video& video, const std::wstring& path, const std::wstring& japanese,
             const std::wstring& english, const std::wstring& before = std::wstring())
{
    pass.report->problems.push_back(video.label + path + L"\n" + japanese + L"\n" + english);
    LogVideo(pass, true, video, path, before + japanese + L" / " + english);
}

void Skipped(Pass& pass, const Video& video, const std::wstring& path, const std::wstring& japanese,
             const std::wstring& english)
{
    Problem(pass, video, path, L"このオブジェクトはスキップしました: " + japanese,
            L"This object was skipped: " + english + L".");
}

// The list's entries as the timeline frames they land on, inside the object
// and the video, in the list's order.
struct Frames {
    std::vector<int> frames;
    int64_t outside = 0;
    bool readFailed = false;
};

// Reads an opened list, and closes it whatever ends the read, running out of
// memory included.
struct OpenReader {
    explicit OpenReader(ListFileHandle file) { reader.Start(file); }
    ~OpenReader() { reader.Close(); }
    OpenReader(const OpenReader&) = delete;
    OpenReader& operator=(const OpenReader&) = delete;

    FrameListReader reader;
};

void ReadFrames(ListFileHandle file, const OBJECT_LAYER_FRAME& span, const Placement& placement, int videoFrames,
                Frames* out)
{
    OpenReader list(file);
    // Locals, which the calls to Next cannot touch, stay in registers.
    const int64_t offset = int64_t{span.start} - placement.shift;
    const int64_t first = span.start;
    const int64_t last = span.end;
    std::vector<int> frames;
    int64_t outside = 0;
    int32_t entry;
    while (list.reader.Next(&entry)) {
        int64_t frame = offset + entry;
        if (entry < 0 || entry >= videoFrames || frame < first || frame > last) {
            ++outside;
            continue;
        }
        frames.push_back(static_cast<int>(frame));
    }
    out->frames = std::move(frames);
    out->outside = outside;
    out->readFailed = list.reader.ReadFailed();
}

void SortUnique(std::vector<int>& frames)
{
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
}

// Puts the frames, all within span, in ascending order, each once. Where a
// bit for each frame of the span takes no more room than the frames do (a
// long list on a short object), they are sorted through those bits, in one
// pass; otherwise by comparison.
void SortFrames(std::vector<int>& frames, const OBJECT_LAYER_FRAME& span)
{
    uint64_t length = static_cast<uint64_t>(int64_t{span.end} - span.start + 1);
    if (length / 8 > frames.size() * sizeof(int)) {
        SortUnique(frames);
        return;
    }
    std::vector<uint64_t> bits(static_cast<size_t>(length / 64 + 1));
    for (int frame : frames) {
        uint64_t at = static_cast<uint64_t>(int64_t{frame} - span.start);
        bits[at / 64] |= uint64_t{1} << (at % 64);
    }
    frames.clear();
    for (size_t word = 0; word < bits.size(); ++word) {
        for (uint64_t rest = bits[word]; rest != 0; rest &= rest - 1) {
            int64_t at = static_cast<int64_t>(word * 64) + __builtin_ctzll(rest);
            frames.push_back(static_cast<int>(span.start + at));
        }
    }
}

// A path that names one file whatever the editor's working folder. Where the
// POSIX file layer stands in for Windows' (the native tests), its full paths
// count too.
bool IsFullPath(const char* path)
{
#ifdef _WIN32
    return IsFullWindowsPath(path);
#else
    return IsFullWindowsPath(path) || path[0] == '/';
#endif
}

// Whether the frame has a mark that the host's list left out: its memo shows it.
bool HasMemo(EDIT_SECTION* edit, int frame)
{
    const wchar_t* memo = edit->get_mark_frame_memo(frame);
    return memo != nullptr && memo[0] != L'\0';
}

void MarkVideo(Pass& pass, OBJECT_HANDLE object)
{
    EDIT_SECTION* edit = pass.edit;
    ++pass.report->videos;
    FrameRate scene{edit->info->rate, edit->info->scale};
    OBJECT_LAYER_FRAME span = edit->get_object_layer_frame(object);
    Video video;
    std::wstring layer = WideNumber(int64_t{span.layer} + 1);
    std::wstring start = WideNumber(int64_t{span.start} + 1);
    video.label = L"レイヤー " + layer + L"、開始フレーム " + start + L" (layer " + layer + L", start frame " + start +
                  L"): ";
    video.rates = L"シーン " + FpsText(scene.rate, scene.scale) + L" / scene " + FpsText(scene.rate, scene.scale);

    std::string file;
    if (!ItemValue(edit, object, itemFile, &file) || file.empty()) {
        Skipped(pass, video, L"?", L"動画のファイル名を取得できません", L"the video's file name cannot be read");
        return;
    }
    std::wstring videoName = WideFromUtf8(file.c_str());
    if (!IsFullPath(file.c_str())) {
        Skipped(pass, video, videoName, notFullPath.japanese, notFullPath.english);
        return;
    }

    std::string position;
    std::string speed;
    bool havePosition = ItemValue(edit, object, itemPosition, &position);
    bool haveSpeed = ItemValue(edit, object, itemSpeed, &speed);
    VIDEO_INFO info{};
    VideoFacts facts{false, {0, 0}, 0};
    if (pass.cache != nullptr && pass.cache->get_video_file_info != nullptr &&
        pass.cache->get_video_file_info(videoName.c_str(), &info, static_cast<int>(sizeof info))) {
        facts = {true, {info.rate, info.scale}, info.frame_num};
    }
    std::wstring videoRate;
    std::wstring sceneRate;
    if (facts.known && facts.rate.rate > 0 && facts.rate.scale > 0) {
        RateTexts(facts.rate, scene, &videoRate, &sceneRate);
        video.rates = L"動画 " + videoRate + L"、シーン " + sceneRate + L" / video " + videoRate + L", scene " +
                      sceneRate;
    }
    Placement placement = PlaceVideo(havePosition ? position.c_str() : nullptr,
                                     haveSpeed ? speed.c_str() : nullptr, scene, facts, span.start, span.end);
    if (placement.skip == Skip::OtherRate) {
        Skipped(pass, video, videoName,
                L"動画のフレームレート（" + videoRate + L"）がシーン（" + sceneRate +
                    L"）と違います。シーンの設定でフレームレートを動画に合わせてください",
                L"the video's frame rate (" + videoRate + L") differs from the scene's (" + sceneRate +
                    L"); set the scene's frame rate to the video's");
        return;
    }
    if (placement.skip != Skip::None) {
        Texts why = SkipTexts(placement.skip);
        Skipped(pass, video, videoName, why.japanese, why.english);
        return;
    }

    std::wstring listName = videoName + L".txt";
    ListFileHandle handle;
    switch (ListFileOpenUtf8((file + ".txt").c_str(), &handle)) {
    case ListOpen::Opened:
        break;
    case ListOpen::Missing:
        Problem(pass, video, listName, L"動画の横にフレームリストがありません。",
                L"There is no frame list beside the video.");
        return;
    case ListOpen::Busy:
        Problem(pass, video, listName,
                L"フレームリストは書き込み中です。書き終わってから、もう一度実行してください。",
                L"The frame list is being written. Run the command again when it is done.");
        return;
    case ListOpen::Failed:
        Problem(pass, video, listName, L"フレームリストを開けません（アクセス権がない、フォルダであるなど）。",
                L"The frame list cannot be opened (no access, a folder, ...).");
        return;
    }
    Frames list;
    ReadFrames(handle, span, placement, facts.frames, &list);
    SortFrames(list.frames, span);

    std::vector<int> added;
    // Room first, so that a frame marked is always a frame remembered.
    added.reserve(list.frames.size());
    int alreadyMarked = 0;
    for (int frame : list.frames) {
        if (std::binary_search(pass.marked.begin(), pass.marked.end(), frame) || HasMemo(edit, frame)) {
            ++alreadyMarked;
            continue;
        }
        edit->set_mark_frame(frame, L"");
        added.push_back(frame);
        ++pass.report->marked;
    }
    int newMarks = static_cast<int>(added.size());
    size_t before = pass.marked.size();
    pass.marked.insert(pass.marked.end(), added.begin(), added.end());
    std::inplace_merge(pass.marked.begin(), pass.marked.begin() + static_cast<ptrdiff_t>(before), pass.marked.end());

    std::wstring counts = L"マーク " + WideNumber(newMarks) + L"、マーク済み " + WideNumber(alreadyMarked) +
                          L"、範囲外 " + WideNumber(list.outside) + L" / marked " + WideNumber(newMarks) +
                          L", already marked " + WideNumber(alreadyMarked) + L", outside the object " +
                          WideNumber(list.outside);
    if (!list.readFailed) {
        LogVideo(pass, false, video, listName, counts);
        return;
    }
    Problem(pass, video, listName,
            L"フレームリストの読み込みが途中で失敗しました。読めた行のフレームにはマークを付けました。もう一度実行してください。",
            L"Reading the frame list failed partway. The frames of the lines read whole were marked; run the "
            L"command again.",
            counts + L"; ");
}

void MarkObject(Pass& pass, OBJECT_HANDLE object)
{
    if (pass.edit->count_object_effect(object, effectVideo) > 0) {
        MarkVideo(pass, object);
    }
}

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

    if (scope == CommandScope::Selected) {
        int selected = edit->get_selected_object_num();
        if (selected <= 0) {
            if (OBJECT_HANDLE focus = edit->get_focus_object()) {
                MarkObject(pass, focus);
            }
        }
        for (int n = 0; n < selected; ++n) {
            OBJECT_HANDLE object = edit->get_selected_object(n);
            if (object == nullptr) {
                break;
            }
            MarkObject(pass, object);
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
            MarkObject(pass, object);
            if (span.end == INT_MAX) {
                break;
            }
            frame = span.end + 1;
        }
    }
}

}  // namespace

void RunMarkCommand(EDIT_SECTION* edit, CACHE_HANDLE* cache, CommandScope scope, LOG_HANDLE* logger,
                    CommandReport* report) noexcept
{
    try {
        Pass pass{edit, cache, logger, report, {}};
        MarkAll(pass, scope);
    } catch (...) {
        // The standard library throws only for want of memory here
        // (bad_alloc, or a length past what can be allocated).
        report->outOfMemory = true;
        Log(logger, true, L"cueHarvest連携: メモリが足りません / not enough memory");
    }
}

std::wstring MessageText(CommandScope scope, const CommandReport& report)
{
    if (report.refused) {
        return L"AviUtl2 が今は編集を受け付けませんでした（出力中など）。もう一度実行してください。\n"
               L"AviUtl2 did not accept the edit just now (while rendering output, say). Run the command again.";
    }
    if (report.videos == 0 && !report.outOfMemory) {
        return scope == CommandScope::Selected
                   ? L"選択したオブジェクトに動画ファイルのオブジェクトがありません。\n"
                     L"None of the selected objects is a video file object."
                   : L"シーンに動画ファイルのオブジェクトがありません。\n"
                     L"The scene has no video file object.";
    }
    if (report.problems.empty() && !report.outOfMemory) {
        if (report.marked > 0) {
            return std::wstring();
        }
        return L"新しく付けたマークはありません。リストのフレームはすべてマーク済みか、オブジェクトの範囲外でした。\n"
               L"No new marks: every frame of the lists was already marked or outside its object.";
    }
    std::wstring text;
    if (report.marked > 0) {
        text = WideNumber(report.marked) + L" フレームにマークを付けました。\nMarked " + WideNumber(report.marked) +
               (report.marked == 1 ? L" frame." : L" frames.");
    }
    if (report.outOfMemory) {
        text += (text.empty() ? L"" : L"\n\n") + std::wstring(outOfMemoryText);
    }
    size_t shown = 0;
    for (const std::wstring& problem : report.problems) {
        if (shown == problemsShown) {
            size_t more = report.problems.size() - shown;
            text += L"\n\nほか " + WideNumber(static_cast<int64_t>(more)) + L" 件はエディタのログを見てください。\n" +
                    WideNumber(static_cast<int64_t>(more)) + L" more: see the editor's log.";
            break;
        }
        text += (text.empty() ? L"" : L"\n\n") + problem;
        ++shown;
    }
    return text;
}
