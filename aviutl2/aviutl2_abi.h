// AviUtl ExEdit2's generic plug-in interface, as a marking plug-in uses it.
//
// Written from the editor's published binary layout (host 2.1.4, the first
// with marks). Every table keeps every member in the host's order; the ones
// this plug-in never calls are untyped slots, there only so that the offsets
// come out right. Each member used is pinned below. Frame and layer numbers
// are 0-based in every call.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
#endif

// major * 1,000,000 + minor * 10,000 + patch * 100 + build
constexpr uint32_t HOST_VERSION_MARKS = 2010400;  // 2.1.4: the mark functions appear

typedef struct OBJECT_HANDLE__* OBJECT_HANDLE;
typedef struct EFFECT_HANDLE__* EFFECT_HANDLE;
struct EDIT_SECTION;
struct PROJECT_FILE;

// The scene being edited. Its frame rate is rate / scale frames per second.
struct EDIT_INFO {
    int width;
    int height;
    int rate;
    int scale;
    int sample_rate;
    int frame;  // the cursor
    int layer;
    int frame_max;
    int layer_max;  // the highest layer in use
    int display_frame_start;
    int display_layer_start;
    int display_frame_num;
    int display_layer_num;
    int select_range_start;
    int select_range_end;
    float grid_bpm_tempo;
    int grid_bpm_beat;
    float grid_bpm_offset;
    int scene_id;
};

// A video file's own information, as the editor's input plug-ins read it.
// The video's frame rate is rate / scale frames per second.
struct VIDEO_INFO {
    double total_time;  // seconds
    int frame_num;      // the number of frames
    int track_num;
    int width;
    int height;
    int rate;
    int scale;
};

// The editor's caches, handed to InitializeCache; valid while the plug-in is
// loaded. Only the members of host 2.1.4 are declared: 2.1.5 added two at the
// end, which an older host does not have.
struct CACHE_HANDLE {
    void* get_image_cache;  // these four return C++ objects by value
    void* create_image_cache;
    void* get_audio_cache;
    void* create_audio_cache;
    void* deprecated_get_image_file_cache;
    // True when the file's video information could be had. With an info_size
    // below sizeof(VIDEO_INFO) only that many bytes are filled.
    bool (*get_video_file_info)(const wchar_t* file, VIDEO_INFO* info, int info_size);
    void* get_audio_file_info;
    void* get_image_file_cache;
    void* get_video_file_cache;
    void* get_video_file_cache_by_time;
    void* get_audio_file_data;
};

// How one track item moves.
struct TRACK_INFO {
    const wchar_t* mode;  // the movement's name; null when it does not move
    double* param;        // the movement's setting values
    int param_num;
    bool accelerate;   // 加速
    bool decelerate;   // 減速
    bool twopoint;     // 中間点無視
    bool timecontrol;  // its time is remapped by the editor's time control
    int group_num;     // 1 outside a group
    int group_index;
    const wchar_t* group_name;  // null outside a group
};

// The first and last timeline frame an object covers, both included.
struct OBJECT_LAYER_FRAME {
    int layer;
    int start;
    int end;
};

// The editor's log. Each call takes the handle itself first; a message is cut
// at 1,024 characters.
struct LOG_HANDLE {
    void (*log)(LOG_HANDLE* logger, const wchar_t* message);
    void (*info)(LOG_HANDLE* logger, const wchar_t* message);
    void (*warn)(LOG_HANDLE* logger, const wchar_t* message);
    void (*error)(LOG_HANDLE* logger, const wchar_t* message);
    void (*verbose)(LOG_HANDLE* logger, const wchar_t* message);
};

// The editor's settings, handed to InitializeConfig; kept for the plug-in's
// life. translate gives the current language's text for a Japanese key, from
// the plug-in's section of its language file, or the key itself where the
// language has none; what it gives lasts only until the language is changed.
struct CONFIG_HANDLE {
    const wchar_t* app_data_path;
    const wchar_t* (*translate)(CONFIG_HANDLE* handle, const wchar_t* text);
    void* get_language_text;
    void* get_font_info;
    void* get_color_code;
    void* get_layout_size;
    void* get_color_code_index;
};

struct COMMON_PLUGIN_TABLE {
    const wchar_t* name;
    const wchar_t* information;
};

