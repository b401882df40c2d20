#include "marking.h"

#include <string>
#include <utility>

#include "auf_texts.h"
#include "exedit_command.h"
#include "frame_list_reader.h"
#include "mark_list.h"
#include "mark_notes.h"
#include "video_list.h"
#include "windows_path.h"

namespace {

// Set once a list has opened for the file now open, before its first entry, so
// that messages arriving nested inside the pass find it set and do nothing.
bool listApplied = false;

// Reads the opened list for the edit's frames and marks them; false where
// the list was not read to its end. Nothing escapes it: when memory runs
// out before the marks, none is made.
bool MarkListedFrames(ListFile file, const char* path, EXFUNC* exfunc, void* editp, int frames) noexcept
{
    MarkNotes& notes = EditNotes();
    bool readWhole = false;
    try {
        VideoList reading;
        ReadVideoList(std::move(file), {ShownFrames{0, int64_t{frames} - 1, 0}}, &reading);
        notes.Begin(0, frames - 1, 0, notes.AddList(path, reading.encoding));
        const EditMarker marker(exfunc, editp);
        MarkRun run;
        run.Cover(reading.listed.objects);
        MarkCounts counts;
        run.MarkListed(
            reading.listed, 0, marker, &counts,
            [&](int64_t first, uint64_t marked, uint64_t word) { notes.AddWord(first, marked, reading, word); });
        readWhole = !reading.listed.readFailed;
    } catch (...) {
        // Only the standard library throws here, for want of memory: what
        // was noted stands, and the list is read again at the next message.
    }
    notes.Settle();
    return readWhole;
}

}  // namespace

bool MarkFromFrameList(HWND hwnd, FILTER* fp, void* editp)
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
        return false;
    }

    char path[FrameListReader::pathSize];
    ListFile file;
    if (!ListPathInto(fileInfo.name, path, sizeof path) || !ListFileOpen(path, &file)) {
        ::SetWindowTextA(hwnd, TextOf(AufText::FailureCaption));
        return false;
    }
    listApplied = true;

    // The edit's frames, which the editor takes marks on.
    const int frames = exfunc->get_frame_n != nullptr ? exfunc->get_frame_n(editp) : fileInfo.frame_n;
    // A list not read to its end is a failure, read all again at the next
    // message; the marks made stand, and making them again changes nothing.
    // Cleared only after the caption, so a message nested in it stays quiet.
    bool readFailed = !MarkListedFrames(std::move(file), path, exfunc, editp, frames);
    ::SetWindowTextA(hwnd, TextOf(readFailed ? AufText::FailureCaption : AufText::DoneCaption));
    if (readFailed) {
        listApplied = false;
    }
    return true;
}

BOOL HOST_CDECL FilterWndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM, void* editp, FILTER* fp)
{
    BOOL result = FALSE;
    if (MarkListMessage(message, fp, editp, &result)) {
        return result;
    }
    switch (message) {
    case WM_FILTER_INIT:
        AddExEditMenu(hwnd, fp);
        AddMarkListMenu(hwnd, fp);
        break;
    case WM_FILTER_COMMAND:
        if (wparam == exeditMenuId) {
            MarkExEditTimeline(hwnd, fp, editp);
        } else if (wparam == markListMenuId) {
            ShowMarkList(fp, editp);
        }
        break;
    case WM_FILTER_UPDATE:
        if (!listApplied && MarkFromFrameList(hwnd, fp, editp)) {
            RefreshMarkList(fp, editp);
        }
        break;
    case WM_FILTER_FILE_OPEN:
        if (!listApplied) {
            MarkFromFrameList(hwnd, fp, editp);
        }
        RefreshMarkList(fp, editp);
        break;
    case WM_FILTER_FILE_CLOSE:
        listApplied = false;
        EditNotes().Clear();
        MarkListFileClosed();
        break;
    case WM_FILTER_EXIT:
        CloseMarkList();
        EditNotes().Clear();
        break;
    default:
        break;
    }
    return FALSE;
}
