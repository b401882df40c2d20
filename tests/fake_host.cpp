/*
 * Answers the plug-in's calls to the editor from the fields of the one live FakeHost. A test sends
 * a message, FilterWndProc runs directly, and its calls come back through the function pointers in
 * exfunc or the Windows functions defined here. Such a call enters a HostScope, reports itself
 * through Enter where a host is concerned, and then reads or changes the host's data. A hook run
 * by Enter may send another message, so these calls can nest. The text conversions at the end are
 * independent of the host.
 */
#include "fake_host.h"

#include <iconv.h>

#include <map>
#include <stdexcept>

#include "distinct_status.h"
#include "marking.h"

namespace {

// The callbacks are plain functions without a this pointer, so they find their host here. A newer
// host replaces an older one.
FakeHost* current = nullptr;
// A count rather than a flag, because calls nest: when an inner call ends, the depth goes from 2
// to 1 and the outer one still counts as running.
int hostDepth = 0;

// Held by each of the editor's functions while it runs: what they allocate
// is the editor's.
struct HostScope {
    HostScope() { ++hostDepth; }
    ~HostScope() { --hostDepth; }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;
};
// Kept outside FakeHost because SetWindowTextA receives only a window, and may run when no host
// exists.
std::map<HWND, std::vector<std::string>> captionLog;
// Starts at 1 so that no host gets a null window, and rises so that hosts do not share captions.
int nextWindow = 1;

FakeHost& HostOf(void* editp)
{
    // The plug-in must hand back the editp it was given; anything else is a fault.
    if (editp != current) {
        throw std::logic_error("host operation called with a foreign editp");
    }
    return *current;
}

void Enter(FakeHost& host, const std::string& call)
{
    // The call is logged before the hook runs, so calls made by a nested message appear after the
    // one that contains them. Callers do their work after Enter, so their answer reflects what the
    // hook changed.
    if (host.recordCalls) {
        host.calls.push_back(call);
    }
    if (host.during) {
        host.during(call);
    }
}

// Enter for a frame operation, naming the call only when someone looks at it.
void EnterFrame(FakeHost& host, const char* operation, int n)
{
    // With neither a log nor a hook this skips building a string for each frame, which matters
    // when a pass touches hundreds of thousands.
    if (host.recordCalls || host.during) {
        Enter(host, std::string(operation) + " " + std::to_string(n));
    }
}

BOOL GetFileInfo(void* editp, FILE_INFO* fip)
{
    HostScope scope;
    FakeHost& host = HostOf(editp);
    Enter(host, "get_file_info");
    // A plain refusal leaves the caller's record untouched. With fillRefusedFileInfo the record is
    // filled and FALSE is still returned, which shows up a plug-in that uses the record without
    // looking at the result.
    if (host.fileInfoRefused && !host.fillRefusedFileInfo) {
        return FALSE;
    }
    *fip = FILE_INFO{};
    fip->flag = host.fileFlag;
    fip->name = host.sourceName;
    fip->video_rate = host.videoRate;
    fip->video_scale = host.videoScale;
    fip->frame_n = static_cast<int>(host.frames.size());
    return host.fileInfoRefused ? FALSE : TRUE;
}

BOOL IsFilterWindowDisp(void* fp)
{
    HostScope scope;
    // This call gets the filter rather than editp, so the check is against the address Send passes
    // as the filter.
    if (current == nullptr || fp != &current->filter) {
        throw std::logic_error("is_filter_window_disp called with a foreign fp");
    }
    Enter(*current, "is_filter_window_disp");
    return current->windowShown ? TRUE : FALSE;
}

bool InEdit(const FakeHost& host, int n)
{
    return n >= 0 && n < static_cast<int>(host.frames.size());
}

BOOL GetFrameStatus(void* editp, int n, FRAME_STATUS* fsp)
{
    HostScope scope;
    FakeHost& host = HostOf(editp);
    EnterFrame(host, "get_frame_status", n);
    // On refusal the caller's status is left as it was. InEdit comes first because n may be
    // negative, and the index below is unsigned.
    if (!InEdit(host, n) || host.refusedFrames.count(n) != 0) {
        return FALSE;
    }
    *fsp = host.frames[static_cast<size_t>(n)];
    return TRUE;
}

BOOL SetFrameStatus(void* editp, int n, FRAME_STATUS* fsp)
{
    HostScope scope;
    FakeHost& host = HostOf(editp);
    EnterFrame(host, "set_frame_status", n);
    // A store outside the edit is refused; it does not lengthen the edit.
    if (!InEdit(host, n)) {
        return FALSE;
    }
    host.frames[static_cast<size_t>(n)] = *fsp;
    return TRUE;
}

int GetFrameN(void* editp)
{
    HostScope scope;
    FakeHost& host = HostOf(editp);
    Enter(host, "get_frame_n");
    return static_cast<int>(host.frames.size());
}

FILTER* GetFilterp(int id)
{
    HostScope scope;
    if (current == nullptr) {
        throw std::logic_error("get_filterp called with no editor");
    }
    Enter(*current, "get_filterp " + std::to_string(id));
    // Null for an id past the end lets a caller walk up from 0 until it gets null.
    if (id < 0 || static_cast<size_t>(id) >= current->filters.size()) {
        return nullptr;
    }
    return current->filters[static_cast<size_t>(id)];
}

BOOL AddMenuItem(void* fp, const char* name, HWND hwnd, int id, int key, int flag)
{
    HostScope scope;
    if (current == nullptr) {
        throw std::logic_error("add_menu_item called with no editor");
    }
    Enter(*current, "add_menu_item");
    // The name is copied, so the entry stays readable after the plug-in's buffer is gone.
    current->menuItems.push_back({fp, name, hwnd, id, key, flag});
    return TRUE;
}

}  // namespace

