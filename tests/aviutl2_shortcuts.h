// Shortcuts over the AviUtl2 binding's readings that only the tests want:
// a memo as a value, and one object's part of a video's list as a value of
// its own, with its frames as a vector.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "aviutl2_abi.h"
#include "memo.h"
#include "video_list.h"

// One object that plays the list's video, as AviUtl2 gives it: entry n
// lands on span.start + n - shift; entries from videoFrames on are not the
// video's.
struct ListTarget {
    OBJECT_LAYER_FRAME span;
    int64_t shift;
    int videoFrames;
};

inline std::wstring MemoText(const unsigned char* bytes, size_t size, bool cut, MemoEncoding encoding)
{
    std::wstring text;
    MemoTextInto(bytes, size, cut, encoding, &text);
    return text;
}

// One object's part of a reading.
struct ObjectList {
    std::shared_ptr<const VideoList> video;
    size_t object = 0;
    int64_t outside = 0;  // entries that do not land in the object
    MemoEncoding encoding = MemoEncoding::Utf8;
};

inline void ReadObjectLists(ListFile file, const std::vector<ListTarget>& targets,
                            std::vector<ObjectList>* lists)
{
    std::vector<ShownFrames> shown;
    for (const ListTarget& target : targets) {
        shown.push_back(ShownByObject(target.span.start, target.span.end, target.shift, target.videoFrames));
    }
    auto video = std::make_shared<VideoList>();
    ReadVideoList(std::move(file), shown, video.get());
    lists->clear();
    for (size_t k = 0; k < targets.size(); ++k) {
        lists->push_back({video, k, video->listed.entries - video->listed.EntriesIn(k), video->encoding});
    }
}

inline void ReadObjectList(ListFile file, const OBJECT_LAYER_FRAME& span, int64_t shift, int videoFrames,
                           ObjectList* list)
{
    std::vector<ObjectList> lists;
    ReadObjectLists(std::move(file), {{span, shift, videoFrames}}, &lists);
    *list = std::move(lists[0]);
}

// The object's timeline frames the list names, ascending.
inline std::vector<int> ListFrames(const ObjectList& list)
{
    std::vector<int> all;
    const ShownFrames& shown = list.video->listed.objects[list.object];
    list.video->listed.ForEachListed(
        list.object, [&](int64_t frame, int64_t) { all.push_back(static_cast<int>(frame + shown.offset)); });
    return all;
}

// The memo of one of the object's timeline frames the list names.
inline void FrameMemo(const ObjectList& list, int frame, std::wstring* memo)
{
    const ListedFrames& listed = list.video->listed;
    int64_t bit = frame - listed.objects[list.object].offset - listed.first;
    FrameMemo(*list.video, bit, memo);
}
