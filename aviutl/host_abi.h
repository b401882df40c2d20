// The editor's filter plug-in interface, as this plug-in uses it.
//
// Written from the editor's published binary layout; every offset and size the
// plug-in touches is pinned below for the 32-bit build. Records and fields keep
// the editor's own spelling so that they read like its documentation.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#define HOST_CDECL __cdecl
#else
#include "win32_stand_in.h"
#define HOST_CDECL
#endif

struct EXFUNC;

// FILTER is what the editor hands to the window procedure as fp; FILTER_DLL is
// what GetFilterTable returns. The editor gives both the same layout.
struct FILTER {
    int flag;
    int x;
    int y;
    const char* name;
    int track_n;
    char** track_name;
    int* track_default;
    int* track_s;
    int* track_e;
    int check_n;
    char** check_name;
    int* check_default;
    BOOL(HOST_CDECL* func_proc)(FILTER* fp, void* fpip);
    BOOL(HOST_CDECL* func_init)(FILTER* fp);
    BOOL(HOST_CDECL* func_exit)(FILTER* fp);
    BOOL(HOST_CDECL* func_update)(FILTER* fp, int status);
    BOOL(HOST_CDECL* func_WndProc)(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                   void* editp, FILTER* fp);
    int* track;
    int* check;
    void* ex_data_ptr;
    int ex_data_size;
    const char* information;
    BOOL(HOST_CDECL* func_save_start)(FILTER* fp, int s, int e, void* editp);
    BOOL(HOST_CDECL* func_save_end)(FILTER* fp, void* editp);
    EXFUNC* exfunc;
    HWND hwnd;
    HINSTANCE dll_hinst;
    void* ex_data_def;
    BOOL(HOST_CDECL* func_is_saveframe)(FILTER* fp, void* editp, int saveno, int frame, int fps,
                                        int edit_flag, int inter);
    BOOL(HOST_CDECL* func_project_load)(FILTER* fp, void* editp, void* data, int size);
    BOOL(HOST_CDECL* func_project_save)(FILTER* fp, void* editp, void* data, int* size);
    BOOL(HOST_CDECL* func_modify_title)(FILTER* fp, void* editp, int frame, char* title,
                                        int max_title);
    char* dll_path;
    int reserve[2];
};
using FILTER_DLL = FILTER;

enum : int {
    FILTER_FLAG_ALWAYS_ACTIVE = 0x4,
    FILTER_FLAG_PRIORITY_LOWEST = 0x1000,
    FILTER_FLAG_WINDOW_THICKFRAME = 0x2000,
    FILTER_FLAG_WINDOW_SIZE = 0x4000,
    FILTER_FLAG_DISP_FILTER = 0x8000,
    FILTER_FLAG_EX_INFORMATION = 0x40000,
};

struct FILE_INFO {
    int flag;
    const char* name;
    int w;
    int h;
    int video_rate;
    int video_scale;
    int audio_rate;
    int audio_ch;
    int frame_n;
    uint32_t video_decode_format;
    int video_decode_bit;
    int audio_n;
    int reserve[4];
};

enum : int {
    FILE_INFO_FLAG_VIDEO = 1,
    FILE_INFO_FLAG_AUDIO = 2,
};

struct FRAME_STATUS {
    int video;
    int audio;
    int inter;
    int index24fps;
    int config;
    int vcm;
    int edit_flag;
    int reserve[9];
};

enum : int {
    EDIT_FRAME_EDIT_FLAG_KEYFRAME = 1,
    EDIT_FRAME_EDIT_FLAG_MARKFRAME = 2,
    EDIT_FRAME_EDIT_FLAG_DELFRAME = 4,
    EDIT_FRAME_EDIT_FLAG_NULLFRAME = 8,
};

// The editor's table of operations. The plug-in calls eight of them; the
// other slots are kept as opaque placeholders so the eight land at their
// offsets.
struct EXFUNC {
    void* slots_0_6[7];
    int(HOST_CDECL* get_frame_n)(void* editp);
    void* slot_8;
    // Shows frame n and returns it. Called inside the window procedure,
    // which then returns TRUE so that the editor redraws.
    int(HOST_CDECL* set_frame)(void* editp, int n);
    void* slots_10_15[6];
    BOOL(HOST_CDECL* get_frame_status)(void* editp, int n, FRAME_STATUS* fsp);
    BOOL(HOST_CDECL* set_frame_status)(void* editp, int n, FRAME_STATUS* fsp);
    void* slots_18_21[4];
    BOOL(HOST_CDECL* is_filter_window_disp)(void* fp);
    BOOL(HOST_CDECL* get_file_info)(void* editp, FILE_INFO* fip);
    void* slots_24_40[17];
    // The loaded filters, from 0 until it gives null.
    FILTER*(HOST_CDECL* get_filterp)(int filter_id);
    void* slots_42_67[26];
    // A menu item of the main window; choosing it sends WM_FILTER_COMMAND
    // with wparam id to hwnd's window procedure. name in code page 932.
    BOOL(HOST_CDECL* add_menu_item)(void* fp, const char* name, HWND hwnd, int id, int def_key, int flag);
    void* slots_69_79[11];
};

