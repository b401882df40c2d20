// A stand-in for the editor under Wine: loads the built plug-in the way the
// editor does, checks its registration record, and drives its window procedure
// through a real window with real messages, real files and the editor's four
// operations over a frame table of its own.
//
// Usage: wine_host.exe <plug-in .auf> <work folder>

#include <windows.h>
#include <commctrl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "captions.h"
#include "distinct_status.h"
#include "exedit_command.h"
#include "fake_aviutl.h"
#include "fake_exedit.h"
#include "host_abi.h"
#include "host_checks.h"
#include "host_windows.h"
#include "read_cases.h"

namespace {

// The buffer needs no first sizing call: UTF-16 never takes more units than UTF-8 takes bytes. The
// -1 makes the length count the terminator, so one is taken off: "ソ" is 3 bytes, gives length 2
// and ends as 1 unit. A failed conversion gives length 0 and an empty string.
std::wstring Wide(const char* utf8)
{
    std::wstring wide(std::strlen(utf8) + 1, L'\0');
    int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<size_t>(length) - 1 : 0);
    return wide;
}

// Goes through UTF-16, as Win32 has no direct conversion between two byte encodings. One UTF-16
// unit takes at most two bytes in code page 932, hence twice the size plus the terminator, which
// is cut off again as in Wide.
std::string Cp932(const char* utf8)
{
    std::wstring wide = Wide(utf8);
    std::string narrow(wide.size() * 2 + 1, '\0');
    int length = ::WideCharToMultiByte(932, 0, wide.c_str(), -1, narrow.data(), static_cast<int>(narrow.size()),
                                       nullptr, nullptr);
    narrow.resize(length > 0 ? static_cast<size_t>(length) - 1 : 0);
    return narrow;
}

// A path the host writes in code page 932, as Windows reads it.
std::wstring WidePath(const std::string& cp932)
{
    std::wstring wide(cp932.size() + 1, L'\0');
    int length = ::MultiByteToWideChar(932, 0, cp932.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<size_t>(length) - 1 : 0);
    return wide;
}

// The captions as the bytes GetWindowTextA gives under code page 932, so Caption() can be compared
// with them directly.
const std::string idle = Cp932(idleCaptionUtf8);
const std::string failure = Cp932(failureCaptionUtf8);
const std::string done = Cp932(doneCaptionUtf8);

// The editor's side of one open file (fake_aviutl.h), its source's name
// kept here as a string.
constexpr int frameCount = 64;

struct Edit : FakeAviUtl {
    std::string source;
};

Edit edit;
HWND window;
// Null until CheckRecord has fetched it; WindowProc passes nothing to the plug-in before then.
FILTER_DLL* table;

void Reset()
{
    edit.windowShown = true;
    // A refusal still fills the record: the answer alone must count.
    edit.fileInfoRefused = false;
    edit.fillRefusedFileInfo = true;
    edit.fileFlag = FILE_INFO_FLAG_VIDEO;
    edit.refusedFrames.clear();
    edit.during = nullptr;
    edit.frames = DistinctFrames(frameCount);
    edit.calls.clear();
}

// Every slot the plug-in has no business calling fails the run when called.
template <int slot>
void __cdecl Trap()
{
    // Each slot has its own instantiation, so the message can name the slot. With __cdecl the
    // caller removes the arguments, so a function without parameters can stand in for an operation
    // of any signature.
    Fail("the plug-in called host operation slot %d", slot);
}

template <int... slots>
void FillTraps(void** slotTable, std::integer_sequence<int, slots...>)
{
    ((slotTable[slots] = reinterpret_cast<void*>(&Trap<slots>)), ...);
}

void BuildExfunc()
{
    // Traps in every slot, then the editor's operations in theirs.
    EXFUNC operations = edit.exfunc;
    void* slots[sizeof(EXFUNC) / sizeof(void*)];
    FillTraps(slots, std::make_integer_sequence<int, sizeof(EXFUNC) / sizeof(void*)>{});
    std::memcpy(&edit.exfunc, slots, sizeof edit.exfunc);
    edit.exfunc.get_file_info = operations.get_file_info;
    edit.exfunc.is_filter_window_disp = operations.is_filter_window_disp;
    edit.exfunc.get_frame_status = operations.get_frame_status;
    edit.exfunc.set_frame_status = operations.set_frame_status;
    edit.exfunc.get_frame_n = operations.get_frame_n;
    edit.exfunc.set_frame = operations.set_frame;
    edit.exfunc.get_filterp = operations.get_filterp;
    edit.exfunc.add_menu_item = operations.add_menu_item;
    edit.fault = [](const char* what) { Fail("%s", what); };
}

// The plug-in window's procedure, as the editor runs it: every message goes to
// the plug-in first, then to the default handling, which keeps the caption.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (table != nullptr && table->func_WndProc != nullptr) {
        if (message == WM_SETTEXT) {
            edit.Enter("caption");
        }
        edit.sourceName = edit.source.c_str();
        FakeAviUtl* editp = &edit;
        const size_t moves = edit.moves.size();
        ++edit.insideWindowProcedure;
        BOOL result = table->func_WndProc(hwnd, message, wparam, lparam, editp, &edit.filter);
        --edit.insideWindowProcedure;
        // TRUE, for a redraw, where the plug-in moved the edit, and only there.
        if ((result != FALSE) != (edit.moves.size() != moves)) {
            Fail("the window procedure returned %d for message %u", result, message);
        }
    }
    return ::DefWindowProcA(hwnd, message, wparam, lparam);
}

