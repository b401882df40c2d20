// The reading with memos, apart from the one without, so that the AviUtl
// plug-in, which wants none, links neither this nor the reader's memos.
#include "listed_frames.h"

#include "listed_frames_reading.h"

void ReadListedFramesWithMemos(ListFileHandle file, const std::vector<ShownFrames>& objects, MemoTaker take,
                               void* context, ListedFrames* listed)
{
    OpenListReader open(file);
    PrepareListedFrames(objects, listed);
    FrameListReader& reader = open.reader;
    FrameListMemo memo;
    ReadListedEntries(
        reader, listed, [&](int32_t* entry) { return reader.NextWithMemo(entry, &memo); },
        [&](int32_t entry, int64_t bit) {
            if (memo.length != 0) {
                take(context, entry, bit, memo, reader);
            }
        });
}
