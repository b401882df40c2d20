// 拡張編集 (ExEdit) 0.92's memory, as a plug-in beside it reads it: no
// interface of ExEdit's, but fixed places in its module, the same in every
// copy of that one version.
//
// Addresses are those of the 32-bit editor's process, kept as uint32_t, so
// that the records lay out alike in the .auf and in the native tests, which
// give them a process of their own (exedit_memory.h). Every offset and size
// is pinned below; none is written anywhere else. Read only, never written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace exedit {

// The information text of the one version these offsets are for, in code
// page 932: "拡張編集(exedit) version 0.92 by ＫＥＮくん".
inline constexpr char information092[] =
    "\x8a\x67\x92\xa3\x95\xd2\x8f\x57(exedit) version 0.92 by \x82\x6a\x82\x64\x82\x6d\x82\xad\x82\xf1";
// The file ExEdit's module is loaded from, in any case.
inline constexpr char moduleFileName[] = "exedit.auf";

// Places in the module, from its base (the filter's dll_hinst).
enum : uint32_t {
    objectCountAt = 0x146250,     // int: records in use
    filterTableAt = 0x187C98,     // uint32_t[]: ExEdit's own filters, by id
    layerTableAt = 0x188498,      // EXEDIT_LAYER[]: the shown scene's layers
    shownSceneAt = 0x1A5310,      // int: the scene the timeline shows
    objectCapacityAt = 0x1E0FA0,  // int: records the table holds
    objectTableAt = 0x1E0FA4,     // uint32_t: EXEDIT_OBJECT[], 0 before any object
    extraDataAt = 0x1E0FA8,       // uint32_t: the objects' extra data
};

// The scene number of Root.
constexpr int rootScene = 0;
// Records the command reads at most. ExEdit's table holds 1,000 and grows;
// a count past this is not a timeline's.
constexpr int maxRecords = 400000;
// Layers a scene has.
constexpr int layerCount = 100;
// Filters an object holds, and its tracks and checks in all.
constexpr int objectFilters = 12;
constexpr int objectTracks = 64;
constexpr int objectChecks = 48;

// The ids of the filters the plug-in reads; their names are checked too.
constexpr int videoFilterId = 0;
constexpr int timeControlFilterId = 93;
// "動画ファイル" and "時間制御".
inline constexpr char videoFilterName[] = "\x93\xae\x89\xe6\x83\x74\x83\x40\x83\x43\x83\x8b";
inline constexpr char timeControlFilterName[] = "\x8e\x9e\x8a\xd4\x90\xa7\x8c\xe4";
// 動画ファイル's tracks and checks, from its first ones.
constexpr int videoTracks = 2;
constexpr int positionTrack = 0;  // 再生位置: the clip's frame plus one, at the object's first frame
constexpr int speedTrack = 1;     // 再生速度: tenths of a percent
constexpr int videoChecks = 3;
constexpr int loopCheck = 0;       // ループ再生
constexpr int referenceCheck = 2;  // 参照ファイル: a button, which keeps no setting
constexpr int32_t buttonDefault = -1;  // a check's default that marks it a button
constexpr int32_t normalSpeed = 1000;  // 100.0 %

}  // namespace exedit

// An ExEdit filter, as far as the plug-in reads it.
struct EXEDIT_FILTER {
    uint32_t flag;
    uint32_t unknown_4[2];
    uint32_t name;  // const char*, code page 932
    int32_t track_n;
    uint32_t track_name;
    uint32_t unknown_24[3];
    int32_t check_n;
    uint32_t check_name;
    uint32_t check_default;  // const int*: -1 marks a button
};

enum : uint32_t {
    EXEDIT_FILTER_FLAG_CONTROL = 1u << 24,  // a control object's filter
};

struct EXEDIT_LAYER {
    uint32_t flag;
    uint32_t name;  // const char*
};

enum : uint32_t {
    EXEDIT_LAYER_FLAG_HIDDEN = 1,
};

// One of an object's filters; id -1 after the last.
struct EXEDIT_OBJECT_FILTER {
    int32_t id;
    int16_t track_begin;  // its first track among the object's
    int16_t check_begin;
    uint32_t extra_offset;
};

struct EXEDIT_TRACK_MODE {
    int16_t mode;
    int16_t script;
};

enum : int16_t {
    EXEDIT_TRACK_MODE_NONE = 0,  // 移動無し
    EXEDIT_TRACK_MODE_LINEAR = 1,
    EXEDIT_TRACK_MODE_DECELERATE = 0x20,
    EXEDIT_TRACK_MODE_ACCELERATE = 0x40,
};

