// The mark list's window: a line that says what the list holds, a refresh
// button, and a report-mode ListView whose rows are asked for as they are
// drawn, so that a million marks fill at once.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "auf_texts.h"
#include "mark_list.h"
#include "mark_list_view.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

constexpr wchar_t className[] = L"cueHarvestLinkMarkList";
constexpr UINT_PTR moveTimer = 1;
constexpr int listId = 100;
constexpr int buttonId = 101;

HWND window = nullptr;
HWND line = nullptr;
HWND button = nullptr;
HWND listView = nullptr;
// Set while the list refills itself: what the ListView reports then is not
// the user's choice.
bool filling = false;

HINSTANCE Module()
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

void Layout()
{
    RECT client;
    ::GetClientRect(window, &client);
    const int width = client.right;
    const int margin = 6;
    const int buttonWidth = 90;
    const int top = 40;  // room for the line, two lines of text
    ::MoveWindow(line, margin, margin, std::max(0, width - buttonWidth - 3 * margin), top - margin, TRUE);
    ::MoveWindow(button, std::max(0, width - buttonWidth - margin), margin, buttonWidth, 26, TRUE);
    ::MoveWindow(listView, 0, top + margin, width, std::max(0, static_cast<int>(client.bottom) - top - margin), TRUE);
}

void AddColumn(MarkColumn cells, AufText title, int width, int format)
{
    const int at = static_cast<int>(cells);
    std::wstring text = WideTextOf(title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = format;
    column.cx = width;
    column.pszText = text.data();
    column.iSubItem = at;
    ::SendMessageW(listView, LVM_INSERTCOLUMNW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&column));
}

bool MakeChildren(HWND parent)
{
    line = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, parent,
                             nullptr, Module(), nullptr);
    std::wstring refresh = WideTextOf(AufText::RefreshButton);
    button = ::CreateWindowExW(0, L"BUTTON", refresh.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                               0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(buttonId)), Module(),
                               nullptr);
    listView = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                                     LVS_SHOWSELALWAYS,
                                 0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(listId)), Module(),
                                 nullptr);
    if (line == nullptr || button == nullptr || listView == nullptr) {
        return false;
    }
    // The ListView's own font, the system's for dialogs, for the others too.
    auto font = static_cast<WPARAM>(::SendMessageW(listView, WM_GETFONT, 0, 0));
    for (HWND child : {line, button}) {
        ::SendMessageW(child, WM_SETFONT, font, FALSE);
    }
    ::SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // By the cells' own columns, which the ListView asks for by number.
    AddColumn(MarkColumn::Frame, AufText::ColumnFrame, 70, LVCFMT_RIGHT);
    AddColumn(MarkColumn::Time, AufText::ColumnTime, 90, LVCFMT_LEFT);
    AddColumn(MarkColumn::Memo, AufText::ColumnMemo, 200, LVCFMT_LEFT);
    AddColumn(MarkColumn::ListFrame, AufText::ColumnListFrame, 80, LVCFMT_RIGHT);
    AddColumn(MarkColumn::List, AufText::ColumnList, 260, LVCFMT_LEFT);
    return true;
}

// How long a choice rests before the edit moves: past the keyboard's repeat,
// so that a held key moves the edit once, where it stops.
UINT RestMilliseconds()
{
    DWORD speed = 31;  // 0, about 2.5 repeats a second, to 31, about 30
    ::SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
    // (2.5 + 27.5 speed / 31) repeats a second.
    const UINT repeat = 62000 / (155 + 55 * std::min<UINT>(speed, 31));
    return repeat * 3 / 2 + 30;
}

void GiveCell(NMLVDISPINFOW* shown)
{
    LVITEMW& item = shown->item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) {
        return;
    }
    item.pszText[0] = L'\0';
    try {
        std::wstring text;
        MarkCellText(MarkListNow(), static_cast<size_t>(item.iItem), static_cast<MarkColumn>(item.iSubItem), &text);
        size_t size = std::min(text.size(), static_cast<size_t>(item.cchTextMax) - 1);
        text.copy(item.pszText, size);
        item.pszText[size] = L'\0';
    } catch (...) {
        // Short of memory: the cell stays empty.
    }
}

