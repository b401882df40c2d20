#include "aviutl2_fake_editor.h"

namespace {

FakeScene* scene = nullptr;
std::string itemText;  // what get_object_item_value gave last, overwritten by the next call

FakeObject* Object(OBJECT_HANDLE handle)
{
    size_t index = reinterpret_cast<uintptr_t>(handle) - 1;
    return index < scene->objects.size() ? &scene->objects[index] : nullptr;
}

OBJECT_HANDLE Handle(size_t index)
{
    return reinterpret_cast<OBJECT_HANDLE>(index + 1);
}

OBJECT_HANDLE FindObject(int layer, int frame)
{
    OBJECT_HANDLE found = nullptr;
    int foundStart = 0;
    for (size_t n = 0; n < scene->objects.size(); ++n) {
        const FakeObject& object = scene->objects[n];
        if (object.layer == layer && object.end >= frame && (found == nullptr || object.start < foundStart)) {
            found = Handle(n);
            foundStart = object.start;
        }
    }
    return found;
}

int CountObjectEffect(OBJECT_HANDLE handle, const wchar_t* effect)
{
    return Object(handle)->video && std::wstring(effect) == L"動画ファイル" ? 1 : 0;
}

OBJECT_LAYER_FRAME GetObjectLayerFrame(OBJECT_HANDLE handle)
{
    FakeObject* object = Object(handle);
    return {object->layer, object->start, object->end};
}

const char* GetObjectItemValue(OBJECT_HANDLE handle, const wchar_t* effect, const wchar_t* item)
{
    FakeObject* object = Object(handle);
    std::wstring key = item;
    if (!object->video || std::wstring(effect) != L"動画ファイル") {
        return nullptr;
    }
    itemText = key == L"ファイル" ? object->file
               : key == L"再生位置" ? object->position
               : key == L"再生速度" ? object->speed
                                    : "";
    return itemText.c_str();
}

OBJECT_HANDLE GetFocusObject()
{
    return scene->focus < 0 ? nullptr : Handle(static_cast<size_t>(scene->focus));
}

OBJECT_HANDLE GetSelectedObject(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= scene->selected.size()) {
        return nullptr;
    }
    return Handle(static_cast<size_t>(scene->selected[static_cast<size_t>(index)]));
}

int GetSelectedObjectNum()
{
    return static_cast<int>(scene->selected.size());
}

int GetMarkFrameList(int* list, int count)
{
    if (list == nullptr) {
        return static_cast<int>(scene->marks.size());
    }
    int n = 0;
    for (auto it = scene->marks.begin(); it != scene->marks.end() && n < count; ++it) {
        list[n++] = it->first;
    }
    return n;
}

const wchar_t* GetMarkFrameMemo(int frame)
{
    auto it = scene->marks.find(frame);
    return it == scene->marks.end() ? nullptr : it->second.c_str();
}

void SetMarkFrame(int frame, const wchar_t* memo)
{
    scene->markCalls.push_back(frame);
    scene->marks[frame] = memo == nullptr ? L"" : memo;
}

void Log(LOG_HANDLE*, const wchar_t* message)
{
    scene->log.push_back(message);
}

}  // namespace

FakeScene::FakeScene()
{
    scene = this;
    info.rate = 30;
    info.scale = 1;
    info.layer_max = 9;
}

FakeScene::~FakeScene()
{
    scene = nullptr;
}

CommandReport FakeScene::Run(CommandScope scope)
{
    EDIT_SECTION section{};
    section.info = &info;
    section.find_object = FindObject;
    section.count_object_effect = CountObjectEffect;
    section.get_object_layer_frame = GetObjectLayerFrame;
    section.get_object_item_value = GetObjectItemValue;
    section.get_focus_object = GetFocusObject;
    section.get_selected_object = GetSelectedObject;
    section.get_selected_object_num = GetSelectedObjectNum;
    section.get_mark_frame_list = GetMarkFrameList;
    section.get_mark_frame_memo = GetMarkFrameMemo;
    section.set_mark_frame = SetMarkFrame;
    LOG_HANDLE logger{Log, Log, Log, Log, Log};
    CommandReport report;
    RunMarkCommand(&section, scope, &logger, &report);
    return report;
}
