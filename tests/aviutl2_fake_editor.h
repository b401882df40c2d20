// A stand-in for AviUtl2's scene, shared by the native tests and the Wine
// test host: objects with the items a video object has, the videos' own
// information behind a cache table, the timeline's marks with their memos, a
// log, a language for the config table's translate, and an edit section over
// them. The section holds only the functions a
// marking plug-in may call; the rest are null, for the native tests to crash
// on and the Wine host to fill with traps.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "aviutl2_abi.h"

struct FakeObject {
    int layer;
    int start;
    int end;
    bool video;
    std::string file;  // UTF-8, as the host gives it
    std::string position = "0.000,1.000,再生範囲,0";
    std::string speed = "100.00";
    // What the editor says beyond the items' texts: a video dropped as it is
    // holds no time control, has one section, and its 再生位置 moves by
    // 再生範囲 while 再生速度 does not move.
    bool timeControlEffect = false;
    int sections = 1;
    TRACK_INFO positionTrack = {L"再生範囲", nullptr, 0, false, false, false, false, 1, 0, nullptr};
    TRACK_INFO speedTrack = {nullptr, nullptr, 0, false, false, false, false, 1, 0, nullptr};
    // get_object_track_info fails for 再生位置, for 再生速度.
    bool positionTrackUnknown = false;
    bool speedTrackUnknown = false;
    // 動画ファイル's トラック, and fps調整, which only the newest hosts have.
    std::optional<std::string> track = "0";
    std::optional<std::string> fpsAdjust = std::nullopt;
    // Of an object that holds 時間制御(オブジェクト) (timeControlEffect), a
    // control when video is false: its 対象レイヤー数, and whether the effect
    // is switched on.
    std::optional<std::string> layerRange = "1";
    bool effectEnabled = true;
};

// A 時間制御(オブジェクト) control object on layer over [start, end].
FakeObject FakeTimeControl(int layer, int start, int end, std::optional<std::string> layerRange);

// One at a time: the section's functions are plain functions, and find the
// scene through a pointer the constructor sets.
struct FakeScene {
    FakeScene();
    ~FakeScene();
    FakeScene(const FakeScene&) = delete;
    FakeScene& operator=(const FakeScene&) = delete;

    EDIT_SECTION section{};
    CACHE_HANDLE cache{};
    CONFIG_HANDLE config{};
    LOG_HANDLE logger{};
    EDIT_INFO info{};  // 30 fps, layers 0 to 9

    std::vector<FakeObject> objects;
    std::vector<int> selected;  // indexes into objects
    int focus = -1;
    std::map<int, std::wstring> marks;  // frame, memo
    std::vector<int> markCalls;         // every set_mark_frame, in order
    std::vector<std::wstring> log;
    std::vector<std::string> logLevels;  // "log", "info", "warn", ... for each line
    bool keepLog = true;  // false: lines are only counted, as the bench wants
    size_t logLines = 0;

    // What translate gives: the text for a key, or the key itself, as the
    // editor does where the language has none; null for every key with
    // translateGivesNull. With translateBreaksLines, the \n of a text given
    // back is a line break already.
    std::map<std::wstring, std::wstring> language;
    bool translateGivesNull = false;
    bool translateBreaksLines = false;
    std::vector<std::wstring> translateAsked;  // every key, in order

    // What get_video_file_info gives for a file, by its name as asked; a
    // file not named here is a video at 30 fps with a million frames,
    // unless unknownVideosFail.
    std::map<std::wstring, VIDEO_INFO> videos;
    bool unknownVideosFail = false;
    std::vector<std::wstring> infoAsked;  // every file asked about, in order

    // A host that errs: get_mark_frame_list leaves out these marks, and
    // fills at most marksFilled frames (when not negative), returning how
    // many it filled, though it counted them all; find_object hands back the first object of the layer
    // whatever the frame asked.
    std::set<int> marksUnlisted;
    int marksFilled = -1;
    bool findIgnoresFrame = false;
    std::set<int> hiddenLayers;  // get_layer_enable false
    int findObjectCalls = 0;

    // Whoever enters the section calls Enter, and Leave after; a call
    // outside it is a fault. Enter indexes the objects by layer, so that
    // find_object answers at once; objects changed inside a section are
    // not seen by it.
    void Enter();
    void Leave() { inSection = false; }
    bool inSection = false;
    // For each layer, its objects by end, each with the one of least start
    // among it and those after.
    struct Found {
        int end;
        int start;
        size_t object;
    };
    std::map<int, std::vector<Found>> byLayer;
    // What the plug-in must never do: call outside the section, pass a
    // handle the scene never gave, or set a mark on a marked frame, which
    // would replace its memo.
    std::vector<std::string> faults;
};

// True while one of the scene's functions runs: what the host allocates
// there is the host's, not the plug-in's.
bool InFakeHost();

// The information of a video at rate / scale with that many frames.
VIDEO_INFO FakeVideo(int rate, int scale, int frames);
