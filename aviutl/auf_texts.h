// Every text the .auf shows, in Japanese, in the editor's code page 932: one
// table (auf_texts.cpp). The names in braces ({count}, {path}, ...) are
// filled in by Fill.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

enum class AufText : unsigned char {
    // The marking on open's captions of the plug-in's window.
    IdleCaption,
    FailureCaption,
    DoneCaption,
    // The 拡張編集 command.
    MenuName,
    BoxTitle,
    // The command refused as a whole; nothing is marked.
    ExEditMissing,
    ExEditOtherVersion,  // {information}
    OtherScene,
    Unexpected,
    NoEdit,
    NoVideo,
    OutOfMemory,  // the command stopped partway
    // The run ended, but its report could not be made.
    ResultLostMarked,
    ResultLostNothing,
    // The box's first line.
    MarkedCount,  // {count}
    NoNewMarks,
    NothingMarked,  // where every object was skipped or its list not read
    InMarkList,  // after it, where a frame under an object is marked
    // One object's outcome: where it is, then what became of it.
    Object,        // {layer}, {frame} (1-based), {path}
    ObjectMarked,  // {marked}, {already}
    CountedEarlier,  // {count}: frames counted for an object before
    MoreObjects,   // {count}
    ListMissing,
    ListBusy,
    ListCannotOpen,
    ListReadFailed,
    SkipRecordUnexpected,
    SkipMidPoints,
    SkipFilterOff,
    SkipLayerHidden,  // {layer}
    SkipTimeControlFilter,
    SkipTracksUnreadable,
    SkipPositionMoves,
    SkipSpeedMoves,
    SkipOtherSpeed,
    SkipPathUnreadable,
    SkipNotFullPath,
    SkipNoClipInfo,
    SkipOtherRate,  // {clip_rate}, {edit_rate}: "29.97 fps (30000/1001)"; {clip_fraction}: "30000/1001"
    SkipPositionBeforeClip,
    SkipRunsPastEnd,
    SkipTimeControlAbove,  // {control_layer}, {control_frame} (1-based)
    SkipTimeControlUnexpected,  // {control_layer}, {control_frame}, "?" where not known
    // The mark list: its menu item, window, columns and button, and the
    // line above the rows.
    MarkListMenu,
    MarkListTitle,
    ColumnFrame,
    ColumnTime,
    ColumnMemo,
    ColumnListFrame,
    ColumnList,
    RefreshButton,
    ListNoFile,
    ListNoMarks,
    ListMarks,  // {count}
    ListOutOfMemory,
    Count,
};

// The text, code page 932.
const char* TextOf(AufText text);

// The same as wide text, for the mark list's Unicode window. Allocates.
std::wstring WideTextOf(AufText text);

// text with each {name} replaced by its value. Allocates.
std::string Fill(const char* text, std::initializer_list<std::pair<const char*, std::string>> values);
