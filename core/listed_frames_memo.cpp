// The reading with memos, apart from the one without, so that the AviUtl
// plug-in, which wants none, links neither this nor the reader's memos.
#include "listed_frames.h"

#include <utility>

#include "listed_frames_reading.h"

void ReadListedFramesWithMemos(ListFile file, const std::vector<ShownFrames>& objects, MemoTaker take,
                               void* context, ListedFrames* listed)
{
    PrepareListedFrames(objects, listed);
    FrameListReader reader;
    reader.Start(std::move(file));
    FrameListMemo memo;
    ReadListedEntries(
        reader, listed, [&](int32_t* entry) { return reader.NextWithMemo(entry, &memo); },
        [&](int32_t entry, int64_t bit) {
            if (memo.length != 0) {
                take(context, entry, bit, memo, reader);
            }
        });
}
