/*
 * Turns a Text value into the sentence the user reads. TextKey gives the Japanese key and Lookup
 * swaps in the editor's translation when there is one. Walk then cuts that text into runs, line
 * breaks and names for its two callers: SayAppend writes the result straight out, while Pieces
 * stores the cuts so that AppendPieces can replay them without another lookup. SayInto goes round
 * Walk and fills a fixed buffer with its own short loop, so a change to how line breaks are read
 * has to be made in both places.
 */
#include "texts.h"

#include <algorithm>
#include <cwchar>

const wchar_t menuSelected[] = L"cueHarvestのリストでマークを付ける";
const wchar_t menuScene[] = L"cueHarvestのリストでマークを付ける（すべての動画）";

// Each skip is a whole sentence of its own, for the languages whose grammar
// would join the two otherwise.
#define SKIPPED(reason) L"このオブジェクトはスキップしました。" reason

// The literals are lookup keys as well as fallback texts: changing one character changes what
// translate is asked for. Adjacent literals join into one key, and the returned pointer stays
// valid for the whole run.
const wchar_t* TextKey(Text text)
{
    switch (text) {
    case Text::Refused:
        return L"AviUtl2 が編集を受け付けませんでした（ファイル出力中など）。マークは付けていません。\\n"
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
        return L"ほかに {count} 件の問題があります。AviUtl2 のログを見てください。";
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
        return L"フレームリストを開けません（アクセス権がない、同じ名前のフォルダがあるなど）。";
    case Text::ListReadFailed:
        return L"フレームリストの読み込みが途中で失敗しました。読めた行のフレームにはマークを付けました。"
               L"もう一度実行してください。";
    case Text::SkipFileName:
        // SKIPPED joins its sentence and the reason at compile time, so the pair is a single key
        // and the reason has to be a string literal.
        return SKIPPED(L"動画のファイル名を読み取れません。");
    case Text::SkipNotFullPath:
        return SKIPPED(L"動画のパスがフルパスではありません（%AppData% などの変数や相対パス）。");
    case Text::SkipSceneRate:
        return SKIPPED(L"シーンのフレームレートを取得できません。");
    case Text::SkipObjectSpan:
        return SKIPPED(L"オブジェクトの長さを取得できません。");
    case Text::SkipLayerHidden:
        return SKIPPED(L"レイヤー {layer} が非表示になっています。");
    case Text::SkipTimeControlEffect:
        return SKIPPED(L"時間制御(オブジェクト)が付いているため、動画のフレームがどこに映るか決められません。"
                       L"時間制御(オブジェクト)を外すか、外したコピーにマークを付けてください。");
    case Text::SkipTimeControlAbove:
        return SKIPPED(L"レイヤー {control_layer}、開始フレーム {control_frame} の時間制御(オブジェクト)がこの動画に"
                       L"かかっているため、動画のフレームがどこに映るか決められません。動画を時間制御(オブジェクト)の"
                       L"届かない所に置いてください（対象レイヤー数より下のレイヤーか、時間制御(オブジェクト)の"
                       L"フレームの外）。");
    case Text::SkipControlsUnanswered:
        return SKIPPED(L"上のレイヤーのオブジェクトについて AviUtl2 から筋の通らない答えが返ったため、"
                       L"時間制御(オブジェクト)がこの動画にかかっているか決められません。");
    case Text::SkipOtherTrack:
        return SKIPPED(L"動画ファイルの「トラック」が 0 ではありません。マークを付けられるのは、トラック 0 の"
                       L"動画だけです。");
    case Text::SkipFpsAdjusted:
        return SKIPPED(L"動画ファイルの「fps調整」が 0 ではありません。このプラグインは fps調整 の働きを知らないため、"
                       L"0 の動画にだけマークを付けます。");
    case Text::SkipMidPoints:
        return SKIPPED(L"オブジェクトに中間点があります。マークを付けられるのは、中間点のない（区間が 1 つの）"
                       L"オブジェクトだけです。");
    case Text::SkipSpeedUnreadable:
        return SKIPPED(L"再生速度の値を読み取れません。");
    case Text::SkipSpeedMoves:
        return SKIPPED(L"再生速度が一定の 100 ではありません（値が動きます）。");
    case Text::SkipOtherSpeed:
        return SKIPPED(L"再生速度が 100 ではありません。");
    case Text::SkipPositionUnreadable:
        return SKIPPED(L"再生位置の値を読み取れません。");
    case Text::SkipStaticPosition:
        return SKIPPED(L"再生位置が「移動無し」です。");
    case Text::SkipOtherMovement:
        return SKIPPED(L"再生位置の移動方法が「再生範囲」ではありません。");
    case Text::SkipUnknownSetting:
        return SKIPPED(L"再生位置に、このプラグインの知らない設定があります。");
    case Text::SkipTrackUnreadable:
        return SKIPPED(L"再生位置か再生速度の動き方を AviUtl2 から取得できません。");
    case Text::SkipPositionTimeControl:
        return SKIPPED(L"再生位置が時間制御されています。再生位置の時間制御を外してください。");
    case Text::SkipPositionAccelerates:
        return SKIPPED(L"再生位置に加速か減速が付いています。加速と減速を外してください。");
    case Text::SkipNoVideoInfo:
        return SKIPPED(L"AviUtl2 が動画の情報を読めません（ファイルがない、読めない形式など）。");
    case Text::SkipOtherRate:
        return SKIPPED(L"動画とシーンのフレームレートが違います。動画: {video_rate}、シーン: {scene_rate}。"
                       L"シーンの設定で、フレームレートを動画と同じ値にしてから、動画を置き直してください。");
    case Text::SkipStartBeforeVideo:
        return SKIPPED(L"再生位置の開始が動画の先頭より前です。");
    case Text::SkipSceneRateTooHigh:
        return SKIPPED(L"シーンのフレームレートが 500 fps 以上のため、再生位置（秒の小数 3 桁）からは"
                       L"フレームを決められません。");
    case Text::SkipStartBetweenFrames:
        return SKIPPED(L"再生位置の開始がフレームの区切りにありません。");
    case Text::SkipSpanMismatch:
        return SKIPPED(L"再生位置の範囲がオブジェクトの長さと合いません。");
    case Text::LogCounts:
        return L"新しいマーク {marked}、マーク済み {already}、先のオブジェクトで数えた {earlier}、範囲外 {outside}"
               L"（動画 {video_rate}、シーン {scene_rate}）。";
    case Text::LogRefused:
        return L"AviUtl2 が編集を受け付けませんでした（ファイル出力中など）。マークは付けていません。";
    case Text::LogOutOfMemory:
        return L"メモリが足りないため、コマンドを途中で止めました。";
    case Text::Count:
        break;
    }
    // Empty rather than null, because Walk's view and SayInto's loop both read through the pointer
    // without a check.
    return L"";
}

