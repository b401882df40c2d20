// The plug-in's logic: the window procedure the editor calls with its messages,
// and the pass that marks the frames a video's frame list names.
//
// While the plug-in's window is shown, the first update or file-open message
// for a video file reads the file's frame list once and sets the mark flag on
// every frame it names; closing the file arms the next pass. The caption of the
// plug-in's window tells the user what happened.
#pragma once

#include "host_abi.h"
#include "mark_run.h"

// Acts on WM_FILTER_FILE_OPEN, WM_FILTER_UPDATE and WM_FILTER_FILE_CLOSE; on
// WM_FILTER_INIT adds the menu items of the 拡張編集 command and of the mark
// list, and runs them on their WM_FILTER_COMMAND (exedit_command.h,
// mark_list.h), whether the window is shown or not; at WM_FILTER_EXIT
// closes the mark list. Returns TRUE where the mark list moved the edit, so
// that the editor redraws, and FALSE for every other message.
BOOL HOST_CDECL FilterWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, void* editp,
                              FILTER* fp);

// Sets the mark of edit frames through the editor, the rest of each one's
// status as it was. The operations are taken once, so that a loop keeps
// them in registers.
struct EditMarker {
    EditMarker(EXFUNC* exfunc, void* edit)
        : get(exfunc->get_frame_status), set(exfunc->set_frame_status), editp(edit)
    {
    }

    // Marks the edit frame, as a run asks (MarkRun::MarkListed): with the
    // bit of its video frame too, which marking needs not.
    FrameMarked operator()(int64_t frame, int64_t) const
    {
        const auto n = static_cast<int>(frame);
        FRAME_STATUS status{};
        if (!get(editp, n, &status)) {
            return FrameMarked::Unknown;
        }
        if ((status.edit_flag & EDIT_FRAME_EDIT_FLAG_MARKFRAME) != 0) {
            return FrameMarked::Before;
        }
        status.edit_flag |= EDIT_FRAME_EDIT_FLAG_MARKFRAME;
        set(editp, n, &status);
        return FrameMarked::Now;
    }

    decltype(EXFUNC::get_frame_status) get;
    decltype(EXFUNC::set_frame_status) set;
    void* editp;
};

// One marking pass, with the window, filter record and edit of the message being
// handled. Shows the idle caption when the window is hidden, no video file is
// open, or its name is not a full path, and the failure caption when the list
// does not open. Otherwise marks
// every listed frame of the edit that the editor knows, notes each mark it
// set (mark_notes.h) and shows the done caption; or, when a read fails
// before the list's end, keeps the marks made from the lines read whole,
// shows the failure caption and leaves the list to be read again. Returns
// whether the list opened.
bool MarkFromFrameList(HWND hwnd, FILTER* fp, void* editp);