// Reading the caption sends WM_GETTEXT through WindowProc, so the plug-in sees that message as
// well; it is not logged, and so does not disturb calls.
std::string Caption()
{
    char text[512] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

// The window belongs to the calling thread, so the message is handled before this returns and its
// effects can be checked on the next line. It also lets a hook send a message from inside another.
void Send(UINT message)
{
    ::SendMessageA(window, message, 0, 0);
}

std::string workFolder;

std::string WorkFile(const std::string& name)
{
    return workFolder + "\\" + name;
}

// Replaces whatever the file held, and closes it before returning, so no handle of the test's own
// stands in the way when the plug-in opens the list.
void WriteFile(const std::string& path, const std::string& bytes)
{
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail("cannot write %s", path.c_str());
        return;
    }
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

// Opens a file beside the source as another program would.
HANDLE Hold(const std::string& path, DWORD access, DWORD share)
{
    // Opens only a file that exists, and gives INVALID_HANDLE_VALUE when sharing forbids it. The
    // caller closes the handle; until then its access and share mode limit what others may open.
    return ::CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

bool Marked(int n)
{
    return (edit.frames[n].edit_flag & EDIT_FRAME_EDIT_FLAG_MARKFRAME) != 0;
}

// True when every frame is as it started, but for the mark bit on the given ones.
bool OnlyMarked(const std::set<int>& marked)
{
    int differs = FirstFrameNotAsMarked(edit.frames.data(), frameCount,
                                        [&](int n) { return marked.count(n) != 0; });
    if (differs >= 0) {
        std::printf("  frame %d differs\n", differs);
    }
    return differs < 0;
}

using Calls = std::vector<std::string>;

// Starts a scenario with a closed file, then opens the given source.
void Begin(const char* name, const std::string& sourceFile)
{
    // Named first, so that anything wrong during the close is reported under the new scenario. The
    // close must come before Reset, which then drops the calls it caused. Only the source is set
    // here: the caller sends the message that makes the plug-in look at it.
    scenario = name;
    Send(WM_FILTER_FILE_CLOSE);
    Reset();
    edit.source = WorkFile(sourceFile);
    ::SetWindowTextA(window, "");
    // Emptying the caption above was itself logged as "caption". The empty text also means that a
    // caption found later was set by the plug-in in this scenario.
    edit.calls.clear();
}

void CheckRecord(HMODULE module)
{
    scenario = "registration record";
    using GetFilterTableFunction = FILTER_DLL*(__stdcall*)();
    auto getFilterTable = reinterpret_cast<GetFilterTableFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module, "GetFilterTable")));
    if (getFilterTable == nullptr) {
        Fail("GetFilterTable is not exported");
        return;
    }
    // A 32-bit __stdcall function is decorated with its argument size by default; only the plain
    // name may be exported.
    CHECK(::GetProcAddress(module, "_GetFilterTable@0") == nullptr);
    CHECK(::GetProcAddress(module, "GetFilterTable@0") == nullptr);

    table = getFilterTable();
    CHECK(table != nullptr);
    if (table == nullptr) {
        return;
    }
    // A second call must give the same record, not a new one.
    CHECK(getFilterTable() == table);

    CHECK(table->flag == 0x0004F004);
    CHECK(table->x == 320);
    CHECK(table->y == 0);
    std::string name = table->name ? table->name : "";
    CHECK(name == Cp932("cueHarvest連携を有効にする　"));
    // 81 40 is the full-width space in code page 932. Checked as bytes, the trailing space is
    // still required if it is ever lost from the literal above.
    CHECK(name.size() >= 2 && name.substr(name.size() - 2) == "\x81\x40");
    CHECK(table->information && std::string(table->information) ==
                                    Cp932("cueHarvest連携プラグイン v" PLUGIN_VERSION " by Tessellwick"));
    CHECK(table->func_WndProc != nullptr);

    // Every other field is zero or null.
    FILTER_DLL rest = *table;
    // Clears the fields checked above in a copy, so one comparison with a zeroed record covers all
    // the others. y is left in, as it has to be zero anyway.
    rest.flag = rest.x = 0;
    rest.name = rest.information = nullptr;
    rest.func_WndProc = nullptr;
    FILTER_DLL zero;
    std::memset(&zero, 0, sizeof zero);
    CHECK(std::memcmp(&rest, &zero, sizeof zero) == 0);

    // The editor may write to the record: it must not sit in read-only pages.
    MEMORY_BASIC_INFORMATION memory = {};
    ::VirtualQuery(table, &memory, sizeof memory);
    // Copy-on-write pages count as writable, since a write to one gives the process its own copy.
    // Testing for any of these bits also passes when Protect carries modifier bits.
    const DWORD writable =
        PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    CHECK((memory.Protect & writable) != 0);
}

// What Explorer's Details tab shows: the version resource, read the way
// Windows reads it, naming the same version as the information text.
void CheckVersionResource(const char* path)
{
    scenario = "version resource";
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSizeA(path, &handle);
    std::vector<char> data(size);
    // A size of 0 means there is no version resource; the test stops there and does not ask for
    // data it has no room for.
    if (size == 0 || !::GetFileVersionInfoA(path, 0, size, data.data())) {
        Fail("no version resource (error %lu)", ::GetLastError());
        return;
    }

    // VerQueryValue gives pointers into data, so data must live and stay unchanged as long as
    // fixed, translation and the texts are used.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    CHECK(::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) &&
          length == sizeof *fixed);
    if (fixed != nullptr) {
        // 0.01 is 0.1.0.0.
        unsigned major = 0xFFFF, minor = 0xFFFF;
        // The parts are read as whole numbers, so "0.01" gives 0 and 1, and versionMs is
        // 0x00000001; "1.25" would give 0x00010019. If nothing can be parsed, the starting values
        // leave 0xFFFFFFFF, which does not match a real version.
        std::sscanf(PLUGIN_VERSION, "%u.%u", &major, &minor);
        const DWORD versionMs = major << 16 | minor;
        CHECK(fixed->dwSignature == VS_FFI_SIGNATURE);
        CHECK(fixed->dwFileVersionMS == versionMs);
        CHECK(fixed->dwFileVersionLS == 0);
        CHECK(fixed->dwProductVersionMS == versionMs);
        CHECK(fixed->dwProductVersionLS == 0);
        CHECK(fixed->dwFileType == VFT_DLL);
    }

    WORD* translation = nullptr;
    // The length of one pair of WORDs, 4 bytes, also rules out a second translation.
    CHECK(::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                           reinterpret_cast<void**>(&translation), &length) &&
          length == 2 * sizeof(WORD));
    if (translation != nullptr) {
        CHECK(translation[0] == 0x0411);  // Japanese
        CHECK(translation[1] == 1200);    // UTF-16
    }

    const std::pair<const wchar_t*, const char*> texts[] = {
        {L"FileVersion", PLUGIN_VERSION},
        {L"ProductVersion", PLUGIN_VERSION},
        {L"FileDescription", "cueHarvest連携プラグイン"},
        {L"ProductName", "cueHarvest連携プラグイン"},
        {L"OriginalFilename", "cueharvest_link.auf"},
        {L"InternalName", "cueharvest_link"},
        {L"LegalCopyright", "Copyright (c) 2026 Tessellwick. MIT License."},
    };
    for (const auto& [key, expected] : texts) {
        wchar_t* text = nullptr;
        // The key is the pair checked above in hex: language 0411, and 04B0, which is 1200.
        std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + key;
        bool found = ::VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&text),
                                      &length) && text != nullptr;
        if (!found || Wide(expected) != text) {
            Fail("version text %ls is not \"%s\"", key, expected);
        }
    }
}

// The first message after the editor loads the plug-in: no file was closed
// before it, and the first file opened is marked.
void CheckFreshlyLoaded()
{
    scenario = "freshly loaded";
    Reset();
    edit.source = WorkFile("fresh.ts");
    WriteFile(edit.source + ".txt", "4\n8\n");
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == done);
    CHECK(OnlyMarked({4, 8}));
    CHECK(edit.calls == (Calls{"get_file_info", "is_filter_window_disp", "get_frame_n", "get_frame_status 4",
                               "set_frame_status 4", "get_frame_status 8", "set_frame_status 8",
                               "caption"}));
}

