// What the editor sees of the plug-in: the module entry, the one export and the
// registration record.

#include <windows.h>

#include "host_abi.h"
#include "marking.h"

namespace {

// "cueHarvest連携を有効にする　", ending in the ideographic space 0x81 0x40.
constexpr char pluginName[] =
    "cueHarvest\x98\x41\x8c\x67\x82\xf0\x97\x4c\x8c\xf8\x82\xc9\x82\xb7\x82\xe9\x81\x40";
// "cueHarvest連携プラグイン v0.01 by Tessellwick"
constexpr char pluginInformation[] =
    "cueHarvest\x98\x41\x8c\x67\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93 v" PLUGIN_VERSION
    " by Tessellwick";

}  // namespace

// Writable on purpose: the editor receives a pointer to a mutable record.
FILTER_DLL filterTable = {
    .flag = FILTER_FLAG_ALWAYS_ACTIVE | FILTER_FLAG_PRIORITY_LOWEST | FILTER_FLAG_WINDOW_THICKFRAME |
            FILTER_FLAG_WINDOW_SIZE | FILTER_FLAG_DISP_FILTER | FILTER_FLAG_EX_INFORMATION,
    .x = 320,
    .y = 0,
    .name = pluginName,
    .track_n = 0,
    .track_name = nullptr,
    .track_default = nullptr,
    .track_s = nullptr,
    .track_e = nullptr,
    .check_n = 0,
    .check_name = nullptr,
    .check_default = nullptr,
    .func_proc = nullptr,
    .func_init = nullptr,
    .func_exit = nullptr,
    .func_update = nullptr,
    .func_WndProc = FilterWndProc,
    .track = nullptr,
    .check = nullptr,
    .ex_data_ptr = nullptr,
    .ex_data_size = 0,
    .information = pluginInformation,
    .func_save_start = nullptr,
    .func_save_end = nullptr,
    .exfunc = nullptr,
    .hwnd = nullptr,
    .dll_hinst = nullptr,
    .ex_data_def = nullptr,
    .func_is_saveframe = nullptr,
    .func_project_load = nullptr,
    .func_project_save = nullptr,
    .func_modify_title = nullptr,
    .dll_path = nullptr,
    .reserve = {0, 0},
};

static_assert(0x0004F004 ==
              (FILTER_FLAG_ALWAYS_ACTIVE | FILTER_FLAG_PRIORITY_LOWEST | FILTER_FLAG_WINDOW_THICKFRAME |
               FILTER_FLAG_WINDOW_SIZE | FILTER_FLAG_DISP_FILTER | FILTER_FLAG_EX_INFORMATION));

// Exported undecorated through plugin.def.
extern "C" FILTER_DLL* __stdcall GetFilterTable(void)
{
    return &filterTable;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