enum : UINT {
    WM_FILTER_UPDATE = WM_USER + 100,      // 1124
    WM_FILTER_FILE_OPEN = WM_USER + 101,   // 1125
    WM_FILTER_FILE_CLOSE = WM_USER + 102,  // 1126
    WM_FILTER_INIT = WM_USER + 103,        // 1127: the time to add menu items
    WM_FILTER_EXIT = WM_USER + 104,        // 1128: the editor exits, before the plug-in is unloaded
    WM_FILTER_COMMAND = WM_USER + 113,     // 1137: a menu item chosen, wparam its id
};

static_assert(WM_FILTER_UPDATE == 1124 && WM_FILTER_FILE_CLOSE == 1126);
static_assert(WM_FILTER_INIT == 1127 && WM_FILTER_EXIT == 1128 && WM_FILTER_COMMAND == 1137);

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(void*) == 4 && sizeof(int) == 4 && sizeof(BOOL) == 4);
static_assert(sizeof(HWND) == 4 && sizeof(WPARAM) == 4 && sizeof(LPARAM) == 4);

static_assert(sizeof(FILTER) == 140);
static_assert(offsetof(FILTER, flag) == 0);
static_assert(offsetof(FILTER, x) == 4);
static_assert(offsetof(FILTER, y) == 8);
static_assert(offsetof(FILTER, name) == 12);
static_assert(offsetof(FILTER, track_n) == 16);
static_assert(offsetof(FILTER, track_name) == 20);
static_assert(offsetof(FILTER, track_default) == 24);
static_assert(offsetof(FILTER, track_s) == 28);
static_assert(offsetof(FILTER, track_e) == 32);
static_assert(offsetof(FILTER, check_n) == 36);
static_assert(offsetof(FILTER, check_name) == 40);
static_assert(offsetof(FILTER, check_default) == 44);
static_assert(offsetof(FILTER, func_proc) == 48);
static_assert(offsetof(FILTER, func_init) == 52);
static_assert(offsetof(FILTER, func_exit) == 56);
static_assert(offsetof(FILTER, func_update) == 60);
static_assert(offsetof(FILTER, func_WndProc) == 64);
static_assert(offsetof(FILTER, track) == 68);
static_assert(offsetof(FILTER, check) == 72);
static_assert(offsetof(FILTER, ex_data_ptr) == 76);
static_assert(offsetof(FILTER, ex_data_size) == 80);
static_assert(offsetof(FILTER, information) == 84);
static_assert(offsetof(FILTER, func_save_start) == 88);
static_assert(offsetof(FILTER, func_save_end) == 92);
static_assert(offsetof(FILTER, exfunc) == 96);
static_assert(offsetof(FILTER, hwnd) == 100);
static_assert(offsetof(FILTER, dll_hinst) == 104);
static_assert(offsetof(FILTER, ex_data_def) == 108);
static_assert(offsetof(FILTER, func_is_saveframe) == 112);
static_assert(offsetof(FILTER, func_project_load) == 116);
static_assert(offsetof(FILTER, func_project_save) == 120);
static_assert(offsetof(FILTER, func_modify_title) == 124);
static_assert(offsetof(FILTER, dll_path) == 128);
static_assert(offsetof(FILTER, reserve) == 132);

static_assert(sizeof(EXFUNC) == 320);
static_assert(offsetof(EXFUNC, get_frame_n) == 28);
static_assert(offsetof(EXFUNC, set_frame) == 36);
static_assert(offsetof(EXFUNC, get_filterp) == 164);
static_assert(offsetof(EXFUNC, add_menu_item) == 272);
static_assert(offsetof(EXFUNC, get_frame_status) == 64);
static_assert(offsetof(EXFUNC, set_frame_status) == 68);
static_assert(offsetof(EXFUNC, is_filter_window_disp) == 88);
static_assert(offsetof(EXFUNC, get_file_info) == 92);

static_assert(sizeof(FILE_INFO) == 64);
static_assert(offsetof(FILE_INFO, flag) == 0);
static_assert(offsetof(FILE_INFO, name) == 4);
static_assert(offsetof(FILE_INFO, video_rate) == 16);
static_assert(offsetof(FILE_INFO, video_scale) == 20);
static_assert(offsetof(FILE_INFO, frame_n) == 32);
static_assert(offsetof(FILE_INFO, video_decode_format) == 36);
static_assert(offsetof(FILE_INFO, reserve) == 48);

static_assert(sizeof(FRAME_STATUS) == 64);
static_assert(offsetof(FRAME_STATUS, edit_flag) == 24);
static_assert(offsetof(FRAME_STATUS, reserve) == 28);
#endif