void CheckStates()
{
    const std::string list = WorkFile("a.ts.txt");
    ::DeleteFileA(list.c_str());

    Begin("window hidden", "a.ts");
    WriteFile(list, "1\n");
    edit.windowShown = false;
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == idle);
    CHECK(edit.calls == (Calls{"get_file_info", "is_filter_window_disp", "caption"}));
    CHECK(OnlyMarked({}));

    Begin("no video", "a.ts");
    edit.fileFlag = FILE_INFO_FLAG_AUDIO;
    Send(WM_FILTER_UPDATE);
    CHECK(Caption() == idle);
    CHECK(OnlyMarked({}));

    Begin("file info refused", "a.ts");
    edit.fileInfoRefused = true;
    Send(WM_FILTER_UPDATE);
    CHECK(Caption() == idle);
    CHECK(edit.calls == (Calls{"get_file_info", "is_filter_window_disp", "caption"}));
    CHECK(OnlyMarked({}));

    Begin("missing list, then it appears", "a.ts");
    ::DeleteFileA(list.c_str());
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == failure);
    Send(WM_FILTER_UPDATE);
    CHECK(Caption() == failure);
    WriteFile(list, "3\r\n7\r\n");
    edit.calls.clear();
    Send(WM_FILTER_UPDATE);
    CHECK(Caption() == done);
    CHECK(edit.calls == (Calls{"get_file_info", "is_filter_window_disp", "get_frame_n", "get_frame_status 3",
                               "set_frame_status 3", "get_frame_status 7", "set_frame_status 7",
                               "caption"}));
    CHECK(OnlyMarked({3, 7}));

    scenario = "applied is quiet";
    ::SetWindowTextA(window, "unchanged");
    edit.calls.clear();
    Send(WM_FILTER_UPDATE);
    Send(WM_FILTER_FILE_OPEN);
    Send(WM_PAINT);
    Send(WM_USER + 99);
    Send(WM_FILTER_INIT + 1);
    Send(WM_FILTER_COMMAND);  // another item's id, 0
    CHECK(edit.calls.empty());
    CHECK(Caption() == "unchanged");

    scenario = "close and reopen";
    Send(WM_FILTER_FILE_CLOSE);
    CHECK(edit.calls.empty());
    CHECK(Caption() == "unchanged");
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == done);
    CHECK(OnlyMarked({3, 7}));

    Begin("empty list", "a.ts");
    WriteFile(list, "");
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == done);
    CHECK(OnlyMarked({}));
    edit.calls.clear();
    Send(WM_FILTER_UPDATE);
    CHECK(edit.calls.empty());
}

void CheckFiles()
{
    Begin("name in code page 932", Cp932("録画 表示.ts"));
    WriteFile(edit.source + ".txt", "5\n");
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == done);
    CHECK(OnlyMarked({5}));

    const std::string list = WorkFile("held.ts.txt");
    WriteFile(list, "9\n");

    Begin("list held for writing", "held.ts");
    HANDLE writer = Hold(list, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    CHECK(writer != INVALID_HANDLE_VALUE);
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == failure);
    CHECK(OnlyMarked({}));
    ::CloseHandle(writer);
    Send(WM_FILTER_UPDATE);
    CHECK(Caption() == done);
    CHECK(OnlyMarked({9}));

    Begin("list held by a reader that shares it", "held.ts");
    HANDLE reader = Hold(list, GENERIC_READ, FILE_SHARE_READ);
    CHECK(reader != INVALID_HANDLE_VALUE);
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == done);
    CHECK(OnlyMarked({9}));
    ::CloseHandle(reader);

    Begin("list held by a reader that shares nothing", "held.ts");
    HANDLE exclusive = Hold(list, GENERIC_READ, 0);
    CHECK(exclusive != INVALID_HANDLE_VALUE);
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == failure);
    ::CloseHandle(exclusive);

    Begin("others while the plug-in reads", "held.ts");
    bool tried = false;
    // Asked once the list is open, before it is read.
    edit.during = [&](const std::string& call) {
        if (call != "get_frame_n") {
            return;
        }
        tried = true;
        HANDLE otherWriter = Hold(list, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        CHECK(otherWriter == INVALID_HANDLE_VALUE);
        if (otherWriter != INVALID_HANDLE_VALUE) {
            ::CloseHandle(otherWriter);
        }
        HANDLE otherReader = Hold(list, GENERIC_READ, FILE_SHARE_READ);
        CHECK(otherReader != INVALID_HANDLE_VALUE);
        ::CloseHandle(otherReader);
    };
    Send(WM_FILTER_FILE_OPEN);
    CHECK(tried);
    CHECK(Caption() == done);

    Begin("a folder named like the list", "folder.ts");
    ::CreateDirectoryA(WorkFile("folder.ts.txt").c_str(), nullptr);
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == failure);

    Begin("name too long for the path buffer", "x");
    edit.source = workFolder + "\\" + std::string(800, 'n');
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == failure);
}

// The writing end of a pipe that gives the list's bytes and then goes away.
struct PipeWriter {
    HANDLE pipe;
    std::string bytes;
};

