// Every text the .aux2 shows its user, in the editor's language.
//
// Each is looked up whole, by its Japanese sentence, through the editor's
// translate; the names in braces ({count}, {path}, ...) are filled in after,
// so that each language puts them where its grammar wants them. A line break
// in a key is the two characters \n, as the editor's language files write it,
// and becomes one after the lookup. With no handle, no translate, or no text
// for a key (an empty one included), the text is the Japanese. The plug-in's name and information
// text are not translated; the menu names the editor translates itself.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "aviutl2_abi.h"

enum class Text : unsigned char {
    // Message boxes.
    Refused,
    NoVideoSelected,
    NoVideoInScene,
    NoNewMarks,
    MarkedOne,
    MarkedMany,  // {count}
    MoreInLog,   // {count}
    OutOfMemory,
    ResultLostMarked,   // the result could not be shown, after marks were set
    ResultLostNothing,  // ... after none were
    // Where a problem or a log line is: {layer}, {frame} (1-based), {path}.
    Object,
    // Problems with a list.
    ListMissing,
    ListBusy,
    ListCannotOpen,
    ListReadFailed,
    // Objects skipped, and why.
    SkipFileName,
    SkipNotFullPath,
    SkipSceneRate,
    SkipObjectSpan,
    SkipLayerHidden,  // {layer} (1-based)
    SkipTimeControlEffect,
    SkipTimeControlAbove,  // {control_layer}, {control_frame} (1-based)
    SkipControlsUnanswered,
    SkipOtherTrack,
    SkipFpsAdjusted,
    SkipMidPoints,
    SkipSpeedUnreadable,
    SkipSpeedMoves,
    SkipOtherSpeed,
    SkipPositionUnreadable,
    SkipStaticPosition,
    SkipOtherMovement,
    SkipUnknownSetting,
    SkipTrackUnreadable,
    SkipPositionTimeControl,
    SkipPositionAccelerates,
    SkipNoVideoInfo,
    SkipOtherRate,  // {video_rate}, {scene_rate}
    SkipStartBeforeVideo,
    SkipSceneRateTooHigh,
    SkipStartBetweenFrames,
    SkipSpanMismatch,
    // The log: one video's counts ({marked}, {already}, {earlier}: counted
    // for an object before, {outside}, {video_rate}, {scene_rate}); an edit
    // the editor refused; running out of memory.
    LogCounts,
    LogRefused,
    LogOutOfMemory,
    Count
};

// The Japanese key of a text.
const wchar_t* TextKey(Text text);

// A name's value, which needs to last only through the call it is given to.
struct Fill {
    const wchar_t* name;  // without its braces
    std::wstring_view value;
};

// The text in the editor's language with its names filled in, in one pass
// whose time grows with the text's length whatever its braces. What fills a
// name is never read for names itself; up to 16 names. Allocates, and so
// may throw.
std::wstring Say(CONFIG_HANDLE* config, Text text, std::initializer_list<Fill> fills = {});

// The same, appended to *out, whose room is used again.
void SayAppend(CONFIG_HANDLE* config, Text text, std::initializer_list<Fill> fills, std::wstring* out);

// A text looked up and cut at its names once, for a line made many times
// over, as the log's line for each video: runs of the text, and in between
// the places of the names, by their place among those given.
struct TextPieces {
    struct Piece {
        size_t at;    // a run of text: [at, at + size)
        size_t size;
        int name;     // or a name's value, where not -1
    };
    std::wstring text;
    std::vector<Piece> pieces;
};

// Allocates, and so may throw.
TextPieces Pieces(CONFIG_HANDLE* config, Text text, std::initializer_list<const wchar_t*> names);

// The text with its names' values, in the order Pieces was given the names,
// appended to *out: the same text Say gives. Allocates only as *out grows.
void AppendPieces(const TextPieces& pieces, std::initializer_list<std::wstring_view> values, std::wstring* out);

// The same for a text without names, into buffer (cut to fit, never inside
// a surrogate pair, always ended), allocating nothing: for when memory has
// run out.
void SayInto(CONFIG_HANDLE* config, Text text, wchar_t* buffer, size_t size);

// The menu names, which the editor looks up in the same language file.
extern const wchar_t menuSelected[];
extern const wchar_t menuScene[];
