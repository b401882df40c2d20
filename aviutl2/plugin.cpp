// What AviUtl2 sees of the plug-in: its exports, its two menu commands, and
// the message box that follows a command.

#include <windows.h>

#include <string>

#include "aviutl2_abi.h"
#include "mark_command.h"

namespace {

// "cueHarvest連携プラグイン v<version> by Tessellwick"
#define WIDE_TEXT(text) L##text
#define WIDE(text) WIDE_TEXT(text)
const wchar_t pluginInformation[] = L"cueHarvest連携プラグイン v" WIDE(PLUGIN_VERSION) L" by Tessellwick";

// Writable on purpose, like every table handed to the host.
COMMON_PLUGIN_TABLE commonTable = {
    .name = pluginName,
    .information = pluginInformation,
};

HostTables host = {nullptr, nullptr, nullptr};
EDIT_HANDLE* editHandle = nullptr;
// What a host does after InitializePlugin refuses it is not known; should it
// register the plug-in anyway, no command is offered on it.
bool hostTooOld = false;

// Runs outside any edit section, on the editor's main thread. The box is
// shown only once the section has returned and the editor's lock is free.
// Nothing may escape to the editor: a box that cannot be made for want of
// memory gives way to one that needs none.
void Run(CommandScope scope) noexcept
{
    if (editHandle == nullptr) {
        return;
    }
    HWND owner = editHandle->get_host_app_window();
    CommandReport report;
    try {
        RunInEditSection(editHandle, host, scope, &report);
        std::wstring text = MessageText(host.config, scope, report);
        if (text.empty()) {
            return;
        }
        UINT icon = report.refused || report.outOfMemory || !report.problems.empty() ? MB_ICONWARNING
                                                                                      : MB_ICONINFORMATION;
        ::MessageBoxW(owner, text.c_str(), pluginName, MB_OK | icon);
    } catch (...) {
        wchar_t text[512];
        ResultLostText(host.config, report, text, sizeof text / sizeof text[0]);
        ::MessageBoxW(owner, text, pluginName, MB_OK | MB_ICONWARNING);
    }
}

void MarkSelected(void*) noexcept
{
    Run(CommandScope::Selected);
}

void MarkScene(void*) noexcept
{
    Run(CommandScope::Scene);
}

}  // namespace

extern "C" {

void InitializeLogger(LOG_HANDLE* handle)
{
    host.logger = handle;
}

// A video file's own frame rate and length come from here.
void InitializeCache(CACHE_HANDLE* handle)
{
    host.cache = handle;
}

// Every text the user reads is looked up in the editor's language here.
void InitializeConfig(CONFIG_HANDLE* handle)
{
    host.config = handle;
}

// An older host's tables end before the mark functions.
uint32_t RequiredVersion()
{
    return HOST_VERSION_MARKS;
}

bool InitializePlugin(uint32_t hostVersion)
{
    hostTooOld = hostVersion < HOST_VERSION_MARKS;
    return !hostTooOld;
}

COMMON_PLUGIN_TABLE* GetCommonPluginTable()
{
    return &commonTable;
}

void RegisterPlugin(HOST_APP_TABLE* table)
{
    if (hostTooOld) {
        return;
    }
    editHandle = table->create_edit_handle();
    table->register_object_menu_param(menuSelected, nullptr, MarkSelected);
    table->register_edit_menu_param(menuScene, nullptr, MarkScene);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

}  // extern "C"
