#include "mark_command.h"

#include <climits>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "frame_list_reader.h"
#include "list_open.h"
#include "placement.h"
#include "wide_text.h"

const wchar_t pluginName[] = L"cueHarvest連携";

namespace {

// The host's own effect and item names for a video placed on the timeline.
constexpr wchar_t effectVideo[] = L"動画ファイル";
constexpr wchar_t itemFile[] = L"ファイル";
constexpr wchar_t itemPosition[] = L"再生位置";
constexpr wchar_t itemSpeed[] = L"再生速度";

// A problem's texts shown at most this many at a time; the log has them all.
constexpr size_t problemsShown = 8;

struct Texts {
    const wchar_t* japanese;
    const wchar_t* english;
};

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
    case Skip::SpanMismatch:
        return {L"再生位置の範囲がオブジェクトの長さと合いません（切り詰めたオブジェクトなど）",
                L"its playback range does not match the object's length (a trimmed object, say)"};
    case Skip::None:
        break;
    }
    return {L"", L""};
}

std::wstring FpsText(int rate, int scale)
{
    if (rate <= 0 || scale <= 0) {
        return L"? fps";
    }
    if (rate % scale == 0) {
        return WideNumber(rate / scale) + L" fps";
    }
    int64_t thousandths = (static_cast<int64_t>(rate) * 1000 + scale / 2) / scale;
    std::wstring fraction = WideNumber(thousandths % 1000);
    fraction.insert(0, 3 - fraction.size(), L'0');
    return WideNumber(thousandths / 1000) + L"." + fraction + L" fps (" + WideNumber(rate) + L"/" +
           WideNumber(scale) + L")";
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
    LOG_HANDLE* logger;
    CommandReport* report;
    std::wstring fps;
    // Every frame that has a mark now: those marked before the command and
    // those it has marked.
    std::unordered_set<int> marked;
};

void Log(Pass& pass, bool problem, const std::wstring& line)
{
    if (pass.logger == nullptr) {
        return;
    }
    std::wstring message = std::wstring(pluginName) + L": " + line;
    auto write = problem ? pass.logger->warn : pass.logger->info;
    if (write == nullptr) {
        write = pass.logger->log;
    }
    if (write != nullptr) {
        write(pass.logger, message.c_str());
    }
}

// A problem for the message box: the path, then the Japanese, then the
// English; and its log line, after what else the line says of the path.
void Problem(Pass& pass, const std::wstring& path, const std::wstring& japanese,
             const std::wstring& english, const std::wstring& before = std::wstring())
{
    pass.report->problems.push_back(path + L"\n" + japanese + L"\n" + english);
    Log(pass, true, path + L": " + before + japanese + L" / " + english + L" (" + pass.fps + L")");
}

