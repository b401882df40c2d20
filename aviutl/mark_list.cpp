/*
 * Collects the edit's frames whose mark flag is set, gives the text of their cells, and moves the
 * editor to the row picked. One shared list holds the rows, the pending pick and the plug-in
 * record. A pick or refresh request arrives without an edit handle, so it is posted to the
 * plug-in's window and carried out in MarkListMessage, which has one. ShowMarkList has to come
 * first, as it gets the message numbers and stores the record that the posts go to.
 */
#include "mark_list.h"

#include <string>

#include "auf_texts.h"
#include "mark_list_view.h"
#include "mark_notes.h"
#include "memo.h"
#include "wide_text.h"

namespace {

// The one list, as the editor has one edit.
struct MarkList {
    MarkListRows rows;
    FILTER* fp = nullptr;  // the record whose window the list posts to
    int32_t chosen = -1;   // the frame to move to; -1 for none
    UINT moveMessage = 0;
    UINT refreshMessage = 0;
};
MarkList list;

void TakeMessages()
{
    if (list.moveMessage == 0) {
        list.moveMessage = ViewMessage("cueHarvestLink.MarkListMove");
        list.refreshMessage = ViewMessage("cueHarvestLink.MarkListRefresh");
    }
}

// The rows are replaced before the view hears their count, so that it never asks by a new count
// for old rows.
void Fill(EXFUNC* exfunc, void* editp)
{
    CollectMarkRows(exfunc, editp, &list.rows);
    ViewRowsChanged(list.rows.frames.size());
}

// Two digits at least, as a clock shows them.
void AppendTwo(std::wstring* text, int64_t value)
{
    if (value < 10) {
        text->push_back(L'0');
    }
    text->append(WideDigits(value));
}

}  // namespace

void CollectMarkRows(EXFUNC* exfunc, void* editp, MarkListRows* rows) noexcept
{
    // Set first, so that each early return leaves an empty list that says there is no file.
    rows->frames.clear();
    rows->shows = MarkListRows::Shows::NoFile;
    FILE_INFO info{};
    if (exfunc->get_frame_n == nullptr || !exfunc->get_file_info(editp, &info)) {
        return;
    }
    const int frames = exfunc->get_frame_n(editp);
    if (frames <= 0) {
        return;
    }
    rows->rate = {info.video_rate, info.video_scale};
    try {
        auto* getStatus = exfunc->get_frame_status;
        for (int n = 0; n < frames; ++n) {
            FRAME_STATUS status{};
            // The flags are bits: a key frame that is also marked has 3, and 3 & 2 still finds the
            // mark.
            if (getStatus(editp, n, &status) && (status.edit_flag & EDIT_FRAME_EDIT_FLAG_MARKFRAME) != 0) {
                rows->frames.push_back(n);
            }
        }
    } catch (...) {
        // Only the vector throws here, for want of memory.
        std::vector<int32_t>().swap(rows->frames);
        // The partial list was dropped, so that it can't pass for the whole.
        rows->shows = MarkListRows::Shows::OutOfMemory;
        return;
    }
    rows->shows = rows->frames.empty() ? MarkListRows::Shows::NoMarks : MarkListRows::Shows::Marks;
}

// Cuts down to hundredths, never rounding up: frame 1000 at 30000/1001 is 1001000 ticks, so 33
// seconds with 11000 left, giving 00:00:33.36. Hours may run past two digits.
std::wstring TimeText(int64_t frame, FrameRate rate)
{
    std::wstring text;
    if (rate.rate <= 0 || rate.scale <= 0 || frame < 0) {
        return text;
    }
    // In two steps, so that no product runs past 64 bits.
    const int64_t ticks = frame * rate.scale;
    const int64_t seconds = ticks / rate.rate;
    const int64_t hundredths = ticks % rate.rate * 100 / rate.rate;
    AppendTwo(&text, seconds / 3600);
    text.push_back(L':');
    AppendTwo(&text, seconds / 60 % 60);
    text.push_back(L':');
    AppendTwo(&text, seconds % 60);
    text.push_back(L'.');
    AppendTwo(&text, hundredths);
    return text;
}

