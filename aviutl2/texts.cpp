#include "texts.h"

const wchar_t menuSelected[] = L"cueHarvestのリストでマークを付ける";
const wchar_t menuScene[] = L"cueHarvestのリストでマークを付ける（すべての動画）";

// Each skip is a whole sentence of its own, for the languages whose grammar
// would join the two otherwise.
#define SKIPPED(reason) L"このオブジェクトはスキップしました。" reason

const wchar_t* TextKey(Text text)
{
    switch (text) {
    case Text::Refused:
        return L"AviUtl2 が編集を受け付けませんでした（出力中など）。マークは付けていません。\\n"
               L"少し待ってから、もう一度実行してください。";
    case Text::NoVideoSelected:
        return L"選択したオブジェクトに動画ファイルのオブジェクトがありません。";
    case Text::NoVideoInScene:
        return L"シーンに動画ファイルのオブジェクトがありません。";
    case Text::NoNewMarks:
        return L"新しく付けたマークはありません。リストのフレームはすべてマーク済みか、オブジェクトの範囲外でした。";
    case Text::MarkedOne:
        return L"1 フレームにマークを付けました。";
    case Text::MarkedMany:
        return L"{count} フレームにマークを付けました。";
    case Text::MoreInLog:
        return L"ほかに {count} 件あります。AviUtl2 のログを見てください。";
    case Text::OutOfMemory:
        return L"メモリが足りないため、コマンドを途中で止めました。\\nそれまでに付けたマークは残っています。";
    case Text::ResultLostMarked:
        return L"マークを付けましたが、メモリが足りないため結果を表示できません。";
    case Text::ResultLostNothing:
        return L"マークは付けていません。メモリが足りないため理由を表示できません。";
    case Text::Object:
        return L"レイヤー {layer}、開始フレーム {frame}: {path}";
    case Text::ListMissing:
        return L"動画と同じフォルダにフレームリストがありません。";
    case Text::ListBusy:
        return L"フレームリストは書き込み中です。書き終わってから、もう一度実行してください。";
    case Text::ListCannotOpen:
        return L"フレームリストを開けません（アクセス権がない、フォルダであるなど）。";
    case Text::ListReadFailed:
        return L"フレームリストの読み込みが途中で失敗しました。読めた行のフレームにはマークを付けました。"
               L"もう一度実行してください。";
    case Text::SkipFileName:
        return SKIPPED(L"動画のファイル名を読み取れません。");
    case Text::SkipNotFullPath:
        return SKIPPED(L"動画のパスが完全なパスではありません（%AppData% などの変数や相対パス）。");
    case Text::SkipSceneRate:
        return SKIPPED(L"シーンのフレームレートを取得できません。");
    case Text::SkipObjectSpan:
        return SKIPPED(L"オブジェクトの長さを取得できません。");
    case Text::SkipSpeedUnreadable:
        return SKIPPED(L"再生速度の値を読み取れません。");
    case Text::SkipOtherSpeed:
        return SKIPPED(L"再生速度が 100 ではありません。");
    case Text::SkipPositionUnreadable:
        return SKIPPED(L"再生位置の値を読み取れません。");
    case Text::SkipStaticPosition:
        return SKIPPED(L"再生位置が「移動無し」です。");
    case Text::SkipOtherMovement:
        return SKIPPED(L"再生位置の移動方法が「再生範囲」ではありません。");
    case Text::SkipNoVideoInfo:
        return SKIPPED(L"AviUtl2 が動画の情報を読めません（ファイルがない、読めない形式など）。");
    case Text::SkipOtherRate:
        return SKIPPED(L"動画のフレームレート（{video_rate}）がシーン（{scene_rate}）と違います。"
                       L"シーンの設定で、フレームレートを動画と同じ値にしてください。");
    case Text::SkipStartBeforeVideo:
        return SKIPPED(L"再生位置の開始が動画の先頭より前です。");
    case Text::SkipSceneRateTooHigh:
        return SKIPPED(L"シーンのフレームレートが 1000 fps を超えているため、再生位置（秒の小数 3 桁）からは"
                       L"開始のフレームを決められません。");
    case Text::SkipStartBetweenFrames:
        return SKIPPED(L"再生位置の開始がフレームの区切りにありません。");
    case Text::SkipSpanMismatch:
        return SKIPPED(L"再生位置の範囲がオブジェクトの長さと合いません。");
    case Text::LogCounts:
        return L"新しいマーク {marked}、マーク済み {already}、範囲外 {outside}（動画 {video_rate}、シーン {scene_rate}）。";
    case Text::LogOutOfMemory:
        return L"メモリが足りないため、コマンドを途中で止めました。";
    case Text::Count:
        break;
    }
    return L"";
}

namespace {

// What translate gives for the key, or the key.
const wchar_t* Lookup(CONFIG_HANDLE* config, Text text)
{
    const wchar_t* key = TextKey(text);
    if (config == nullptr || config->translate == nullptr) {
        return key;
    }
    const wchar_t* found = config->translate(config, key);
    return found != nullptr ? found : key;
}

}  // namespace

std::wstring Say(CONFIG_HANDLE* config, Text text, std::initializer_list<Fill> fills)
{
    // Copied at once: the host's text lasts only until the language changes.
    const std::wstring found = Lookup(config, text);
    std::wstring out;
    out.reserve(found.size());
    for (size_t at = 0; at < found.size(); ++at) {
        wchar_t c = found[at];
        if (c == L'\\' && at + 1 < found.size() && found[at + 1] == L'n') {
            out += L'\n';
            ++at;
            continue;
        }
        if (c == L'{') {
            size_t close = found.find(L'}', at);
            const Fill* match = nullptr;
            for (const Fill& fill : fills) {
                if (close != std::wstring::npos && found.compare(at + 1, close - at - 1, fill.name) == 0) {
                    match = &fill;
                }
            }
            if (match != nullptr) {
                out += match->value;
                at = close;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void SayInto(CONFIG_HANDLE* config, Text text, wchar_t* buffer, size_t size)
{
    if (size == 0) {
        return;
    }
    const wchar_t* found = Lookup(config, text);
    size_t out = 0;
    for (; *found != L'\0' && out + 1 < size; ++found) {
        if (found[0] == L'\\' && found[1] == L'n') {
            buffer[out++] = L'\n';
            ++found;
        } else {
            buffer[out++] = *found;
        }
    }
    buffer[out] = L'\0';
}