void MarkVideo(Pass& pass, OBJECT_HANDLE object)
{
    EDIT_SECTION* edit = pass.edit;
    ++pass.report->videos;
    std::string video;
    if (!ItemValue(edit, object, itemFile, &video) || video.empty()) {
        Problem(pass, L"?", L"このオブジェクトはスキップしました: 動画のファイル名を取得できません",
                L"This object was skipped: the video's file name cannot be read.");
        return;
    }
    std::wstring videoName = WideFromUtf8(video.c_str());
    std::wstring listName = videoName + L".txt";

    std::string position;
    std::string speed;
    bool havePosition = ItemValue(edit, object, itemPosition, &position);
    bool haveSpeed = ItemValue(edit, object, itemSpeed, &speed);
    OBJECT_LAYER_FRAME span = edit->get_object_layer_frame(object);
    Placement placement = PlaceVideo(havePosition ? position.c_str() : nullptr,
                                     haveSpeed ? speed.c_str() : nullptr, edit->info->rate,
                                     edit->info->scale, span.start, span.end);
    if (placement.skip != Skip::None) {
        Texts why = SkipTexts(placement.skip);
        Problem(pass, videoName, std::wstring(L"このオブジェクトはスキップしました: ") + why.japanese,
                std::wstring(L"This object was skipped: ") + why.english + L".");
        return;
    }

    ListFileHandle file;
    switch (OpenVideoList(video.c_str(), &file)) {
    case ListOpen::Opened:
        break;
    case ListOpen::Missing:
        Problem(pass, listName, L"動画の横にフレームリストがありません。",
                L"There is no frame list beside the video.");
        return;
    case ListOpen::Busy:
        Problem(pass, listName, L"フレームリストは書き込み中です。書き終わってから、もう一度実行してください。",
                L"The frame list is being written. Run the command again when it is done.");
        return;
    case ListOpen::Failed:
        Problem(pass, listName, L"フレームリストを開けません（アクセス権がない、フォルダであるなど）。",
                L"The frame list cannot be opened (no access, a folder, ...).");
        return;
    }

    FrameListReader reader;
    reader.Start(file);
    int newMarks = 0;
    int alreadyMarked = 0;
    int64_t outside = 0;
    std::unordered_set<int> listed;  // frames of this list that are marked now
    int32_t entry;
    while (reader.Next(&entry)) {
        int64_t frame = int64_t{span.start} + entry - placement.shift;
        if (frame < span.start || frame > span.end) {
            ++outside;
            continue;
        }
        int at = static_cast<int>(frame);
        if (!listed.insert(at).second) {
            continue;  // listed twice
        }
        if (pass.marked.count(at) != 0) {
            ++alreadyMarked;
            continue;
        }
        edit->set_mark_frame(at, L"");
        pass.marked.insert(at);
        ++newMarks;
    }
    bool readFailed = reader.ReadFailed();
    reader.Close();
    pass.report->marked += newMarks;

    std::wstring counts = L"マーク " + WideNumber(newMarks) + L"、マーク済み " + WideNumber(alreadyMarked) +
                          L"、範囲外 " + WideNumber(outside) + L" / marked " + WideNumber(newMarks) +
                          L", already marked " + WideNumber(alreadyMarked) + L", outside the object " +
                          WideNumber(outside);
    if (!readFailed) {
        Log(pass, false, listName + L": " + counts + L" (" + pass.fps + L")");
        return;
    }
    Problem(pass, listName,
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

}  // namespace

void RunMarkCommand(EDIT_SECTION* edit, CommandScope scope, LOG_HANDLE* logger,
                    CommandReport* report)
{
    Pass pass{edit, logger, report, FpsText(edit->info->rate, edit->info->scale), {}};
    int markCount = edit->get_mark_frame_list(nullptr, 0);
    if (markCount > 0) {
        std::vector<int> marks(static_cast<size_t>(markCount));
        int got = edit->get_mark_frame_list(marks.data(), markCount);
        for (int n = 0; n < got && n < markCount; ++n) {
            pass.marked.insert(marks[static_cast<size_t>(n)]);
        }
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
            MarkObject(pass, object);
            // The next object starts after this one; a span that does not
            // move on would find the same object for ever.
            if (span.end < frame || span.end == INT_MAX) {
                break;
            }
            frame = span.end + 1;
        }
    }
}

std::wstring MessageText(CommandScope scope, const CommandReport& report)
{
    if (report.refused) {
        return L"出力中のため、編集できませんでした。出力が終わってから、もう一度実行してください。\n"
               L"The editor is rendering output and refused the edit. Run the command again when it "
               L"is done.";
    }
    if (report.videos == 0) {
        return scope == CommandScope::Selected
                   ? L"選択したオブジェクトに動画ファイルのオブジェクトがありません。\n"
                     L"None of the selected objects is a video file object."
                   : L"シーンに動画ファイルのオブジェクトがありません。\n"
                     L"The scene has no video file object.";
    }
    if (report.problems.empty()) {
        if (report.marked > 0) {
            return std::wstring();
        }
        return L"新しく付けたマークはありません。リストのフレームはすべてマーク済みか、オブジェクトの範囲外でした。\n"
               L"No new marks: every frame of the lists was already marked or outside its object.";
    }
    std::wstring text = WideNumber(report.marked) + L" フレームにマークを付けました。\nMarked " +
                        WideNumber(report.marked) + (report.marked == 1 ? L" frame." : L" frames.");
    size_t shown = 0;
    for (const std::wstring& problem : report.problems) {
        if (shown == problemsShown) {
            size_t more = report.problems.size() - shown;
            text += L"\n\nほか " + WideNumber(static_cast<int64_t>(more)) +
                    L" 件はエディタのログを見てください。\n" + WideNumber(static_cast<int64_t>(more)) +
                    L" more: see the editor's log.";
            break;
        }
        text += L"\n\n" + problem;
        ++shown;
    }
    return text;
}
