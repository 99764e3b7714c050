// The e key: the drawing exported for today's systems, as a Windows cursor
// (.CUR) or a PNG image, in the colours the adapter shows right now.
//
// The cursor is trimmed to its drawn cells with the hot spot relative to
// them, exactly as F2 saves it; the file dialog asks for the name (offering
// the cursor file's name with .CUR), the name's extension picks the format,
// and the file is written through the platform's crash-safe replacement, so
// a failed export leaves a file that was there as it was.
#pragma once

namespace editor {

void ExportCursor();

}  // namespace editor
