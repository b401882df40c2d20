/*
 * Plays the editor for a plug-in under test: the constructor fills exfunc with functions that
 * answer from the fields of one live fake, found through a shared pointer. Each function opens a
 * scope that marks its work as the editor's, then logs the call and runs the test's hook, and
 * reads the state only afterwards, so what the hook changes already shows in the answer. Functions
 * that take an editp need a live fake; the others answer FALSE or null without one.
 */
#include "fake_aviutl.h"

#include "distinct_status.h"

namespace {

FakeAviUtl* current = nullptr;
// A depth, not a flag: a hook run inside one operation may call another, whose end must leave the
// outer one still counted.
int hostDepth = 0;

using HostScope = AviUtlScope;

// Does nothing without a handler. A handler that throws ends the operation, and unwinding still
// lowers the depth; after one that returns, the caller goes on.
void Fault(const char* what)
{
    if (current != nullptr && current->fault != nullptr) {
        current->fault(what);
    }
}

FakeAviUtl& HostOf(void* editp)
{
    // The plug-in must hand back the editp it was given; anything else is a fault.
    if (editp != current) {
        Fault("host operation called with a foreign editp");
    }
    return *current;
}

// Enter for a frame operation, naming the call only when someone looks at it.
void EnterFrame(FakeAviUtl& host, const char* operation, int n)
{
    if (host.recordCalls || host.during) {
        host.Enter(std::string(operation) + " " + std::to_string(n));
    }
}

BOOL GetFileInfo(void* editp, FILE_INFO* fip)
{
    HostScope scope;
    FakeAviUtl& host = HostOf(editp);
    host.Enter("get_file_info");
    // A plain refusal leaves the caller's record untouched. With fillRefusedFileInfo it is filled
    // as on success and FALSE still returned, which shows up a caller that ignores the result.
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
    if (current == nullptr) {
        return FALSE;
    }
    if (fp != &current->filter) {
        Fault("is_filter_window_disp called with a foreign fp");
    }
    current->Enter("is_filter_window_disp");
    return current->windowShown ? TRUE : FALSE;
}

bool InEdit(const FakeAviUtl& host, int n)
{
    return n >= 0 && n < static_cast<int>(host.frames.size());
}

BOOL GetFrameStatus(void* editp, int n, FRAME_STATUS* fsp)
{
    HostScope scope;
    FakeAviUtl& host = HostOf(editp);
    EnterFrame(host, "get_frame_status", n);
    if (!InEdit(host, n) || host.refusedFrames.count(n) != 0) {
        return FALSE;
    }
    *fsp = host.frames[static_cast<size_t>(n)];
    return TRUE;
}

BOOL SetFrameStatus(void* editp, int n, FRAME_STATUS* fsp)
{
    HostScope scope;
    FakeAviUtl& host = HostOf(editp);
    EnterFrame(host, "set_frame_status", n);
    if (!InEdit(host, n)) {
        return FALSE;
    }
    host.frames[static_cast<size_t>(n)] = *fsp;
    return TRUE;
}

int GetFrameN(void* editp)
{
    HostScope scope;
    FakeAviUtl& host = HostOf(editp);
    host.Enter("get_frame_n");
    return static_cast<int>(host.frames.size());
}

// The real editor takes it only inside a call of the plug-in's window
// procedure, which then returns TRUE to redraw.
int SetFrame(void* editp, int n)
{
    HostScope scope;
    FakeAviUtl& host = HostOf(editp);
    EnterFrame(host, "set_frame", n);
    if (host.insideWindowProcedure == 0) {
        Fault("set_frame called outside the window procedure");
        return host.shownFrame;
    }
    // Logged as asked, before clamping: in an edit of 10 frames, 12 goes into moves as 12 while
    // shownFrame becomes 9.
    host.moves.push_back(n);
    if (host.frames.empty()) {
        return 0;
    }
    host.shownFrame = n < 0 ? 0 : n >= static_cast<int>(host.frames.size()) ? static_cast<int>(host.frames.size()) - 1 : n;
    return host.shownFrame;
}

FILTER* GetFilterp(int id)
{
    HostScope scope;
    if (current == nullptr) {
        return nullptr;
    }
    current->Enter("get_filterp " + std::to_string(id));
    if (id < 0 || static_cast<size_t>(id) >= current->filters.size()) {
        return nullptr;
    }
    return current->filters[static_cast<size_t>(id)];
}

BOOL AddMenuItem(void* fp, const char* name, HWND hwnd, int id, int key, int flag)
{
    HostScope scope;
    if (current == nullptr) {
        return FALSE;
    }
    current->Enter("add_menu_item");
    // The item keeps its own copy of name, which must not be null.
    current->menuItems.push_back({fp, name, hwnd, id, key, flag});
    return TRUE;
}

}  // namespace

FakeAviUtl::FakeAviUtl()
{
    exfunc.get_file_info = GetFileInfo;
    exfunc.is_filter_window_disp = IsFilterWindowDisp;
    exfunc.get_frame_status = GetFrameStatus;
    exfunc.set_frame_status = SetFrameStatus;
    exfunc.get_frame_n = GetFrameN;
    exfunc.set_frame = SetFrame;
    exfunc.get_filterp = GetFilterp;
    exfunc.add_menu_item = AddMenuItem;
    // Points into this object, so the record is good only while the fake lives.
    filter.exfunc = &exfunc;
    current = this;
}

FakeAviUtl::~FakeAviUtl()
{
    current = nullptr;
}

void FakeAviUtl::Enter(const std::string& call)
{
    // Logged before the hook runs, so a hook that reads calls or throws finds this call already
    // there.
    if (recordCalls) {
        calls.push_back(call);
    }
    if (during) {
        during(call);
    }
}

std::vector<int> FakeAviUtl::FramesAsked() const
{
    static const std::string asked = "get_frame_status ";
    std::vector<int> frames;
    for (const std::string& call : calls) {
        // Past the prefix, trailing space included, only the number is left: "get_frame_status 7"
        // gives 7. With recordCalls off nothing is found.
        if (call.compare(0, asked.size(), asked) == 0) {
            frames.push_back(std::stoi(call.substr(asked.size())));
        }
    }
    return frames;
}

AviUtlScope::AviUtlScope()
{
    ++hostDepth;
}

AviUtlScope::~AviUtlScope()
{
    --hostDepth;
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