// Handed to RegisterPlugin; only these functions may be called inside it.
struct HOST_APP_TABLE {
    void (*set_plugin_information)(const wchar_t* information);
    void* register_input_plugin;
    void* register_output_plugin;
    void* register_filter_plugin;
    void* register_script_module;
    void* register_import_menu;
    void* register_export_menu;
    void* register_window_client;
    struct EDIT_HANDLE* (*create_edit_handle)();
    void* register_project_load_handler;
    void* register_project_save_handler;
    void* register_layer_menu;
    void* register_object_menu;
    void* register_config_menu;
    void* register_edit_menu;
    void* register_clear_cache_handler;
    void* register_change_scene_handler;
    void* register_import_menu_param;
    void* register_export_menu_param;
    void* register_layer_menu_param;
    // The _param menus call back outside any edit section, with param.
    // The layer editor's context menu while an object is selected.
    void (*register_object_menu_param)(const wchar_t* name, void* param, void (*callback)(void* param));
    // The main window's Edit menu.
    void (*register_edit_menu_param)(const wchar_t* name, void* param, void (*callback)(void* param));
    void* register_file_drop_handler;
    void* register_file_drop_param_handler;
    void* register_object_item_menu;
    void* register_object_item_menu_param;
    void* register_script_module_name;
    void* register_font_collection;
    void* register_event_listener;  // calls back on another thread
};

struct EDIT_HANDLE {
    void* call_edit_section;
    // Runs callback on the main thread holding the update lock; what it edits
    // is one step of Undo. Fails, running nothing, while the editor renders
    // output.
    bool (*call_edit_section_param)(void* param, void (*callback)(void* param, EDIT_SECTION* edit));
    void* get_edit_info;
    void* restart_host_app;
    void* enum_effect_name;
    void* enum_module_info;
    HWND (*get_host_app_window)();  // the owner for a message box
    void* get_edit_state;
    void* call_read_section;
    void* call_read_section_param;
    void* enum_effect_item;
    void* rendering_scene_video;
    void* rendering_scene_audio;
    void* wait_rendering_task;
    void* enum_font_name;
    void* enum_palette_name;
    void* rendering_object_video;
    void* rendering_object_audio;
    void* get_effect_item_group_names;
};

// What an edit callback gets; valid only inside it.
struct EDIT_SECTION {
    EDIT_INFO* info;
    void* create_object_from_alias;
    // The first object on layer at or after frame; null when none.
    OBJECT_HANDLE (*find_object)(int layer, int frame);
    int (*count_object_effect)(OBJECT_HANDLE object, const wchar_t* effect);
    OBJECT_LAYER_FRAME (*get_object_layer_frame)(OBJECT_HANDLE object);
    void* get_object_alias;
    // UTF-8 text, null when it cannot be had; valid until the next such call.
    const char* (*get_object_item_value)(OBJECT_HANDLE object, const wchar_t* effect,
                                         const wchar_t* item);
    void* set_object_item_value;
    void* move_object;
    void* delete_object;
    OBJECT_HANDLE (*get_focus_object)();
    void* set_focus_object;
    void* get_project_file;
    OBJECT_HANDLE (*get_selected_object)(int index);  // null past the end
    int (*get_selected_object_num)();
    void* get_mouse_layer_frame;
    void* pos_to_layer_frame;
    void* is_support_media_file;
    void* get_media_info;
    void* unused19_33[15];  // object creation, cursor, names, scene settings
    // True while the layer is shown: its objects take part.
    bool (*get_layer_enable)(int layer);
    void* unused35_37[3];  // layer settings
    // How many sections the object has: 1, and one more for each mid-point.
    int (*get_object_section_num)(OBJECT_HANDLE object);
    void* get_focus_object_section;
    void* get_object_section_frame;
    void* get_object_track_value;
    void* get_object_check_value;
    // How a track item moves; false when the item is not found. Fills at
    // most info_size bytes.
    bool (*get_object_track_info)(OBJECT_HANDLE object, const wchar_t* effect, const wchar_t* item,
                                  TRACK_INFO* info, int info_size);
    void* unused44_49[6];  // palettes, fonts, track group names, retired BPM calls
    // That effect of the object (L"name:1" the second of the name); null when
    // none. Valid until the effect goes or the callback ends.
    EFFECT_HANDLE (*find_effect)(OBJECT_HANDLE object, const wchar_t* effect);
    void* get_effect_list;
    void* get_effect_name;
    bool (*get_effect_enable)(EFFECT_HANDLE effect);  // switched on
    void* unused54_72[19];  // effect settings and tracks, BPM grid, section editing, set_edited_state
    // With a null list, how many marks there are; else fills up to frame_num.
    int (*get_mark_frame_list)(int* frame_list, int frame_num);
    // Null when it cannot be had, as for a frame without a mark; valid until
    // the marks are edited. Whether an empty memo gives null or "" is unknown.
    const wchar_t* (*get_mark_frame_memo)(int frame);
    // On a frame already marked this replaces the memo: call it on unmarked
    // frames only.
    void (*set_mark_frame)(int frame, const wchar_t* memo);
    void* clear_mark_frame;
    void* move_mark_frame;
    void* set_palette_info;
};

static_assert(sizeof(void*) == 8, "AviUtl2 and its plug-ins are 64-bit");
#ifdef _WIN32
static_assert(sizeof(wchar_t) == 2, "the host's texts are UTF-16");
#endif
static_assert(sizeof(bool) == 1 && sizeof(int) == 4 && sizeof(float) == 4);