LRESULT Notified(const NMHDR* header)
{
    if (header->hwndFrom != listView) {
        return 0;
    }
    switch (header->code) {
    case LVN_GETDISPINFOW:
        GiveCell(reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header)));
        break;
    case LVN_ITEMCHANGED: {
        const auto* changed = reinterpret_cast<const NMLISTVIEW*>(header);
        if (!filling && changed->iItem >= 0 && (changed->uChanged & LVIF_STATE) != 0 &&
            (changed->uNewState & LVIS_SELECTED) != 0 && (changed->uOldState & LVIS_SELECTED) == 0) {
            MarkListChosen(static_cast<size_t>(changed->iItem));
        }
        break;
    }
    case LVN_ODFINDITEMW:
        // Typing finds no row: a found one would move the edit.
        return -1;
    case LVN_KEYDOWN:
        if (reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey == VK_F5) {
            MarkListRefreshAsked();
        }
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_SIZE:
        if (listView != nullptr) {
            Layout();
        }
        return 0;
    case WM_SETFOCUS:
        if (listView != nullptr) {
            ::SetFocus(listView);
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(wparam) == buttonId && HIWORD(wparam) == BN_CLICKED) {
            MarkListRefreshAsked();
            ::SetFocus(listView);
        }
        return 0;
    case WM_NOTIFY:
        return Notified(reinterpret_cast<const NMHDR*>(lparam));
    case WM_TIMER:
        if (wparam == moveTimer) {
            ::KillTimer(hwnd, moveTimer);
            MarkListMoveDue();
        }
        return 0;
    case WM_CLOSE:
        // Hidden, not gone: it comes back as it was from the menu.
        ::ShowWindow(hwnd, SW_HIDE);
        return 0;
    case WM_DESTROY:
        ::KillTimer(hwnd, moveTimer);
        window = line = button = listView = nullptr;
        return 0;
    default:
        return ::DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

}  // namespace

bool ViewShow(HWND owner) noexcept
{
    if (window == nullptr) {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        ::InitCommonControlsEx(&controls);
        WNDCLASSEXW kind{};
        kind.cbSize = sizeof kind;
        kind.lpfnWndProc = WindowProcedure;
        kind.hInstance = Module();
        kind.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        kind.lpszClassName = className;
        if (::RegisterClassExW(&kind) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return false;
        }
        std::wstring title;
        try {
            title = WideTextOf(AufText::MarkListTitle);
        } catch (...) {
        }
        HWND made = ::CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                      760, 420, owner, nullptr, Module(), nullptr);
        if (made == nullptr) {
            return false;
        }
        window = made;
        if (!MakeChildren(window)) {
            ::DestroyWindow(window);
            return false;
        }
        Layout();
    }
    // Brought up as it was left, and to the front.
    ::ShowWindow(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);
    ::SetForegroundWindow(window);
    return true;
}

bool ViewShown() noexcept
{
    return window != nullptr && ::IsWindowVisible(window);
}

void ViewRowsChanged(size_t rows) noexcept
{
    if (window == nullptr) {
        return;
    }
    filling = true;
    ::SendMessageW(listView, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    ::InvalidateRect(listView, nullptr, TRUE);
    filling = false;
    try {
        ::SetWindowTextW(line, MarkListLine(MarkListNow()).c_str());
    } catch (...) {
        ::SetWindowTextW(line, L"");
    }
}

void ViewMoveSoon() noexcept
{
    if (window == nullptr) {
        return;
    }
    // A click moves at once; keys, once they rest.
    if (::GetKeyState(VK_LBUTTON) < 0) {
        ::KillTimer(window, moveTimer);
        MarkListMoveDue();
        return;
    }
    ::SetTimer(window, moveTimer, RestMilliseconds(), nullptr);
}

void ViewClose() noexcept
{
    if (window != nullptr) {
        ::DestroyWindow(window);
    }
    ::UnregisterClassW(className, Module());
}

bool ViewPost(HWND target, UINT message) noexcept
{
    return ::PostMessageW(target, message, 0, 0) != FALSE;
}

UINT ViewMessage(const char* name) noexcept
{
    return ::RegisterWindowMessageA(name);
}
