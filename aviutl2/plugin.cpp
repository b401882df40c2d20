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

LOG_HANDLE* logger = nullptr;
CACHE_HANDLE* cache = nullptr;
EDIT_HANDLE* editHandle = nullptr;
// What a host does after InitializePlugin refuses it is not known; should it
// register the plug-in anyway, no command is offered on it.
bool hostTooOld = false;

struct Command {
    CommandScope scope;
    CommandReport report;
};

void EditCallback(void* param, EDIT_SECTION* edit) noexcept
{
    Command* command = static_cast<Command*>(param);
    RunMarkCommand(edit, cache, command->scope, logger, &command->report);
}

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
    try {
        Command command{scope, {}};
        command.report.refused = !editHandle->call_edit_section_param(&command, EditCallback);
        std::wstring text = MessageText(scope, command.report);
        if (text.empty()) {
            return;
        }
        const CommandReport& report = command.report;
        UINT icon = report.refused || report.outOfMemory || !report.problems.empty() ? MB_ICONWARNING
                                                                                      : MB_ICONINFORMATION;
        ::MessageBoxW(owner, text.c_str(), pluginName, MB_OK | icon);
    } catch (...) {
        ::MessageBoxW(owner, outOfMemoryText, pluginName, MB_OK | MB_ICONWARNING);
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
    logger = handle;
}

// A video file's own frame rate and length come from here.
void InitializeCache(CACHE_HANDLE* handle)
{
    cache = handle;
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

void RegisterPlugin(HOST_APP_TABLE* host)
{
    if (hostTooOld) {
        return;
    }
    editHandle = host->create_edit_handle();
    host->register_object_menu_param(L"cueHarvestのリストでマークを付ける", nullptr, MarkSelected);
    host->register_edit_menu_param(L"cueHarvestのリストでマークを付ける（すべての動画）", nullptr, MarkScene);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

}  // extern "C"
