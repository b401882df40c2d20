// Shortcuts over the AviUtl2 binding's readings that only the tests want:
// a memo as a value, one object's list, and a list's frames as a vector.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "memo.h"
#include "object_list.h"

inline std::wstring MemoText(const unsigned char* bytes, size_t size, bool cut, MemoEncoding encoding)
{
    std::wstring text;
    MemoTextInto(bytes, size, cut, encoding, &text);
    return text;
}

// ReadObjectLists for one object.
inline void ReadObjectList(ListFileHandle file, const OBJECT_LAYER_FRAME& span, int64_t shift, int videoFrames,
                           ObjectList* list)
{
    std::vector<ObjectList> lists;
    ReadObjectLists(file, {{span, shift, videoFrames}}, &lists);
    *list = std::move(lists[0]);
}

// Every frame of the list, ascending.
inline std::vector<int> ListFrames(const ObjectList& list)
{
    std::vector<int> all;
    list.ForEachFrame([&](int frame) { all.push_back(frame); });
    return all;
}
