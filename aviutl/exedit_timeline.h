// A snapshot of what 拡張編集 0.92's Root timeline holds that bears on where
// a video's frames show: its video (動画ファイル) and time-control (時間制御)
// objects, read from ExEdit's memory (exedit_abi.h) into values of its own, so that
// placement and its tests never see an address of ExEdit's.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host_abi.h"

enum class ObjectKind : unsigned char {
    Video,        // 動画ファイル
    TimeControl,  // 時間制御
};

// The snapshot's clip paths, each once, however many objects play it: an
// object's is found by its address (ExEditClip::path).
using ExEditPaths = std::set<std::string, std::less<>>;

// A 動画ファイル object's clip, as ExEdit holds it.
struct ExEditClip {
    bool read;                // false where its extra data could not be read
    const std::string* path;  // code page 932, as dropped; null where not ended within its 260 bytes
    int frames;
    int rate;
    int scale;
};

struct ExEditObject {
    ObjectKind kind;
    // false where its layer or frames are not as 0.92 keeps them: nothing
    // of where it is holds then, and layerHidden is not read.
    bool recordAsKnown;
    int layer;  // 0-based
    int first;  // 0-based, both included
    int last;
    // Where the user finds the object: the first frame of its first section.
    int start;
    bool midPoints;
    bool filterOn;     // its own filter (動画ファイル or 時間制御) is switched on
    bool layerHidden;  // the layer's own switch
    // A video's 動画ファイル, where kind is Video.
    bool tracksRead;          // its tracks and checks lie where ExEdit puts them
    bool holdsTimeControl;    // a 時間制御 among its other filters
    int32_t position;         // 再生位置: the clip's frame plus one, at first
    int32_t speed;            // 再生速度, tenths of a percent
    int16_t positionMode;     // EXEDIT_TRACK_MODE_*
    int16_t speedMode;
    ExEditClip clip;
    // A time control's range (対象レイヤー数), where kind is TimeControl;
    // rangeRead false where it could not be read.
    bool rangeRead;
    int32_t range;
};

enum class ExEditRead : unsigned char {
    Read,
    OtherScene,  // the timeline shows a scene other than Root
    Unexpected,  // something read is not as 0.92 lays it out
};

// Reads the Root timeline of the ExEdit 0.92 whose module starts at base:
// its objects in use whose first filter is 動画ファイル or 時間制御, those
// whose record is not as known first, then by layer, then first frame; a video with mid-points once, by its first section.
// Anything else on the timeline plays no part, and a record of its own
// refuses nothing: one the command uses whose layer or frames are not as
// 0.92 keeps them is kept, marked so, for placement to refuse what it
// decides. Allocates, and so may throw.
// Their paths are kept in *paths, which they point into.
ExEditRead ReadExEditTimeline(uint32_t base, std::vector<ExEditObject>* objects, ExEditPaths* paths);

enum class ExEditFound : unsigned char {
    Found,
    Missing,       // no filter of ExEdit's
    OtherVersion,  // an ExEdit other than 0.92: *information says which
};

// ExEdit among the editor's loaded filters: the one loaded from exedit.auf,
// its module's base into *base where its information text is 0.92's. Of a
// module of that name and another text, *information is the text.
ExEditFound FindExEdit(EXFUNC* exfunc, uint32_t* base, std::string* information);