namespace {

// What translate gives for the key, or the key: a text that is missing or
// empty would leave a box or a line saying nothing.
const wchar_t* Lookup(CONFIG_HANDLE* config, Text text)
{
    const wchar_t* key = TextKey(text);
    if (config == nullptr || config->translate == nullptr) {
        return key;
    }
    const wchar_t* found = config->translate(config, key);
    // The pointer is either a literal or the host's own text, so the caller must not free it.
    return found != nullptr && found[0] != L'\0' ? found : key;
}

// The first half of a UTF-16 pair (a lone one where wchar_t is wider).
bool IsHighSurrogate(wchar_t c)
{
    // The second half of a pair, 0xDC00 to 0xDFFF, gives false: of U+1F600, stored as D83D DE00,
    // only D83D counts.
    return c >= 0xD800 && c <= 0xDBFF;
}

}  // namespace

std::wstring Say(CONFIG_HANDLE* config, Text text, std::initializer_list<Fill> fills)
{
    std::wstring out;
    SayAppend(config, text, fills, &out);
    return out;
}

namespace {

// Names a text is filled with at most; a text has a few.
constexpr size_t mostNames = 16;

// Walks a looked-up text: each run of it to text(run), \n as a line break,
// and each {name} among the names to name(its place). A name is looked for
// only this far past a brace, so that a text of many braces costs no more
// than one of letters.
template <typename TextRun, typename Name>
void Walk(std::wstring_view found, const std::wstring_view* names, size_t count, TextRun text, Name name)
{
    // Limits the search for a closing brace. With "count" as the longest name, longest is 5, and a
    // brace at 0 has its partner looked for up to place 6, just where {count} closes.
    size_t longest = 0;
    for (size_t n = 0; n < count; ++n) {
        longest = std::max(longest, names[n].size());
    }
    // Nothing advances in the loop header, so each branch below has to move at forward or leave.
    for (size_t at = 0; at < found.size();) {
        size_t stop = at;
        while (stop < found.size() && found[stop] != L'{' && found[stop] != L'\\') {
            ++stop;
        }
        if (stop > at) {
            text(found.substr(at, stop - at));
        }
        // Has to come before found[at] is read, since a view has no terminator to land on.
        if (stop == found.size()) {
            break;
        }
        at = stop;
        if (found[at] == L'\\') {
            // A backslash before anything but n, or at the very end, stays as text. Two
            // backslashes and an n give one backslash and a line break, so a backslash cannot be
            // escaped.
            bool lineBreak = at + 1 < found.size() && found[at + 1] == L'n';
            text(lineBreak ? std::wstring_view(L"\n") : std::wstring_view(L"\\"));
            at += lineBreak ? 2 : 1;
            continue;
        }
        size_t close = at + 1;
        // Stopping at another opening brace lets "{{count}" come out as a plain brace followed by
        // the filled-in name.
        while (close < found.size() && close - at <= longest + 1 && found[close] != L'}' && found[close] != L'{') {
            ++close;
        }
        size_t match = count;
        if (close < found.size() && found[close] == L'}') {
            const std::wstring_view wanted = found.substr(at + 1, close - at - 1);
            // There is no early exit, so if a name is given twice the later one wins.
            for (size_t n = 0; n < count; ++n) {
                if (names[n] == wanted) {
                    match = n;
                }
            }
        }
        if (match < count) {
            name(match);
            at = close + 1;
        } else {
            // Only the brace is passed on and the rest is read again as ordinary text, so an
            // unknown {foo} shows unchanged.
            text(std::wstring_view(L"{"));
            ++at;
        }
    }
}

}  // namespace

