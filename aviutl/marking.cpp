#include "marking.h"

#include "auf_texts.h"
#include "exedit_command.h"
#include "frame_list_reader.h"
#include "windows_path.h"

namespace {

// Set once a list has opened for the file now open, before its first entry, so
// that messages arriving nested inside the pass find it set and do nothing.
bool listApplied = false;

}  // namespace

void MarkFromFrameList(HWND hwnd, FILTER* fp, void* editp)
{
    // Operations come from the fp of this call: that is the editor's live table.
    EXFUNC* exfunc = fp->exfunc;

    FILE_INFO fileInfo = {};
    bool haveFileInfo = exfunc->get_file_info(editp, &fileInfo) != FALSE;
    bool shown = exfunc->is_filter_window_disp(fp) != FALSE;
    // A name without its folder, such as the one ExEdit makes up for a
    // project made by a drop, names no file of ours: a list beside it would
    // be looked for in whatever folder the editor is in.
    if (!shown || !haveFileInfo || (fileInfo.flag & FILE_INFO_FLAG_VIDEO) == 0 ||
        !IsFullListPath(fileInfo.name)) {
        ::SetWindowTextA(hwnd, TextOf(AufText::IdleCaption));
        return;
    }

    FrameListReader reader;
    if (!reader.Open(fileInfo.name)) {
        ::SetWindowTextA(hwnd, TextOf(AufText::FailureCaption));
        return;
    }
    listApplied = true;

    FRAME_STATUS status;
    int32_t frame;
    while (reader.Next(&frame)) {
        // A refused number leaves the record unfilled; storing it would copy
        // another frame's status onto this one.
        status = FRAME_STATUS{};
        if (!exfunc->get_frame_status(editp, frame, &status)) {
            continue;
        }
        status.edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
        exfunc->set_frame_status(editp, frame, &status);
    }
    // A list not read to its end is a failure, read all again at the next
    // message; the marks made stand, and making them again changes nothing.
    // Cleared only after the caption, so a message nested in it stays quiet.
    bool readFailed = reader.ReadFailed();
    ::SetWindowTextA(hwnd, TextOf(readFailed ? AufText::FailureCaption : AufText::DoneCaption));
    reader.Close();
    if (readFailed) {
        listApplied = false;
    }
}

BOOL HOST_CDECL FilterWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM, void* editp, FILTER* fp)
{
    switch (message) {
    case WM_FILTER_INIT:
        AddExEditMenu(hwnd, fp);
        break;
    case WM_FILTER_COMMAND:
        if (wparam == exeditMenuId) {
            MarkExEditTimeline(hwnd, fp, editp);
        }
        break;
    case WM_FILTER_UPDATE:
    case WM_FILTER_FILE_OPEN:
        if (!listApplied) {
            MarkFromFrameList(hwnd, fp, editp);
        }
        break;
    case WM_FILTER_FILE_CLOSE:
        listApplied = false;
        break;
    default:
        break;
    }
    return FALSE;
}
