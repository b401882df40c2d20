// The host's own names for a video placed on the timeline: the effect, its
// items, and the movement of 再生位置 that plays the video as it is. The host
// writes them so in its project files and the SDK names items by them.
// Inline: one copy of each in a program, whichever file names it.
#pragma once

inline constexpr wchar_t effectVideo[] = L"動画ファイル";
inline constexpr wchar_t itemFile[] = L"ファイル";
inline constexpr wchar_t itemPosition[] = L"再生位置";
inline constexpr wchar_t itemSpeed[] = L"再生速度";
// Which of the file's video tracks plays, and, in the newest hosts, an
// adjustment of its rate: the plug-in knows the meaning of 0 alone.
inline constexpr wchar_t itemTrack[] = L"トラック";
inline constexpr wchar_t itemFpsAdjust[] = L"fps調整";
// As the item's UTF-8 value spells it.
inline constexpr char movementPlayRange[] = "再生範囲";
// A control object that remaps the time of the objects on the layers below
// it, as many as its 対象レイヤー数 says (0: all of them), over its own
// frames: a video it reaches does not show its frames where 再生位置 puts
// them. A host that let a video hold it as an effect would do the same.
inline constexpr wchar_t effectTimeControl[] = L"時間制御(オブジェクト)";
inline constexpr wchar_t itemLayerRange[] = L"対象レイヤー数";
