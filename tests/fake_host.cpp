#include "fake_host.h"

#include <iconv.h>

#include <map>
#include <string_view>
#include <stdexcept>

#include "distinct_status.h"
#include "mark_list.h"
#include "mark_list_view.h"
#include "marking.h"

namespace {

FakeHost* current = nullptr;
// Kept outside FakeHost because SetWindowTextA receives only a window, and may run when no host
// exists.
std::map<HWND, std::vector<std::string>> captionLog;
// Starts at 1 so that no host gets a null window, and rises so that hosts do not share captions.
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
    // As the editor does at its exit: the list's window goes with the host.
    Send(WM_FILTER_EXIT);
    current = nullptr;
    // Fuzzing makes millions of hosts; keep no log of the gone ones.
    captionLog.erase(hwnd);
}

BOOL FakeHost::Send(UINT message, WPARAM wparam)
{
    ++insideWindowProcedure;
    BOOL result = FilterWndProc(hwnd, message, wparam, 0, this, &filter);
    --insideWindowProcedure;
    return result;
}

std::vector<BOOL> FakeHost::Pump()
{
    std::vector<BOOL> results;
    while (!posted.empty()) {
        Posted message = posted.front();
        posted.erase(posted.begin());
        if (message.window != hwnd) {
            throw std::logic_error("a message posted to a window of no plug-in");
        }
        results.push_back(Send(message.message));
    }
    return results;
}

void FakeHost::Rest()
{
    if (view.moveSoon) {
        view.moveSoon = false;
        MarkListMoveDue();
    }
}

BOOL FakeHost::Choose(int id)
{
    return Send(WM_FILTER_COMMAND, static_cast<WPARAM>(id));
}

const std::vector<std::string>& FakeHost::Captions() const
{
    // Looking up a window with no captions adds an empty list, so the reference is valid even
    // then. It lasts until the host is destroyed.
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
    // Three bytes out per byte in covers the worst case, a one-byte half-width katakana that takes
    // three in UTF-8. The extra byte keeps the buffer from being empty for empty text.
    std::string out(in.size() * 3 + 1, '\0');
    char* inPointer = in.data();
    size_t inLeft = in.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    // Closed before the result is checked, so that the throw does not leak the converter.
    iconv_close(converter);
    if (result == static_cast<size_t>(-1)) {
        throw std::runtime_error("text not convertible");
    }
    // iconv lowers outLeft as it writes: 5 bytes in give a buffer of 16, and with 10 left the text
    // is 6 long.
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

// The mark list's window, as the native tests see it.
bool ViewShow(HWND owner) noexcept
{
    FakeMarkListView& view = current->view;
    if (!view.made) {
        if (view.refuseToMake) {
            return false;
        }
        view.made = true;
        view.owner = owner;
    }
    view.shown = true;
    return true;
}

bool ViewShown() noexcept
{
    return current != nullptr && current->view.made && current->view.shown;
}

void ViewRowsChanged(size_t rows) noexcept
{
    current->view.rows = rows;
    ++current->view.changes;
}

void ViewMoveSoon() noexcept
{
    current->view.moveSoon = true;
}

void ViewClose() noexcept
{
    if (current != nullptr) {
        FakeMarkListView& view = current->view;
        view.closes += view.made ? 1 : 0;
        view.made = view.shown = view.moveSoon = false;
    }
}

bool ViewPost(HWND window, UINT message) noexcept
{
    current->posted.push_back({window, message});
    return true;
}

UINT ViewMessage(const char* name) noexcept
{
    // As RegisterWindowMessage, past every fixed number.
    return std::string_view(name).ends_with("Move") ? 0xC101 : 0xC102;
}
