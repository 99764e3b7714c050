// The page's imports of uploaded cursor files (WebImport.cpp). Only
// host/Web*.cpp include this.
#pragma once

#include <string>

#include "formats/Cursor.h"

namespace host::web {

// No cursor file comes near this; a larger file of the page's storage is
// not read into memory at all (as --convert's inputs).
inline constexpr long kMaxPageFileBytes = 16 << 20;

// A whole file of the page's storage; false with the reason, a clause
// ("it cannot be read"), for a message that names the file.
bool ReadPageFile(const std::string& path, formats::Bytes* bytes, std::string* reason);

// Runs the imports the page asked for since the last poll: each writes the
// .KUR the editor opens. Called at a poll, in the program's own flow: the
// file's flush returns to the browser on the way (IndexedDB), which a call
// from the page into a sleeping program could not do.
void RunPageRequests();

}  // namespace host::web
