// The e key: the drawing exported for today's systems, as a Windows cursor
// (.CUR) or a PNG image, in the colours the adapter shows right now.
//
// The cursor is trimmed to its drawn cells with the hot spot relative to
// them, exactly as F2 saves it; the file dialog asks for the name (offering
// the cursor file's name with .CUR), the name's extension picks the format,
// and the file is written through the platform's crash-safe replacement, so
// a failed export leaves a file that was there as it was.
//
// The dialog also offers a drop shadow under the drawing. The choice made
// with a name is kept for the next export and in the settings (key "stin"
// of the section "[export]"), so that the next run offers it again.
#pragma once

namespace editor {

// Forgets the choice of this run (run by EditorInit).
void ExportInit();
void ExportCursor();

}  // namespace editor
