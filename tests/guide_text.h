// The guide as the tests read it.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadWholeFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The guide's text as one line: each line's indent dropped, and lines joined
// by a space where both sides of the break are ASCII (English wraps at
// spaces), else by nothing (Japanese does not).
inline std::wstring Unwrapped(const std::wstring& text)
{
    std::wstring out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = std::min(text.find(L'\n', at), text.size());
        size_t begin = text.find_first_not_of(L" \r", at);
        std::wstring line = begin < end ? text.substr(begin, end - begin) : std::wstring();
        while (!line.empty() && (line.back() == L'\r' || line.back() == L' ')) {
            line.pop_back();
        }
        if (!out.empty() && !line.empty()) {
            out += out.back() < 0x80 && line.front() < 0x80 ? L" " : L"";
        }
        out += line;
        at = end + 1;
    }
    return out;
}

// The guide's two halves, Japanese and English, each Unwrapped; the English
// starts at its heading, at a line's start (the first lines name it too).
inline bool GuideHalves(const std::wstring& guide, std::wstring halves[2])
{
    size_t english = guide.find(L"\ncueHarvest Link plug-in v");
    if (english == std::wstring::npos) {
        return false;
    }
    halves[0] = Unwrapped(guide.substr(0, english));
    halves[1] = Unwrapped(guide.substr(english));
    return true;
}
