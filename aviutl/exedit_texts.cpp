// Compiled with -fexec-charset=CP932: every literal here is the editor's
// code page 932 in the built code.
#include "exedit_texts.h"

#include <cstring>

// Joined by the compiler as neighbouring literals, so reason must itself be a string literal.
#define SKIPPED(reason) "このオブジェクトはスキップしました。" reason
// Closes the texts of the refusals, which Run returns before it has marked anything. It does not
// fit a text used after marking has begun.
#define NOTHING_MARKED "マークは付けていません。"

// Returns literals, which need no memory and are never freed, so it also serves the out-of-memory
// message and the caption. A name in braces must match one the caller gives to Fill, since an
// unmatched one stays in the text as written.
const char* ExEditText(ExText text)
{
    switch (text) {
    case ExText::MenuName:
        return "cueHarvestのリストで拡張編集にマークを付ける";
    case ExText::BoxTitle:
        return "cueHarvest連携";
    case ExText::CaptionMarked:
        // SetCaption looks for {count} by itself, without Fill, so this text must keep exactly one
        // such field.
        return "拡張編集: {count} フレームにマークしました";
    case ExText::CaptionNothing:
        return "拡張編集: マークしていません";
    case ExText::ExEditMissing:
        return "拡張編集が読み込まれていません。拡張編集 0.92 を入れて AviUtl を起動し直してから、"
               "もう一度実行してください。" NOTHING_MARKED;
    case ExText::ExEditOtherVersion:
        return "このコマンドが読めるのは拡張編集 0.92 だけです。読み込まれているのは「{information}」"
               "です。" NOTHING_MARKED;
    case ExText::OtherScene:
        return "拡張編集のタイムラインに Root 以外のシーンが表示されています。Root を表示してから、"
               "もう一度実行してください。" NOTHING_MARKED;
    case ExText::Unexpected:
        return "拡張編集のデータが、このプラグインの知っている拡張編集 0.92 の形と違うため、読むのを"
               "やめました。" NOTHING_MARKED;
    case ExText::NoEdit:
        return "編集のフレームレートを AviUtl から取得できません。動画を開くか、拡張編集の"
               "タイムラインに動画を置いてから、もう一度実行してください。" NOTHING_MARKED;
    case ExText::NoVideo:
        return "拡張編集のタイムライン（Root）に動画ファイルのオブジェクトがありません。" NOTHING_MARKED;
    case ExText::OutOfMemory:
        // Shown as it stands, without Fill, so it cannot hold a field.
        return "メモリが足りないため、コマンドを途中で止めました。それまでに付けたマークは残って"
               "います。";
    case ExText::MarkedCount:
        return "{count} フレームにマークを付けました。";
    case ExText::NoNewMarks:
        return "新しく付けたマークはありません。";
    case ExText::Object:
        return "レイヤー {layer}、開始フレーム {frame}: {path}";
    case ExText::ObjectMarked:
        return "{marked} フレームにマークを付けました（前からマークのあったフレーム: {already}）。";
    case ExText::MoreObjects:
        return "ほかに {count} 個のオブジェクトがあります（表示しきれません）。";
    case ExText::ListMissing:
        return "動画と同じフォルダにフレームリストがありません。";
    case ExText::ListBusy:
        return "フレームリストは書き込み中です。書き終わってから、もう一度実行してください。";
    case ExText::ListCannotOpen:
        return "フレームリストを開けません（アクセス権がない、同じ名前のフォルダがあるなど）。";
    case ExText::ListReadFailed:
        return "フレームリストの読み込みが途中で失敗しました。読めた行のフレームにはマークを付けました。"
               "もう一度実行してください。";
    case ExText::SkipMidPoints:
        return SKIPPED("オブジェクトに中間点があります。マークを付けられるのは、中間点のない"
                       "オブジェクトだけです。");
    case ExText::SkipFilterOff:
        return SKIPPED("動画ファイルのフィルタがオフになっています。");
    case ExText::SkipLayerHidden:
        return SKIPPED("レイヤー {layer} が非表示になっています。");
    case ExText::SkipTimeControlFilter:
        return SKIPPED("オブジェクトに時間制御のフィルタが付いています。");
    case ExText::SkipTracksUnreadable:
        return SKIPPED("再生位置と再生速度の設定を読み取れません。");
    case ExText::SkipPositionMoves:
        return SKIPPED("再生位置が「移動無し」ではありません。再生位置を「移動無し」にしてください。");
    case ExText::SkipSpeedMoves:
        return SKIPPED("再生速度が「移動無し」ではありません。再生速度を「移動無し」の 100.0 に"
                       "してください。");
    case ExText::SkipOtherSpeed:
        return SKIPPED("再生速度が 100.0 ではありません。");
    case ExText::SkipReferenceFile:
        return SKIPPED("「参照ファイル」がオンになっています。");
    case ExText::SkipPathUnreadable:
        return SKIPPED("動画のファイル名を読み取れません。");
    case ExText::SkipNotFullPath:
        return SKIPPED("動画のパスがフルパスではありません。");
    case ExText::SkipNoClipInfo:
        return SKIPPED("動画のフレーム数とフレームレートを読み取れません。");
    case ExText::SkipOtherRate:
        return SKIPPED("動画のフレームレート（{clip_rate}）が編集のフレームレート（{edit_rate}）と"
                       "違います。マークを付けられるのは、編集と同じフレームレートの動画だけです。");
    case ExText::SkipPositionBeforeClip:
        return SKIPPED("再生位置が 1 より小さくなっています。");
    case ExText::SkipRunsPastEnd:
        return SKIPPED("オブジェクトが動画の最後のフレームより後まで続いています。オブジェクトの終わりを"
                       "動画の長さに収まるところまで縮めてください。");
    case ExText::SkipTimeControlAbove:
        return SKIPPED("レイヤー {control_layer}、開始フレーム {control_frame} の時間制御がこの動画に"
                       "かかっているため、動画のフレームがどこに映るか決められません。動画を時間制御の"
                       "届かない所（対象レイヤー数より下のレイヤーか、時間制御のフレームの外）に"
                       "置いてください。");
    // Stands for no text; it and any value outside the enum end in the empty string below.
    case ExText::Count:
        break;
    }
    return "";
}