// Runs on its own thread because connecting and flushing both wait for the reader, and the reader
// is the plug-in on the main thread.
DWORD WINAPI WriteThenGoAway(void* parameter)
{
    auto* writer = static_cast<PipeWriter*>(parameter);
    // A reader that connects between the creation of the pipe and this call makes it return FALSE
    // with ERROR_PIPE_CONNECTED, which is success too.
    if (::ConnectNamedPipe(writer->pipe, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED) {
        DWORD written = 0;
        ::WriteFile(writer->pipe, writer->bytes.data(), static_cast<DWORD>(writer->bytes.size()),
                    &written, nullptr);
        ::FlushFileBuffers(writer->pipe);  // returns once the reader has every byte
    }
    ::CloseHandle(writer->pipe);
    return 0;
}

// A read that fails partway, through the Win32 file layer itself. Wine does
// not refuse reads of a range another program has locked, as Windows does,
// so the list is a named pipe, opened by name like any list: it gives its
// bytes, then its writer goes away, and the next ReadFile fails
// (ERROR_BROKEN_PIPE), as one on a share whose server went away does.
void CheckReadFailure()
{
    const char* pipeName = "\\\\.\\pipe\\cueharvest-link-test.ts.txt";
    Begin("read fails partway", "unused");
    edit.source = "\\\\.\\pipe\\cueharvest-link-test.ts";
    PipeWriter writer = {::CreateNamedPipeA(pipeName, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                            1, 4096, 4096, 0, nullptr),
                         "2\n3\n44"};  // "44" was never ended: it might have gone on "445"
    if (writer.pipe == INVALID_HANDLE_VALUE) {
        Fail("cannot create the pipe (error %lu)", ::GetLastError());
        return;
    }
    HANDLE thread = ::CreateThread(nullptr, 0, WriteThenGoAway, &writer, 0, nullptr);
    Send(WM_FILTER_FILE_OPEN);
    // The plug-in has read all it ever will once Send returns; 10 s is for
    // the writer, even emulated, and well inside the suite's own limit, so a
    // plug-in that never reads is named here, not by a run out of time.
    if (::WaitForSingleObject(thread, 10000) != WAIT_OBJECT_0) {
        Fail("the plug-in never read the pipe to its end");
        ::CloseHandle(::CreateFileA(pipeName, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ::WaitForSingleObject(thread, INFINITE);
    }
    ::CloseHandle(thread);
    CHECK(Caption() == failure);
    CHECK(OnlyMarked({2, 3}));
    CHECK(edit.FramesAsked() == (std::vector<int>{2, 3}));

    // The list is armed again: the next update reads it anew (and, the pipe
    // gone, fails to open it).
    edit.calls.clear();
    Send(WM_FILTER_UPDATE);
    CHECK(edit.calls == (Calls{"get_file_info", "is_filter_window_disp", "caption"}));
    CHECK(Caption() == failure);
}

// The frames a list's entries have the editor asked about: once each, in
// order, those of the edit alone; the list is read whole first.
std::vector<int> AskedFor(const std::vector<int>& entries)
{
    std::set<int> frames;
    for (int entry : entries) {
        if (entry >= 0 && entry < frameCount) {
            frames.insert(entry);
        }
    }
    return std::vector<int>(frames.begin(), frames.end());
}

void CheckReadingRule()
{
    const std::string list = WorkFile("rule.ts.txt");
    for (const ReadCase& c : readCases) {
        Begin(c.name.c_str(), "rule.ts");
        WriteFile(list, c.bytes);
        Send(WM_FILTER_FILE_OPEN);
        CHECK(Caption() == done);
        CHECK(edit.FramesAsked() == AskedFor(c.expected));
    }
}

void CheckRefusalsAndNesting()
{
    const std::string list = WorkFile("a.ts.txt");

    Begin("refused frames", "a.ts");
    edit.refusedFrames = {4};
    WriteFile(list, "2\n4\n-1\n64\n6\n");
    Send(WM_FILTER_FILE_OPEN);
    CHECK(edit.calls == (Calls{"get_file_info", "is_filter_window_disp", "get_frame_n", "get_frame_status 2",
                               "set_frame_status 2", "get_frame_status 4", "get_frame_status 6",
                               "set_frame_status 6", "caption"}));
    CHECK(Caption() == done);
    CHECK(OnlyMarked({2, 6}));

    for (const char* inside : {"get_frame_status 2", "set_frame_status 2", "caption"}) {
        Begin("nested update", "a.ts");
        scenario += std::string(" inside ") + inside;
        WriteFile(list, "2\n3\n");
        int nested = 0;
        edit.during = [&](const std::string& call) {
            if (call == inside && nested++ == 0) {
                Send(WM_FILTER_UPDATE);
                Send(WM_FILTER_FILE_OPEN);
            }
        };
        Send(WM_FILTER_FILE_OPEN);
        CHECK(edit.calls == (Calls{"get_file_info", "is_filter_window_disp", "get_frame_n",
                                   "get_frame_status 2", "set_frame_status 2", "get_frame_status 3",
                                   "set_frame_status 3", "caption"}));
        CHECK(Caption() == done);
        CHECK(OnlyMarked({2, 3}));
    }

    Begin("marks are kept", "a.ts");
    edit.frames[2].edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    WriteFile(list, "2\n2\n");
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Marked(2));
    CHECK(OnlyMarked({2}));
}


// --- 拡張編集 -----------------------------------------------------------

std::vector<WatchedBox> boxes;
std::vector<std::string> listOpens;  // what the plug-in opened with CreateFileA
// Holds the function the plug-in imported before HookImport replaced it; main fills it in before
// any scenario runs.
decltype(&::CreateFileA) realCreateFileA = nullptr;

// Sees only opens made through the plug-in's import table, so the test's own calls to CreateFileA
// are not recorded.
HANDLE WINAPI RecordingCreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                   DWORD disposition, DWORD flags, HANDLE templateFile)
{
    listOpens.push_back(name);
    return realCreateFileA(name, access, share, security, disposition, flags, templateFile);
}

// The fake ExEdit lies in the host's own memory, which no module file
// names: the plug-in's question about its module is answered from the fake.
const FakeExEdit* namedExEdit = nullptr;
decltype(&::GetModuleFileNameW) realGetModuleFileNameW = nullptr;

DWORD WINAPI NamingGetModuleFileNameW(HMODULE module, LPWSTR name, DWORD size)
{
    if (namedExEdit == nullptr || module != reinterpret_cast<HMODULE>(static_cast<uintptr_t>(namedExEdit->base))) {
        return realGetModuleFileNameW(module, name, size);
    }
    const std::wstring& path = namedExEdit->modulePath;
    if (size == 0) {
        return 0;
    }
    // As Windows does: a name that does not fit is cut, and fills the buffer.
    DWORD length = static_cast<DWORD>(path.size()) < size ? static_cast<DWORD>(path.size()) : size - 1;
    std::memcpy(name, path.data(), length * sizeof(wchar_t));
    name[length] = L'\0';
    if (length < path.size()) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return length;
}

// The timeline's objects, as a test lays them out.
FakeExEditVideo Video(int layer, int first, int last, const std::string& path)
{
    // Layers and frames count from 0 here, while the plug-in's messages count from 1: layer 0 from
    // frame 0 is reported as レイヤー 1、開始フレーム 1.
    FakeExEditVideo video = ExEditVideo(layer, first, last, path);
    video.clipFrames = 200;
    return video;
}

// Starts an ExEdit scenario: a fresh timeline, ExEdit listed after another
// filter, the plug-in's window hidden and no file opened with File > Open.
void BeginExEdit(const char* name, FakeExEdit& exedit, FILTER& other)
{
    Begin(name, "unused.ts");
    edit.windowShown = false;
    other.information = "another filter";
    edit.filters = {&other, &exedit.filter};
    namedExEdit = &exedit;
    boxes.clear();
    listOpens.clear();
}

// Where a run's objects show a mark, the box points to the mark list.
const std::string howTo = "マークは「マーク一覧」に並べてあります。行を選ぶと、そのフレームに移動します。";

void Choose(int id)
{
    // Returns only after any message box is closed, which the watcher thread does; without it a
    // box would block the test here. boxes is not emptied, so boxes from several commands in one
    // scenario add up.
    edit.calls.clear();
    ::SendMessageA(window, WM_FILTER_COMMAND, static_cast<WPARAM>(id), 0);
}

// The one box the command showed, as Unicode; fails unless there is one.
std::wstring OneBox()
{
    // The empty text returned on failure makes the caller's comparison fail too, so the report
    // names both the count and the text.
    if (boxes.size() != 1) {
        Fail("%u message boxes, not one", static_cast<unsigned>(boxes.size()));
        return std::wstring();
    }
    CHECK(boxes[0].owner == window);
    CHECK(boxes[0].title == Wide("cueHarvest連携"));
    return boxes[0].text;
}

void CheckBox(const std::string& expected)
{
    std::wstring box = OneBox();
    if (box != Wide(expected.c_str())) {
        Fail("box: %ls", box.c_str());
    }
}

// Compares the names byte for byte, so path must be spelled as the plug-in builds it: the clip's
// path followed by ".txt".
int Opens(const std::string& path)
{
    int count = 0;
    for (const std::string& name : listOpens) {
        count += name == path ? 1 : 0;
    }
    return count;
}

void CheckExEdit(int id)
{
    FILTER other = {};
    {
        FakeExEdit exedit;
        BeginExEdit("ExEdit: a clip with a Japanese name, window hidden", exedit, other);
        // ソ and 表 end in 0x5C, the byte of a backslash.
        std::string clip = WorkFile(Cp932("録画 ソ表示.ts"));
        WriteFile(clip + ".txt", "5\r\n10\r\n70\r\n");
        exedit.Add(Video(0, 0, 63, clip));
        auto memory = exedit.regions;
        Choose(id);
        CHECK(OnlyMarked({5, 10}));
        CheckBox("2 フレームにマークを付けました。\n" + howTo + "\n\nレイヤー 1、開始フレーム 1: " + workFolder +
                 "\\録画 ソ表示.ts\n2 フレームにマークを付けました（前からマークのあったフレーム: 0）。");
        CHECK(Caption().empty());
        CHECK(Opens(clip + ".txt") == 1);
        CHECK(memory == exedit.regions);

        scenario = "ExEdit: again, every frame already marked";
        boxes.clear();
        Choose(id);
        CHECK(OnlyMarked({5, 10}));
        CHECK(Caption().empty());
        CheckBox("新しく付けたマークはありません。\n" + howTo + "\n\nレイヤー 1、開始フレーム 1: " + workFolder +
                 "\\録画 ソ表示.ts\n0 フレームにマークを付けました（前からマークのあったフレーム: 2）。");
    }
    {
        FakeExEdit exedit;
        BeginExEdit("ExEdit: a recording cut in two reads its list once", exedit, other);
        std::string clip = WorkFile("cut.ts");
        WriteFile(clip + ".txt", "3\n25\n45\n");
        FakeExEditVideo second = Video(0, 30, 49, clip);
        second.position = 41;
        exedit.Add(second);
        exedit.Add(Video(0, 0, 19, clip));
        Choose(id);
        CHECK(OnlyMarked({3, 35}));
        CHECK(OneBox().starts_with(Wide("2 フレームにマークを付けました。")));
        CHECK(Opens(clip + ".txt") == 1);
    }
    {
        // The table's records are read in place once their pages are known
        // readable: a record that runs onto a page only reserved, or lies on
        // one that may not be read, is refused as the editor's memory not
        // being as known, with no mark and no crash.
        FakeExEdit exedit;
        BeginExEdit("ExEdit: records on pages that cannot be read are refused", exedit, other);
        std::string clip = WorkFile("pages.ts");
        WriteFile(clip + ".txt", "5\n");
        const EXEDIT_OBJECT record = exedit.Record(exedit.Add(Video(0, 0, 63, clip)));
        SYSTEM_INFO system{};
        ::GetSystemInfo(&system);
        const size_t page = system.dwPageSize;
        auto* pages = static_cast<unsigned char*>(::VirtualAlloc(nullptr, 2 * page, MEM_RESERVE, PAGE_NOACCESS));
        CHECK(pages != nullptr && ::VirtualAlloc(pages, page, MEM_COMMIT, PAGE_READWRITE) == pages);
        const std::wstring refused = Wide("拡張編集のデータが、このプラグインの知っている拡張編集 0.92 の形と違う");
        // The table put at, then the command: no mark, and the refusal.
        auto refusedAt = [&](const unsigned char* at) {
            exedit.Poke(uint64_t{exedit.base} + exedit::objectTableAt,
                        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)));
            boxes.clear();
            Choose(id);
            CHECK(OnlyMarked({}));
            CHECK(OneBox().starts_with(refused));
        };
        unsigned char* straddling = pages + page - sizeof record / 2;
        std::memcpy(straddling, &record, sizeof record / 2);
        refusedAt(straddling);

        scenario = "ExEdit: a record on a page that may not be read is refused";
        std::memcpy(pages, &record, sizeof record);
        DWORD was = 0;
        CHECK(::VirtualProtect(pages, page, PAGE_NOACCESS, &was));
        refusedAt(pages);

        scenario = "ExEdit: the same record readable is marked";
        boxes.clear();
        CHECK(::VirtualProtect(pages, page, PAGE_READONLY, &was));
        Choose(id);
        CHECK(OnlyMarked({5}));
        CHECK(OneBox().starts_with(Wide("1 フレームにマークを付けました。")));
        ::VirtualFree(pages, 0, MEM_RELEASE);
    }
    {
        FakeExEdit exedit;
        BeginExEdit("ExEdit: a 29.97 fps recording in a project made by a drop at 30 fps", exedit, other);
        edit.windowShown = true;
        edit.source = "64x48_30fps_44100Hz.exedit";
        edit.fileFlag = FILE_INFO_FLAG_VIDEO | FILE_INFO_FLAG_AUDIO;
        // The marking on open finds no folder in that name, and opens nothing.
        WriteFile(edit.source + ".txt", "1\n");
        Send(WM_FILTER_FILE_OPEN);
        CHECK(Caption() == idle);
        CHECK(listOpens.empty());
        std::string clip = WorkFile("ntsc.ts");
        WriteFile(clip + ".txt", "3\n");
        FakeExEditVideo video = Video(0, 0, 19, clip);
        video.clipRate = 30000;
        video.clipScale = 1001;
        exedit.Add(video);
        Choose(id);
        CHECK(OnlyMarked({}));
        CHECK(Caption() == idle);
        CheckBox("マークを付けられませんでした。\n\nレイヤー 1、開始フレーム 1: " + clip +
                 "\nこのオブジェクトはスキップしました。動画のフレームレートは 29.97 fps (30000/1001) で、編集の"
                 "フレームレート 30 fps と違います。マークを付けられるのは、編集と同じフレームレートの動画だけです。\n"
                 "編集を動画のフレームレートにするには:\n"
                 "1. 残したい編集があれば、プロジェクトを保存します。\n"
                 "2. 「ファイル」→「閉じる」で閉じます（AviUtl の起動し直しはいりません）。\n"
                 "3. 空になったタイムラインに動画をドロップし、開いた「新規プロジェクトの作成」で「読み込むファイルに合わせる」に"
                 "チェックを入れて OK を押します。\n"
                 "「新規プロジェクトの作成」の「フレーム」に 30000/1001 と入力しても合います（小数に丸めた値では合いません）。"
                 "「ファイル」→「開く」で動画を開いても合いますが、タイムラインは空になります。");
        ::DeleteFileA((edit.source + ".txt").c_str());

        scenario = "ExEdit: the project made again at the recording's rate";
        boxes.clear();
        edit.videoRate = 30000;
        edit.videoScale = 1001;
        Choose(id);
        CHECK(OnlyMarked({3}));
        CHECK(Caption() == idle);
        CHECK(OneBox().starts_with(Wide("1 フレームにマークを付けました。")));
        edit.videoRate = 30;
        edit.videoScale = 1;
    }
    {
        FakeExEdit exedit;
        BeginExEdit("ExEdit: two objects on one frame, a skip told first, an odd record elsewhere", exedit, other);
        std::string clip = WorkFile("twice.ts");
        WriteFile(clip + ".txt", "5\n6\n");
        edit.frames[6].edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
        exedit.Add(Video(0, 0, 19, clip));
        exedit.Add(Video(1, 0, 19, clip));
        FakeExEditVideo fast = Video(2, 0, 19, clip);
        fast.speed = 2000;
        exedit.Add(fast);
        // In another scene, with its layer told twice unlike: refuses nothing.
        FakeExEditVideo elsewhere = Video(3, 0, 19, clip);
        elsewhere.scene = 1;
        exedit.Record(exedit.Add(elsewhere)).layer_again = 7;
        Choose(id);
        CHECK(OnlyMarked({5, 6}));
        CheckBox("1 フレームにマークを付けました。\n" + howTo + "\n\nレイヤー 3、開始フレーム 1: " + clip +
                 "\nこのオブジェクトはスキップしました。再生速度が 100.0 ではありません。\n\n"
                 "レイヤー 1、開始フレーム 1: " + clip +
                 "\n1 フレームにマークを付けました（前からマークのあったフレーム: 1）。\n\n"
                 "レイヤー 2、開始フレーム 1: " + clip +
                 "\n0 フレームにマークを付けました（前からマークのあったフレーム: 0）。\n"
                 "2 フレームは、同じフレームを映す先のオブジェクト（上のレイヤー、同じレイヤーでは左）のほうで数えました。");

        scenario = "ExEdit: a record count past any timeline's";
        boxes.clear();
        exedit.Poke(uint64_t{exedit.base} + exedit::objectCapacityAt, int32_t{exedit::maxRecords + 1000});
        exedit.Poke(uint64_t{exedit.base} + exedit::objectCountAt, int32_t{exedit::maxRecords + 1});
        Choose(id);
        CHECK(OnlyMarked({5, 6}));
        CHECK(OneBox() == Wide("拡張編集のデータが、このプラグインの知っている拡張編集 0.92 の形と違うため、読むのを"
                               "やめました。マークは付けていません。"));
    }
    {
        FakeExEdit exedit;
        BeginExEdit("ExEdit: a list being written, one missing, and skips", exedit, other);
        std::string held = WorkFile("held.ts");
        WriteFile(held + ".txt", "1\n");
        exedit.Add(Video(0, 0, 9, held));
        exedit.Add(Video(1, 0, 9, WorkFile("nolist.ts")));
        FakeExEditVideo fast = Video(2, 0, 9, held);
        fast.speed = 2000;
        exedit.Add(fast);
        exedit.Add(FakeExEditControl{3, 5, 5, 0, true});
        exedit.Add(Video(4, 0, 9, held));
        HANDLE writer = Hold(held + ".txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        CHECK(writer != INVALID_HANDLE_VALUE);
        Choose(id);
        ::CloseHandle(writer);
        CHECK(OnlyMarked({}));
        std::string expected =
            "マークを付けられませんでした。\n\n"
            "レイヤー 1、開始フレーム 1: " + held + ".txt\n"
            "フレームリストは書き込み中です。書き終わってから、もう一度実行してください。\n\n"
            "レイヤー 2、開始フレーム 1: " + WorkFile("nolist.ts") + ".txt\n"
            "動画と同じフォルダにフレームリストがありません。\n\n"
            "レイヤー 3、開始フレーム 1: " + held + "\n"
            "このオブジェクトはスキップしました。再生速度が 100.0 ではありません。\n\n"
            "レイヤー 5、開始フレーム 1: " + held + "\n"
            "このオブジェクトはスキップしました。レイヤー 4、開始フレーム 6 の時間制御がこの動画にかかっている"
            "ため、動画のフレームがどこに映るか決められません。動画を時間制御の届かない所（対象レイヤー数より"
            "下のレイヤーか、時間制御のフレームの外）に置いてください。";
        std::wstring box = OneBox();
        if (box != Wide(expected.c_str())) {
            Fail("box: %ls", box.c_str());
        }
    }
    {
        FakeExEdit exedit;
        BeginExEdit("ExEdit: a mid-point, and the window shown", exedit, other);
        edit.windowShown = true;
        std::string clip = WorkFile("mid.ts");
        WriteFile(clip + ".txt", "2\n");
        exedit.AddSections(Video(0, 0, 19, clip), {10});
        Choose(id);
        CHECK(OnlyMarked({}));
        CHECK(OneBox().find(Wide("オブジェクトに中間点があります。")) != std::wstring::npos);
    }
    {
        FakeExEdit exedit;
        BeginExEdit("ExEdit: not 0.92", exedit, other);
        exedit.information = Cp932("拡張編集(exedit) version 0.93rc1 by ＫＥＮくん");
        exedit.filter.information = exedit.information.c_str();
        Choose(id);
        CHECK(OneBox() == Wide("このコマンドが読めるのは拡張編集 0.92 だけです。読み込まれているのは"
                               "「拡張編集(exedit) version 0.93rc1 by ＫＥＮくん」です。マークは付けていません。"));
    }
    {
        FakeExEdit exedit;
        BeginExEdit("ExEdit: not loaded", exedit, other);
        edit.filters = {&other};
        Choose(id);
        CHECK(OneBox() == Wide("拡張編集が読み込まれていません。拡張編集 0.92 を入れて AviUtl を起動し直してから、"
                               "もう一度実行してください。マークは付けていません。"));
        CHECK(Caption().empty());
    }
    {
        FakeExEdit exedit;
        BeginExEdit("ExEdit: 0.92 translated, from exedit.auf in another folder", exedit, other);
        exedit.modulePath = L"D:\\\u30c4\u30fc\u30eb\\AviUtl\\Plugins\\ExEdit.auf";
        exedit.information = "ExEdit(exedit) version 0.92 by KENkun";
        exedit.filter.information = exedit.information.c_str();
        edit.filters = {&exedit.filter, &other};
        Choose(id);
        CHECK(OneBox() == Wide("このコマンドが読めるのは拡張編集 0.92 だけです。読み込まれているのは"
                               "「ExEdit(exedit) version 0.92 by KENkun」です。マークは付けていません。"));
    }
    {
        FakeExEdit exedit;
        BeginExEdit("ExEdit: another scene shown", exedit, other);
        exedit.Add(Video(0, 0, 9, WorkFile("a.ts")));
        exedit.ShowScene(1);
        Choose(id);
        CHECK(OneBox().find(Wide("Root 以外のシーン")) != std::wstring::npos);
    }
    edit.filters.clear();
    namedExEdit = nullptr;
}

