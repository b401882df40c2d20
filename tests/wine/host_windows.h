// What both Wine test hosts do to watch a plug-in from outside: read and
// close each message box it opens, and see the files it opens through its
// import table.
#pragma once

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <string>

struct WatchedBox {
    std::wstring title;
    std::wstring text;
    HWND owner;
};

namespace host_windows {

inline BOOL CALLBACK FindBox(HWND window, LPARAM found)
{
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (std::wcscmp(className, L"#32770") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

struct Watch {
    DWORD thread;
    HANDLE stop;
    std::function<void(const WatchedBox&)> seen;
};

inline DWORD WINAPI WatchBoxes(void* parameter)
{
    const Watch& watch = *static_cast<Watch*>(parameter);
    while (::WaitForSingleObject(watch.stop, 20) == WAIT_TIMEOUT) {
        HWND box = nullptr;
        ::EnumThreadWindows(watch.thread, FindBox, reinterpret_cast<LPARAM>(&box));
        if (box == nullptr) {
            continue;
        }
        WatchedBox watched{std::wstring(), std::wstring(), ::GetWindow(box, GW_OWNER)};
        wchar_t title[256] = {};
        ::GetWindowTextW(box, title, 256);
        watched.title = title;
        // The box's text is its static control's; its id is 0xFFFF.
        if (HWND label = ::GetDlgItem(box, 0xFFFF)) {
            int length = ::GetWindowTextLengthW(label);
            watched.text.resize(static_cast<size_t>(length) + 1);
            ::GetWindowTextW(label, watched.text.data(), length + 1);
            watched.text.resize(static_cast<size_t>(length));
        }
        watch.seen(watched);
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        // Wait for it to go before looking for the next.
        while (::IsWindow(box) && ::WaitForSingleObject(watch.stop, 20) == WAIT_TIMEOUT) {
        }
    }
    return 0;
}

}  // namespace host_windows

struct BoxWatcher {
    HANDLE stop;
    HANDLE thread;
};

// Reads and closes each box the given thread opens, from a thread of its
// own, until StopWatching; seen runs on that thread. A box the plug-in
// shows is read once MessageBox has returned.
inline BoxWatcher WatchBoxes(DWORD thread, std::function<void(const WatchedBox&)> seen)
{
    HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Lives as long as the program: the watcher may read it to the end.
    auto* watch = new host_windows::Watch{thread, stop, std::move(seen)};
    return {stop, ::CreateThread(nullptr, 0, host_windows::WatchBoxes, watch, 0, nullptr)};
}

inline void StopWatching(BoxWatcher watcher)
{
    ::SetEvent(watcher.stop);
    ::WaitForSingleObject(watcher.thread, 10000);
}

// Points the module's import of kernel32's function name at replacement,
// and gives the function it imported before; null where it imports none.
inline void* HookImport(HMODULE module, const char* name, void* replacement)
{
    auto* base = reinterpret_cast<unsigned char*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import) {
        if (::lstrcmpiA(reinterpret_cast<char*>(base + import->Name), "kernel32.dll") != 0) {
            continue;
        }
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(byName->Name), name) != 0) {
                continue;
            }
            DWORD old;
            ::VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
            void* before = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<uintptr_t>(replacement);
            ::VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            return before;
        }
    }
    return nullptr;
}
