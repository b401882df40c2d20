// The plug-in's three captions, in UTF-8. Each test host converts them to code
// page 932 its own way (iconv natively, Windows under Wine), so the bytes the
// plug-in stores are checked against a conversion it had no part in.
#pragma once

inline constexpr char idleCaptionUtf8[] = "自動的にフレームリストを読込してマークします";
inline constexpr char failureCaptionUtf8[] = "フレームリスト読込失敗";
inline constexpr char doneCaptionUtf8[] = "フレームリストからマークしました";