// The menu items come at WM_FILTER_INIT, the command's and the mark list's;
// their ids come back with WM_FILTER_COMMAND.
struct MenuIds {
    int command = -1;
    int markList = -1;
};

MenuIds CheckMenuItems()
{
    scenario = "menu items";
    edit.calls.clear();
    Send(WM_FILTER_INIT);
    CHECK(edit.calls == (Calls{"add_menu_item", "add_menu_item"}));
    if (edit.menuItems.size() != 2) {
        Fail("%u menu items, not two", static_cast<unsigned>(edit.menuItems.size()));
        return {};
    }
    const char* names[] = {"cueHarvestのリストで拡張編集にマークを付ける", "マーク一覧を表示"};
    for (int n = 0; n < 2; ++n) {
        const FakeAviUtl::MenuItem& item = edit.menuItems[n];
        CHECK(item.fp == &edit.filter);
        CHECK(item.name == Cp932(names[n]));
        CHECK(item.hwnd == window);
        CHECK(item.key == 0 && item.flag == 0);
    }
    CHECK(edit.menuItems[0].id != edit.menuItems[1].id);
    return {edit.menuItems[0].id, edit.menuItems[1].id};
}


// --- The mark list ------------------------------------------------------

// The plug-in's list window, found as the user finds it, by its title.
BOOL CALLBACK FindMarkList(HWND candidate, LPARAM found)
{
    wchar_t title[64] = {};
    ::GetWindowTextW(candidate, title, 64);
    if (Wide("cueHarvest連携 マーク一覧") == title) {
        *reinterpret_cast<HWND*>(found) = candidate;
        return FALSE;
    }
    return TRUE;
}