// One record of the object table: an object, or one section of an object
// with mid-points.
struct EXEDIT_OBJECT {
    uint32_t flag;
    int32_t layer;  // 0-based
    int32_t frame_begin;  // 0-based, both included
    int32_t frame_end;
    char name[64];
    int32_t index_midpt_leader;  // -1 without mid-points
    EXEDIT_OBJECT_FILTER filter[exedit::objectFilters];
    uint8_t filter_status[exedit::objectFilters];
    int16_t track_n;
    int16_t check_n;
    uint8_t unknown_244[4];
    int32_t track_value_left[exedit::objectTracks];   // at the start
    int32_t track_value_right[exedit::objectTracks];  // at the end
    EXEDIT_TRACK_MODE track_mode[exedit::objectTracks];
    int32_t check_value[exedit::objectChecks];
    uint32_t extra_offset;
    uint8_t unknown_1212[260];
    int32_t layer_again;
    int32_t scene_set;  // 0 = Root
};

enum : uint32_t {
    EXEDIT_OBJECT_FLAG_IN_USE = 1,
};

enum : uint8_t {
    EXEDIT_FILTER_STATUS_ON = 1,
};

// 動画ファイル's extra data, 4 bytes past the start its offsets give.
struct EXEDIT_VIDEO_EXTRA {
    char file[260];  // the clip's path, code page 932
    int32_t unknown_260[2];
    int32_t frame_n;
    int32_t video_rate;
    int32_t video_scale;
    int32_t unknown_280;
};

// The extra data of 時間制御 (and グループ制御) starts with its range,
// 対象レイヤー数: the layers below it that it reaches, 0 for every one.
struct EXEDIT_CONTROL_EXTRA {
    int32_t range;
};

// Past the extra data's start, an object's filter's extra data lies here.
constexpr uint64_t ExEditExtraAddress(uint32_t extraStart, uint32_t objectOffset, uint32_t filterOffset)
{
    return uint64_t{extraStart} + objectOffset + filterOffset + 4;
}

static_assert(sizeof(EXEDIT_FILTER) == 48);
static_assert(offsetof(EXEDIT_FILTER, flag) == 0);
static_assert(offsetof(EXEDIT_FILTER, name) == 12);
static_assert(offsetof(EXEDIT_FILTER, track_n) == 16);
static_assert(offsetof(EXEDIT_FILTER, track_name) == 20);
static_assert(offsetof(EXEDIT_FILTER, check_n) == 36);
static_assert(offsetof(EXEDIT_FILTER, check_name) == 40);
static_assert(offsetof(EXEDIT_FILTER, check_default) == 44);

static_assert(sizeof(EXEDIT_LAYER) == 8);
static_assert(offsetof(EXEDIT_LAYER, flag) == 0);

static_assert(sizeof(EXEDIT_OBJECT_FILTER) == 12);
static_assert(offsetof(EXEDIT_OBJECT_FILTER, track_begin) == 4);
static_assert(offsetof(EXEDIT_OBJECT_FILTER, check_begin) == 6);
static_assert(offsetof(EXEDIT_OBJECT_FILTER, extra_offset) == 8);
static_assert(sizeof(EXEDIT_TRACK_MODE) == 4);

static_assert(sizeof(EXEDIT_OBJECT) == 0x5C8);
static_assert(offsetof(EXEDIT_OBJECT, flag) == 0);
static_assert(offsetof(EXEDIT_OBJECT, layer) == 4);
static_assert(offsetof(EXEDIT_OBJECT, frame_begin) == 8);
static_assert(offsetof(EXEDIT_OBJECT, frame_end) == 12);
static_assert(offsetof(EXEDIT_OBJECT, name) == 16);
static_assert(offsetof(EXEDIT_OBJECT, index_midpt_leader) == 80);
static_assert(offsetof(EXEDIT_OBJECT, filter) == 84);
static_assert(offsetof(EXEDIT_OBJECT, filter_status) == 228);
static_assert(offsetof(EXEDIT_OBJECT, track_n) == 240);
static_assert(offsetof(EXEDIT_OBJECT, check_n) == 242);
static_assert(offsetof(EXEDIT_OBJECT, track_value_left) == 248);
static_assert(offsetof(EXEDIT_OBJECT, track_value_right) == 504);
static_assert(offsetof(EXEDIT_OBJECT, track_mode) == 760);
static_assert(offsetof(EXEDIT_OBJECT, check_value) == 1016);
static_assert(offsetof(EXEDIT_OBJECT, extra_offset) == 1208);
static_assert(offsetof(EXEDIT_OBJECT, layer_again) == 1472);
static_assert(offsetof(EXEDIT_OBJECT, scene_set) == 1476);

static_assert(offsetof(EXEDIT_VIDEO_EXTRA, file) == 0);
static_assert(offsetof(EXEDIT_VIDEO_EXTRA, frame_n) == 268);
static_assert(offsetof(EXEDIT_VIDEO_EXTRA, video_rate) == 272);
static_assert(offsetof(EXEDIT_VIDEO_EXTRA, video_scale) == 276);
static_assert(sizeof(EXEDIT_VIDEO_EXTRA) == 284);