namespace {

// A lead byte of code page 932: the byte after it is its trail, which may
// be '{'.
bool LeadByte(unsigned char c)
{
    // The gap between the two ranges, 0xA0 to 0xDF, holds the half-width katakana, which are
    // single bytes and must not swallow the byte after them.
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

// Goes through the text once and never scans what it inserted, so a path that happens to contain
// {layer} is shown unchanged. A value may be used several times or not at all.
std::string Fill(const char* text, std::initializer_list<std::pair<const char*, std::string>> values)
{
    std::string filled;
    for (const char* at = text; *at != '\0';) {
        // Copies both bytes of a character together, so that a trail byte is not taken for a
        // brace: ボ is 0x83 0x7B, and 0x7B alone is '{'. A lead byte right before the terminator is
        // copied by itself, which keeps the loop from stepping past the end.
        if (LeadByte(static_cast<unsigned char>(*at)) && at[1] != '\0') {
            filled.append(at, 2);
            at += 2;
            continue;
        }
        bool replaced = false;
        if (*at == '{') {
            for (const auto& [name, value] : values) {
                size_t length = std::strlen(name);
                // The closing brace is looked at only after the name has matched, so the read
                // stays within the text. It also keeps a name from matching the start of a longer
                // one.
                if (std::strncmp(at + 1, name, length) == 0 && at[1 + length] == '}') {
                    filled += value;
                    // The name and its two braces: {layer} moves on by 7.
                    at += length + 2;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            // Takes plain bytes, and also a '{' that begins no known name; the rest of such a
            // field then follows as ordinary text.
            filled += *at++;
        }
    }
    return filled;
}