HWND MarkListWindow()
{
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindMarkList, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::wstring TextOfWindow(HWND control)
{
    wchar_t text[1024] = {};
    ::GetWindowTextW(control, text, 1024);
    return text;
}

// A cell as a screen reader reads it.
std::wstring Cell(HWND view, int row, int column)
{
    wchar_t text[1024] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 1024;
    ::SendMessageW(view, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

int Rows(HWND view)
{
    return static_cast<int>(::SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
}

int SelectedRow(HWND view)
{
    return static_cast<int>(::SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// Runs the thread's messages as the editor's loop does, until done or ten
// seconds pass, a hundred times what it takes; false for the ten seconds.
bool PumpUntil(const std::function<bool()>& done)
{
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > 10000) {
            return false;
        }
        MSG message;
        if (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    return true;
}

// Runs the thread's messages until none is left: with wait, until none has
// come for a while, past any rest the list waits before it moves the edit.
void PumpQuiet(bool wait)
{
    const DWORD quiet = wait ? 1500 : 0;
    DWORD since = ::GetTickCount();
    while (::GetTickCount() - since < quiet) {
        MSG message;
        if (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
            since = ::GetTickCount();
        } else if (wait) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        } else {
            break;
        }
    }
}

// The edit's moves before the last click or key, from which the moves it
// made are counted.
size_t movesBeforeChoice = 0;

// A click on a row, its button's release waiting in the queue for the
// ListView's own look at the mouse.
void Click(HWND view, int row)
{
    movesBeforeChoice = edit.moves.size();
    RECT bounds = {};
    bounds.left = LVIR_BOUNDS;
    ::SendMessageW(view, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    LPARAM at = MAKELPARAM(bounds.left + 8, (bounds.top + bounds.bottom) / 2);
    ::PostMessageW(view, WM_LBUTTONUP, 0, at);
    ::SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, at);
}

// What the editor's loop hands on between two repeats of a held key: the
// messages posted meanwhile. A timer's is not among them, as repeats come
// faster than the list's rest: so load cannot change what is handed on.
void PumpPostedButTimers()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
           ::PeekMessageW(&message, nullptr, WM_TIMER + 1, 0xFFFFFFFFu, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// A key pressed in the list; held, each repeat says it was down before.
void Key(HWND view, UINT key, int repeats = 0)
{
    movesBeforeChoice = edit.moves.size();
    ::SendMessageW(view, WM_KEYDOWN, key, 1);
    for (int n = 0; n < repeats; ++n) {
        PumpPostedButTimers();
        ::SendMessageW(view, WM_KEYDOWN, key, 0x40000001);
    }
    ::SendMessageW(view, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// Waits for the move the last choice makes, then for what else was
// posted, and with wait for quiet: exactly one move, to frame.
void CheckMovedTo(int frame, const char* how, bool wait = false)
{
    const size_t before = movesBeforeChoice;
    if (!PumpUntil([&] { return edit.moves.size() > before; })) {
        Fail("%s: the edit never moved", how);
        return;
    }
    PumpQuiet(wait);
    if (edit.moves.size() != before + 1 || edit.moves.back() != frame) {
        Fail("%s: %u moves, the last to %d, not one to %d", how, static_cast<unsigned>(edit.moves.size() - before),
             edit.moves.back(), frame);
    }
}

void CheckRow(HWND view, int row, const char* frame, const char* time, const char* memo, const char* number,
              const std::wstring& list)
{
    const std::wstring expected[] = {Wide(frame), Wide(time), Wide(memo), Wide(number), list};
    for (int column = 0; column < 5; ++column) {
        std::wstring cell = Cell(view, row, column);
        if (cell != expected[column]) {
            Fail("row %d column %d is \"%ls\", not \"%ls\"", row, column, cell.c_str(), expected[column].c_str());
        }
    }
}

// Opens source with its list as the marking on open does, the list shown.
void OpenWithList(const char* name, const std::string& source, const std::string& bytes)
{
    Begin(name, source);
    WriteFile(edit.source + ".txt", bytes);
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == done);
}

std::string Utf16Le(const wchar_t* text)
{
    std::string bytes = "\xFF\xFE";
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        bytes += static_cast<char>(*p & 0xFF);
        bytes += static_cast<char>(*p >> 8);
    }
    return bytes;
}

void CheckMarkList(const MenuIds& ids)
{
    const std::wstring noFile = Wide("ファイルが開かれていません。");
    const std::wstring noMarks = Wide("マークの付いたフレームはありません。");

    Begin("mark list: opened with no file", "none.ts");
    edit.frames.clear();
    Choose(ids.markList);
    HWND list = MarkListWindow();
    if (list == nullptr || !::IsWindowVisible(list)) {
        Fail("no mark list window shown");
        return;
    }
    HWND view = ::FindWindowExW(list, nullptr, WC_LISTVIEWW, nullptr);
    HWND line = ::FindWindowExW(list, nullptr, L"Static", nullptr);
    HWND button = ::FindWindowExW(list, nullptr, L"Button", nullptr);
    if (view == nullptr || line == nullptr || button == nullptr) {
        Fail("the mark list has no ListView, line or button");
        return;
    }
    CHECK((::GetWindowLongW(view, GWL_STYLE) & (LVS_REPORT | LVS_OWNERDATA)) == (LVS_REPORT | LVS_OWNERDATA));
    CHECK(::IsWindowUnicode(view));
    CHECK(TextOfWindow(button) == Wide("更新 (F5)"));
    CHECK(TextOfWindow(line) == noFile);
    CHECK(Rows(view) == 0);
    const wchar_t* columns[] = {L"フレーム", L"時間", L"メモ", L"リストの番号", L"リストのファイル"};
    for (int column = 0; column < 5; ++column) {
        wchar_t title[64] = {};
        LVCOLUMNW asked = {};
        asked.mask = LVCF_TEXT;
        asked.pszText = title;
        asked.cchTextMax = 64;
        ::SendMessageW(view, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&asked));
        if (std::wstring(title) != columns[column]) {
            Fail("column %d is \"%ls\"", column, title);
        }
    }

    // A Shift_JIS list's memos, beside a mark set otherwise.
    const std::string sjis = WorkFile("memo.ts");
    Begin("mark list: a Shift_JIS list", "memo.ts");
    edit.frames[20].edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    WriteFile(sjis + ".txt", Cp932("2 シーン１\r\n5,本編\r\n9\r\n40 ソ表示\r\n"));
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == done);
    CHECK(Rows(view) == 5);
    CHECK(TextOfWindow(line) == Wide("5 フレームにマークがあります。行を選ぶと、そのフレームに移動します。"
                                     "AviUtl でマークを変えたときは「更新 (F5)」を押してください。"));
    const std::wstring sjisList = WidePath(sjis + ".txt");
    CheckRow(view, 0, "3", "00:00:00.06", "シーン１", "2", sjisList);
    CheckRow(view, 1, "6", "00:00:00.16", "本編", "5", sjisList);
    CheckRow(view, 2, "10", "00:00:00.30", "", "9", sjisList);
    CheckRow(view, 3, "21", "00:00:00.66", "", "", L"");
    CheckRow(view, 4, "41", "00:00:01.33", "ソ表示", "40", sjisList);
    CHECK(edit.moves.empty());

    scenario = "mark list: a click, keys, Home and End move the edit";
    Click(view, 1);
    CheckMovedTo(5, "a click");
    CHECK(SelectedRow(view) == 1);
    Key(view, VK_DOWN);
    CheckMovedTo(9, "down");
    Key(view, VK_END);
    CheckMovedTo(40, "End");
    // Typing finds no row, and so moves nothing.
    const size_t typed = edit.moves.size();
    ::SendMessageW(view, WM_CHAR, L'2', 1);
    PumpQuiet(true);
    CHECK(edit.moves.size() == typed);
    CHECK(SelectedRow(view) == 4);
    Key(view, VK_HOME);
    CheckMovedTo(2, "Home");

    scenario = "mark list: a held key moves the edit once, where it rests";
    Key(view, VK_DOWN, 3);
    CheckMovedTo(40, "held down", true);
    CHECK(SelectedRow(view) == 4);

    scenario = "mark list: F5 and the button refresh, moving nothing";
    edit.frames[30].edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    edit.frames[2].edit_flag &= ~EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    const size_t moves = edit.moves.size();
    Key(view, VK_F5);
    CHECK(PumpUntil([&] { return Cell(view, 0, 0) == L"6"; }));
    CHECK(Rows(view) == 5);
    CheckRow(view, 3, "31", "00:00:01.00", "", "", L"");
    CHECK(SelectedRow(view) == 4);
    edit.frames[30].edit_flag &= ~EDIT_FRAME_EDIT_FLAG_MARKFRAME;
    ::SendMessageW(button, BM_CLICK, 0, 0);
    CHECK(PumpUntil([&] { return Rows(view) == 4; }));
    PumpQuiet(true);
    CHECK(edit.moves.size() == moves);

    scenario = "mark list: the file closed";
    Send(WM_FILTER_FILE_CLOSE);
    CHECK(Rows(view) == 0);
    CHECK(TextOfWindow(line) == noFile);

    OpenWithList("mark list: UTF-8 with a character Shift_JIS lacks", "utf8.ts", "4 ハイライト🎬\n");
    CHECK(Rows(view) == 1);
    CheckRow(view, 0, "5", "00:00:00.13", "ハイライト🎬", "4", WidePath(WorkFile("utf8.ts.txt")));

    OpenWithList("mark list: UTF-16", "utf16.ts", Utf16Le(L"7\tカット\r\n12\r\n"));
    CHECK(Rows(view) == 2);
    CheckRow(view, 0, "8", "00:00:00.23", "カット", "7", WidePath(WorkFile("utf16.ts.txt")));

    Begin("mark list: no marks", "nolist.ts");
    ::DeleteFileA((edit.source + ".txt").c_str());
    Send(WM_FILTER_FILE_OPEN);
    CHECK(Caption() == failure);
    CHECK(Rows(view) == 0);
    CHECK(TextOfWindow(line) == noMarks);

    scenario = "mark list: hidden by its close button, shown again by the menu";
    ::SendMessageW(list, WM_CLOSE, 0, 0);
    CHECK(::IsWindow(list) && !::IsWindowVisible(list));
    Choose(ids.markList);
    CHECK(MarkListWindow() == list && ::IsWindowVisible(list));

    scenario = "mark list: gone at the editor's exit";
    Send(WM_FILTER_EXIT);
    CHECK(!::IsWindow(list));
    CHECK(MarkListWindow() == nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::printf("usage: wine_host <plug-in .auf> <work folder>\n");
        return 2;
    }
    if (::GetACP() != 932) {
        std::printf("the code page is %u, not 932: run with LC_ALL=ja_JP.UTF-8\n", ::GetACP());
        return 2;
    }
    // The suite checks this line against the prefix it set up: 64-bit
    // Windows, and a 64-bit prefix, run the editor and us under WoW64.
    BOOL wow64 = FALSE;
    if (!::IsWow64Process(::GetCurrentProcess(), &wow64)) {
        std::printf("IsWow64Process failed (error %lu)\n", ::GetLastError());
        return 2;
    }
    std::printf("a 32-bit process %s WoW64\n", wow64 ? "under" : "without");
    workFolder = argv[2];
    ::CreateDirectoryA(workFolder.c_str(), nullptr);

    HMODULE module = ::LoadLibraryA(argv[1]);
    if (module == nullptr) {
        std::printf("cannot load %s (error %lu)\n", argv[1], ::GetLastError());
        return 1;
    }
    CheckRecord(module);
    if (table == nullptr || table->func_WndProc == nullptr) {
        std::printf("%d failure(s)\n", failures);
        return 1;
    }

    BuildExfunc();
    edit.filter = *table;
    edit.filter.exfunc = &edit.exfunc;
    edit.filter.dll_hinst = module;

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "FilterWindow";
    ::RegisterClassA(&windowClass);
    window = ::CreateWindowExA(0, "FilterWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
    if (window == nullptr) {
        std::printf("cannot create a window (error %lu)\n", ::GetLastError());
        return 1;
    }
    edit.filter.hwnd = window;
    realCreateFileA = reinterpret_cast<decltype(realCreateFileA)>(
        HookImport(module, "CreateFileA", reinterpret_cast<void*>(&RecordingCreateFileA)));
    CHECK(realCreateFileA != nullptr);
    realGetModuleFileNameW = reinterpret_cast<decltype(realGetModuleFileNameW)>(
        HookImport(module, "GetModuleFileNameW", reinterpret_cast<void*>(&NamingGetModuleFileNameW)));
    CHECK(realGetModuleFileNameW != nullptr);
    BoxWatcher watcher = WatchBoxes(::GetCurrentThreadId(), [](const WatchedBox& box) { boxes.push_back(box); });

    // First, before any scenario closes a file.
    CheckFreshlyLoaded();
    CheckVersionResource(argv[1]);
    CheckStates();
    CheckFiles();
    CheckReadFailure();
    CheckReadingRule();
    CheckRefusalsAndNesting();
    MenuIds ids = CheckMenuItems();
    CheckExEdit(ids.command);
    CheckMarkList(ids);
    StopWatching(watcher);

    ::DestroyWindow(window);
    std::printf("%s: %d failure(s)\n", failures ? "FAILED" : "passed", failures);
    return failures ? 1 : 0;
}