void SayAppend(CONFIG_HANDLE* config, Text text, std::initializer_list<Fill> fills, std::wstring* into)
{
    std::wstring_view names[mostNames];
    size_t count = 0;
    for (const Fill& fill : fills) {
        // Names past the limit are dropped and stay in the output in braces. The kept ones have no
        // gaps between them, so a place in names is also the place in fills that the second lambda
        // reads.
        if (count < mostNames) {
            names[count++] = fill.name;
        }
    }
    // The host's text lasts until the language changes, which it cannot
    // while this runs.
    const std::wstring_view found = Lookup(config, text);
    std::wstring& out = *into;
    // Makes room for the text but not for the values. This may move the string's storage, so no
    // fill's value may be a view into *into.
    out.reserve(out.size() + found.size());
    Walk(
        found, names, count, [&](std::wstring_view run) { out.append(run); },
        [&](size_t n) { out.append(fills.begin()[n].value); });
}

TextPieces Pieces(CONFIG_HANDLE* config, Text text, std::initializer_list<const wchar_t*> names)
{
    std::wstring_view measured[mostNames];
    size_t count = 0;
    for (const wchar_t* name : names) {
        if (count < mostNames) {
            measured[count++] = name;
        }
    }
    TextPieces pieces;
    Walk(
        Lookup(config, text), measured, count,
        [&](std::wstring_view run) {
            // The piece is recorded before the run is appended, while text.size() is still the
            // run's start. "a {x} b" with the name x gives {0, 2, -1}, {0, 0, 0}, {2, 2, -1} and
            // the text "a  b". Offsets stay right when the string grows or is copied, where views
            // would not.
            pieces.pieces.push_back({pieces.text.size(), run.size(), -1});
            pieces.text.append(run);
        },
        [&](size_t n) { pieces.pieces.push_back({0, 0, static_cast<int>(n)}); });
    return pieces;
}

void AppendPieces(const TextPieces& pieces, std::initializer_list<std::wstring_view> values, std::wstring* out)
{
    for (const TextPieces::Piece& piece : pieces.pieces) {
        if (piece.name < 0) {
            out->append(pieces.text, piece.at, piece.size);
        } else if (static_cast<size_t>(piece.name) < values.size()) {
            // A name whose place has no value adds nothing, braces included.
            out->append(values.begin()[piece.name]);
        }
    }
}

void SayInto(CONFIG_HANDLE* config, Text text, wchar_t* buffer, size_t size)
{
    if (size == 0) {
        return;
    }
    const wchar_t* found = Lookup(config, text);
    size_t out = 0;
    // The size counts wchar_t, not bytes, and one is held back for the terminator.
    for (; *found != L'\0' && out + 1 < size; ++found) {
        // Reading found[1] stays in bounds because found[0] is not the terminator. The extra step
        // here and the loop's own pass over both characters.
        if (found[0] == L'\\' && found[1] == L'n') {
            buffer[out++] = L'\n';
            ++found;
        } else {
            buffer[out++] = *found;
        }
    }
    // Cut short: never end on the first half of a pair.
    if (*found != L'\0' && out > 0 && IsHighSurrogate(buffer[out - 1])) {
        // With room for 3, "a" and a pair first give "a" and the pair's first half; stepping back
        // lets the terminator overwrite that half, leaving "a".
        --out;
    }
    buffer[out] = L'\0';
}
