// The version zuvrol --version prints: the project's version, and the commit
// it was built from when built from a git checkout. Defined in a source
// file the build writes, linked into the zuvrol executable only.
#pragma once

namespace host {

const char* VersionText();  // "0.1" or "0.1 (commit 0123456789ab)"

}  // namespace host
