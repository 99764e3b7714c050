// The page's imports of uploaded cursor files (WebImport.cpp). Only
// host/Web*.cpp include this.
#pragma once

namespace host::web {

// Runs the imports the page asked for since the last poll: each writes the
// .KUR the editor opens. Called at a poll, in the program's own flow: the
// file's flush returns to the browser on the way (IndexedDB), which a call
// from the page into a sleeping program could not do.
void RunPageRequests();

}  // namespace host::web
