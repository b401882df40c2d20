// Reads an AviUtl2 language file the way the editor does: UTF-8 without a
// byte-order mark, CR LF line ends, ';' comment lines, "[section]" lines, then
// "key=value" lines split at the first '='; and tells Japanese left in a
// translated text. Shared by the native tests and the Wine host, which hold
// the shipped file against the plug-in.
#pragma once

#include <map>
#include <string>
#include <vector>

struct LanguageFile {
    // section, then key to value, as UTF-8
    std::map<std::string, std::map<std::string, std::string>> sections;
    // What the editor's own files never do: a byte-order mark, a line end
    // other than CR LF, a line that is none of the above, a key twice, a key
    // or value with a space at either end.
    std::vector<std::string> faults;
};

inline LanguageFile ReadLanguageFile(const std::string& bytes)
{
    LanguageFile file;
    size_t at = 0;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        file.faults.push_back("a byte-order mark");
        at = 3;
    }
    std::string section;
    int number = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? bytes.size() : end + 1;
        ++number;
        std::string where = "line " + std::to_string(number) + ": ";
        if (line.empty() || line.back() != '\r') {
            file.faults.push_back(where + "not ended by CR LF");
        } else {
            line.pop_back();
        }
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            file.sections[section];
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            file.faults.push_back(where + "neither a section nor key=value: " + line);
            continue;
        }
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        for (const std::string* text : {&key, &value}) {
            if (!text->empty() && (text->front() == ' ' || text->back() == ' ')) {
                file.faults.push_back(where + "a space at an end of: " + *text);
            }
        }
        if (!file.sections[section].emplace(key, value).second) {
            file.faults.push_back(where + "a key again: " + key);
        }
    }
    return file;
}

// Whether text holds Japanese (kana, kanji, and the full-width forms and
// punctuation of Japanese text) outside the names given, which may be
// Japanese in any language: the plug-in's own name, the user's paths.
inline bool HasJapaneseBesides(std::wstring text, const std::vector<std::wstring>& names)
{
    for (const std::wstring& name : names) {
        for (size_t at = name.empty() ? std::wstring::npos : text.find(name); at != std::wstring::npos;
             at = text.find(name, at)) {
            text.erase(at, name.size());
        }
    }
    for (wchar_t c : text) {
        if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
            (c >= 0xFF00 && c <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

// The names in braces a text holds, "{count}" and the like, in order.
template <typename Text>
std::vector<Text> Placeholders(const Text& text)
{
    std::vector<Text> names;
    for (size_t open = text.find('{'); open != Text::npos; open = text.find('{', open + 1)) {
        size_t close = text.find('}', open);
        if (close == Text::npos) {
            break;
        }
        names.push_back(text.substr(open, close - open + 1));
    }
    return names;
}
