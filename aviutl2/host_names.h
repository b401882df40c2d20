// The host's own names for a video placed on the timeline: the effect, its
// items, and the movement of 再生位置 that plays the video as it is. The host
// writes them so in its project files and the SDK names items by them.
#pragma once

constexpr wchar_t effectVideo[] = L"動画ファイル";
constexpr wchar_t itemFile[] = L"ファイル";
constexpr wchar_t itemPosition[] = L"再生位置";
constexpr wchar_t itemSpeed[] = L"再生速度";
// As the item's UTF-8 value spells it.
constexpr char movementPlayRange[] = "再生範囲";
// An effect that remaps an object's time: a video holding it does not show
// its frames where 再生位置 puts them.
constexpr wchar_t effectTimeControl[] = L"時間制御(オブジェクト)";