// Stands in for the Windows function: it returns at once as if OK had been pressed, and tests look
// in boxes for what was shown.
int MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type)
{
    HostScope scope;
    if (current == nullptr) {
        throw std::logic_error("a message box with no editor");
    }
    Enter(*current, "box");
    current->boxes.push_back({hwnd, text, caption, type});
    return 1;  // IDOK
}

BOOL SetWindowTextA(HWND hwnd, const char* text)
{
    HostScope scope;
    // Stored before the hook runs, so the hook already sees the new caption. Windows other than
    // the current host's are logged too, but do not trigger it.
    captionLog[hwnd].push_back(text);
    if (current != nullptr && current->hwnd == hwnd) {
        Enter(*current, "caption");
    }
    return TRUE;
}

FakeHost::FakeHost() : hwnd(reinterpret_cast<HWND>(static_cast<intptr_t>(nextWindow++)))
{
    exfunc.get_file_info = GetFileInfo;
    exfunc.is_filter_window_disp = IsFilterWindowDisp;
    exfunc.get_frame_status = GetFrameStatus;
    exfunc.set_frame_status = SetFrameStatus;
    exfunc.get_frame_n = GetFrameN;
    exfunc.get_filterp = GetFilterp;
    exfunc.add_menu_item = AddMenuItem;
    filter.exfunc = &exfunc;
    filter.hwnd = hwnd;
    // Must come before the Send below: HostOf would reject any call the plug-in made while
    // handling it.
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
    // The host's own address serves as editp, which is what HostOf compares against.
    return FilterWndProc(hwnd, message, wparam, 0, this, &filter);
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

bool InFakeAviUtl()
{
    return hostDepth > 0;
}

std::vector<FRAME_STATUS> DistinctFrames(int count)
{
    std::vector<FRAME_STATUS> frames;
    for (int n = 0; n < count; ++n) {
        frames.push_back(DistinctStatus(n));
    }
    return frames;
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
