// The run's private directory for swap files (see DosPrivateSwapFiles in
// DosDrives.h): made at the first swap file, removed at the end, and removed
// at the next start after a kill.
#pragma once

#include <string>

namespace platform {

// That directory's host path; empty until the first swap file is made.
std::string DosRunDirectory();

}  // namespace platform

// For the other DOS files of the platform only.
namespace platform::dosfs {

// The host directory of this run's swap files, made (mode 0700, locked) at
// the first call with create; empty when it cannot be made.
std::string RunDirectory(bool create);
// Deletes the private directories of earlier runs whose lock is free (runs
// that ended without removing theirs). Once per process.
void RemoveDeadRunDirectories();

}  // namespace platform::dosfs
