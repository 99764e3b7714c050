// Windows animated cursors (.ANI): a RIFF file of form type "ACON".
//
// Layout (little-endian): "RIFF", the size of what follows, "ACON", then
// chunks, each a four-character id, its size and its data padded to an
// even length:
//   anih  36 bytes: its own size, the frame count, the step count, width,
//         height, bit count, planes, the default delay in jiffies (1/60 s)
//         and flags (1: the frames are icon or cursor files, 2: a "seq "
//         chunk gives the order)
//   rate  one delay in jiffies per step (optional)
//   seq   one frame number per step (optional)
//   LIST  of type "fram": one "icon" chunk per frame, each a whole .CUR or
//         .ICO file
// Other chunks (LIST "INFO" with a title and an author) are passed over.
// A list holds chunks, never another list.
//
// Zuvrol writes every frame as one 8-bit .CUR entry whose colour table is
// the palette, and reads its indices back as they are: a save and a load
// give the same indices. Any other frame (any depth, PNG entries, .ICO)
// takes the nearest colour as every import does. Delays are kept in whole
// jiffies: a delay read back is the nearest multiple of 1/60 s.
#pragma once

#include "formats/Cursor.h"

namespace formats {

bool IsAni(ByteView bytes);

// The cursor's frames in order, each with its delay.
bool ExportAni(const Cursor& cursor, const Palette& palette, Bytes* out, std::string* reason);
// The frames in the order of the steps ("seq ", else the frames' own), the
// size chosen once for all of them from the first frame's entries.
bool ImportAni(ByteView bytes, const Palette& palette, const std::optional<HotSpot>& hot_spot,
               int preferred_size, Cursor* cursor, std::string* reason);

// A delay as an .ANI keeps it: in jiffies, at least one.
int AniJiffies(int delay_ms);
int AniDelayMs(int jiffies);

}  // namespace formats
