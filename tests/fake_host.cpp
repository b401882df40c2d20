#include "fake_host.h"

#include <iconv.h>

#include <map>
#include <stdexcept>

#include "distinct_status.h"
#include "marking.h"

namespace {

FakeHost* current = nullptr;
std::map<HWND, std::vector<std::string>> captionLog;
int nextWindow = 1;

// What the plug-in does wrong ends the test.
void Throw(const char* what)
{
    throw std::logic_error(what);
}

}  // namespace

int MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type)
{
    AviUtlScope scope;
    if (current == nullptr) {
        throw std::logic_error("a message box with no editor");
    }
    current->Enter("box");
    current->boxes.push_back({hwnd, text, caption, type});
    return 1;  // IDOK
}

BOOL SetWindowTextA(HWND hwnd, const char* text)
{
    AviUtlScope scope;
    captionLog[hwnd].push_back(text);
    if (current != nullptr && current->hwnd == hwnd) {
        current->Enter("caption");
    }
    return TRUE;
}

FakeHost::FakeHost() : hwnd(reinterpret_cast<HWND>(static_cast<intptr_t>(nextWindow++)))
{
    fault = Throw;
    filter.hwnd = hwnd;
    current = this;
    // The plug-in's once-per-file flag outlives any one host; start each host
    // with no file open, as the editor does.
    Send(WM_FILTER_FILE_CLOSE);
}

FakeHost::~FakeHost()
{
    current = nullptr;
    // Fuzzing makes millions of hosts; keep no log of the gone ones.
    captionLog.erase(hwnd);
}

BOOL FakeHost::Send(UINT message, WPARAM wparam)
{
    return FilterWndProc(hwnd, message, wparam, 0, this, &filter);
}

BOOL FakeHost::Choose(int id)
{
    return Send(WM_FILTER_COMMAND, static_cast<WPARAM>(id));
}

const std::vector<std::string>& FakeHost::Captions() const
{
    return captionLog[hwnd];
}

namespace {

// text from one encoding to the other, iconv's names.
std::string Convert(const char* to, const char* from, const std::string& text)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("no CP932 converter");
    }
    std::string in = text;
    std::string out(in.size() * 3 + 1, '\0');
    char* inPointer = in.data();
    size_t inLeft = in.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1)) {
        throw std::runtime_error("text not convertible");
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

std::string Cp932(const char* utf8)
{
    return Convert("CP932", "UTF-8", utf8);
}

std::string Utf8FromCp932(const std::string& cp932)
{
    return Convert("UTF-8", "CP932", cp932);
}