void MarkCellText(const MarkListRows& rows, size_t row, MarkColumn column, std::wstring* text)
{
    text->clear();
    if (row >= rows.frames.size()) {
        return;
    }
    const int32_t frame = rows.frames[row];
    const MarkNotes& notes = EditNotes();
    MarkNotes::Found note;
    switch (column) {
    case MarkColumn::Frame:
        // Frames are kept from 0 and shown from 1.
        text->append(WideDigits(int64_t{frame} + 1));
        return;
    case MarkColumn::Time:
        *text = TimeText(frame, rows.rate);
        return;
    case MarkColumn::Memo:
        if (notes.Find(frame, &note)) {
            notes.MemoText(note, text);
        }
        return;
    case MarkColumn::ListFrame:
        if (notes.Find(frame, &note)) {
            text->append(WideDigits(note.listFrame));
        }
        return;
    case MarkColumn::List:
        if (notes.Find(frame, &note)) {
            *text = WideFromShiftJis(notes.lists[note.list].path.c_str());
        }
        return;
    case MarkColumn::Count:
        return;
    }
}

std::wstring MarkListLine(const MarkListRows& rows)
{
    switch (rows.shows) {
    case MarkListRows::Shows::NoFile:
        return WideTextOf(AufText::ListNoFile);
    case MarkListRows::Shows::NoMarks:
        return WideTextOf(AufText::ListNoMarks);
    case MarkListRows::Shows::OutOfMemory:
        return WideTextOf(AufText::ListOutOfMemory);
    case MarkListRows::Shows::Marks:
        break;
    }
    // This Fill puts values into a text; the one above collects rows.
    return WideFromShiftJis(Fill(TextOf(AufText::ListMarks), {{"count", std::to_string(rows.frames.size())}}).c_str());
}

void AddMarkListMenu(HWND hwnd, FILTER* fp)
{
    if (fp->exfunc->add_menu_item != nullptr) {
        fp->exfunc->add_menu_item(fp, TextOf(AufText::MarkListMenu), hwnd, markListMenuId, 0, 0);
    }
}

void ShowMarkList(FILTER* fp, void* editp) noexcept
{
    TakeMessages();
    list.fp = fp;
    if (ViewShow(fp->hwnd)) {
        Fill(fp->exfunc, editp);
    }
}

void MarkListAfterRun(FILTER* fp, void* editp, bool show) noexcept
{
    if (show) {
        ShowMarkList(fp, editp);
    } else {
        RefreshMarkList(fp, editp);
    }
}

// A hidden list skips the walk over every frame, since ShowMarkList collects afresh.
void RefreshMarkList(FILTER* fp, void* editp) noexcept
{
    if (ViewShown()) {
        list.fp = fp;
        Fill(fp->exfunc, editp);
    }
}

void MarkListFileClosed() noexcept
{
    list.rows.frames.clear();
    list.rows.shows = MarkListRows::Shows::NoFile;
    // A move already posted then finds nothing to do, instead of jumping in the next file opened.
    list.chosen = -1;
    if (ViewShown()) {
        ViewRowsChanged(0);
    }
}

bool MarkListMessage(UINT message, FILTER* fp, void* editp, BOOL* result) noexcept
{
    // Both numbers are 0 until the list is first shown, so without the test for 0 a message
    // numbered 0 would be taken as ours.
    if (message == 0 || (message != list.moveMessage && message != list.refreshMessage)) {
        return false;
    }
    *result = FALSE;
    if (message == list.refreshMessage) {
        RefreshMarkList(fp, editp);
        return true;
    }
    const int32_t frame = list.chosen;
    // Cleared before the move, so that a second posted message moves nothing.
    list.chosen = -1;
    if (frame >= 0 && fp->exfunc->set_frame != nullptr) {
        fp->exfunc->set_frame(editp, frame);
        *result = TRUE;  // the editor redraws
    }
    return true;
}

void CloseMarkList() noexcept
{
    ViewClose();
    list.rows = MarkListRows{};
    // With no record, later requests from the view post nothing.
    list.fp = nullptr;
    list.chosen = -1;
}

// Keeps the frame, not the row, so a refresh that shifts the rows before the move doesn't change
// its target.
void MarkListChosen(size_t row) noexcept
{
    if (row < list.rows.frames.size()) {
        list.chosen = list.rows.frames[row];
        ViewMoveSoon();
    }
}

void MarkListMoveDue() noexcept
{
    if (list.chosen >= 0 && list.fp != nullptr) {
        ViewPost(list.fp->hwnd, list.moveMessage);
    }
}

void MarkListRefreshAsked() noexcept
{
    if (list.fp != nullptr) {
        ViewPost(list.fp->hwnd, list.refreshMessage);
    }
}

// Refers to the live rows, which the next refresh or close changes in place.
const MarkListRows& MarkListNow()
{
    return list.rows;
}