static_assert(sizeof(EDIT_INFO) == 76);
static_assert(offsetof(EDIT_INFO, rate) == 8);
static_assert(offsetof(EDIT_INFO, scale) == 12);
static_assert(offsetof(EDIT_INFO, layer_max) == 32);
static_assert(offsetof(EDIT_INFO, scene_id) == 72);

static_assert(sizeof(OBJECT_LAYER_FRAME) == 12);
static_assert(offsetof(OBJECT_LAYER_FRAME, start) == 4);
static_assert(offsetof(OBJECT_LAYER_FRAME, end) == 8);

static_assert(sizeof(TRACK_INFO) == 40);
static_assert(offsetof(TRACK_INFO, param) == 8);
static_assert(offsetof(TRACK_INFO, param_num) == 16);
static_assert(offsetof(TRACK_INFO, accelerate) == 20);
static_assert(offsetof(TRACK_INFO, decelerate) == 21);
static_assert(offsetof(TRACK_INFO, twopoint) == 22);
static_assert(offsetof(TRACK_INFO, timecontrol) == 23);
static_assert(offsetof(TRACK_INFO, group_num) == 24);
static_assert(offsetof(TRACK_INFO, group_index) == 28);
static_assert(offsetof(TRACK_INFO, group_name) == 32);

static_assert(sizeof(VIDEO_INFO) == 32);
static_assert(offsetof(VIDEO_INFO, frame_num) == 8);
static_assert(offsetof(VIDEO_INFO, rate) == 24);
static_assert(offsetof(VIDEO_INFO, scale) == 28);

static_assert(sizeof(CACHE_HANDLE) == 88);
static_assert(offsetof(CACHE_HANDLE, get_video_file_info) == 40);
static_assert(offsetof(CACHE_HANDLE, get_audio_file_data) == 80);

static_assert(sizeof(LOG_HANDLE) == 40);
static_assert(offsetof(LOG_HANDLE, info) == 8);
static_assert(offsetof(LOG_HANDLE, warn) == 16);

static_assert(sizeof(CONFIG_HANDLE) == 56);
static_assert(offsetof(CONFIG_HANDLE, translate) == 8);
static_assert(offsetof(CONFIG_HANDLE, get_color_code_index) == 48);

static_assert(sizeof(COMMON_PLUGIN_TABLE) == 16);
static_assert(offsetof(COMMON_PLUGIN_TABLE, information) == 8);

static_assert(sizeof(HOST_APP_TABLE) == 232);
static_assert(offsetof(HOST_APP_TABLE, create_edit_handle) == 64);
static_assert(offsetof(HOST_APP_TABLE, register_object_menu_param) == 160);
static_assert(offsetof(HOST_APP_TABLE, register_edit_menu_param) == 168);
static_assert(offsetof(HOST_APP_TABLE, register_event_listener) == 224);

static_assert(sizeof(EDIT_HANDLE) == 152);
static_assert(offsetof(EDIT_HANDLE, call_edit_section_param) == 8);
static_assert(offsetof(EDIT_HANDLE, get_host_app_window) == 48);
static_assert(offsetof(EDIT_HANDLE, get_effect_item_group_names) == 144);

static_assert(sizeof(EDIT_SECTION) == 632);
static_assert(offsetof(EDIT_SECTION, find_object) == 8 * 2);
static_assert(offsetof(EDIT_SECTION, count_object_effect) == 8 * 3);
static_assert(offsetof(EDIT_SECTION, get_object_layer_frame) == 8 * 4);
static_assert(offsetof(EDIT_SECTION, get_object_item_value) == 8 * 6);
static_assert(offsetof(EDIT_SECTION, get_focus_object) == 8 * 10);
static_assert(offsetof(EDIT_SECTION, get_selected_object) == 8 * 13);
static_assert(offsetof(EDIT_SECTION, get_selected_object_num) == 8 * 14);
static_assert(offsetof(EDIT_SECTION, get_media_info) == 8 * 18);
static_assert(offsetof(EDIT_SECTION, get_layer_enable) == 8 * 34);
static_assert(offsetof(EDIT_SECTION, get_object_section_num) == 8 * 38);
static_assert(offsetof(EDIT_SECTION, get_object_track_value) == 8 * 41);
static_assert(offsetof(EDIT_SECTION, get_object_track_info) == 8 * 43);
static_assert(offsetof(EDIT_SECTION, find_effect) == 8 * 50);
static_assert(offsetof(EDIT_SECTION, get_effect_list) == 8 * 51);
static_assert(offsetof(EDIT_SECTION, get_effect_enable) == 8 * 53);
static_assert(offsetof(EDIT_SECTION, get_mark_frame_list) == 8 * 73);
static_assert(offsetof(EDIT_SECTION, get_mark_frame_memo) == 8 * 74);
static_assert(offsetof(EDIT_SECTION, set_mark_frame) == 8 * 75);
static_assert(offsetof(EDIT_SECTION, set_palette_info) == 8 * 78);
