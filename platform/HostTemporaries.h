// The temporaries of replacements (see HostFiles.h, which includes this):
// the replacement directory of a theme, and the removal of what killed
// replacements left. The platform::hostfiles parts are what the
// replacement (HostFiles.cpp) shares with them; only platform/Host*.cpp
// use those.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// A fresh hidden directory beside target (".<name>.XXXXXX"), for a tree to
// be filled and put in place by HostReplaceDirectory: locked for as long as
// this process fills it, with an existing target's mode (and owner, where
// the user may give it) or else a new directory's under the umask. The
// stale ones of the same target (lock free, this user's) go first. 0, or
// the errno value.
int HostMakeReplacementDirectory(const std::string& target, std::string* new_directory);
// Removes such a directory after a failure to fill it, and drops its lock.
void HostDropReplacementDirectory(const std::string& new_directory);

// Removes what killed replacements of host_target left beside it: its
// unique temporaries and temp_name (a bare name; empty: none), each only a
// regular file of this user whose lock is free. 0, or EISDIR for a path
// without a last name. The editor calls it at its start.
int HostRemoveStaleTemporaries(const std::string& host_target, const std::string& temp_name);
// The same for the one file host_path (a fixed temporary name).
int HostRemoveStaleFile(const std::string& host_path);

}  // namespace platform

namespace platform::hostfiles {

// Splits a path into its directory ("." for a bare name) and last name.
void SplitPath(const std::string& path, std::string* directory, std::string* name);

// The mode a new file or directory of this mode gets under the umask.
mode_t UnderUmask(mode_t mode);

// Whether name is one of target's unique temporaries: "." target "." and six
// letters or digits, as mkstemp and mkdtemp make them.
bool IsTemporaryName(std::string_view name, std::string_view target);

// Removes, in directory, what a killed replacement of target left: its
// unique temporaries and the entry fixed_name (empty: none), each only when
// it is a regular file (a directory when directories is true) of this user
// whose lock is free. Links and anything else are left alone.
void RemoveStaleTemporaries(const std::string& directory, const std::string& target,
                            const std::string& fixed_name, bool directories);

// Locks the fresh temporary open as fd, made at path, for as long as the
// returned descriptor stays open (-1, with errno, when it cannot be locked
// or path no longer names it: another run's clean-up took it first).
int LockFresh(int fd, const std::string& path);

// Drops the lock of a replacement directory this process made
// (HostMakeReplacementDirectory); nothing for any other path.
void UnlockDirectory(const std::string& path);

// Removes the tree name in the directory open as parent_fd through
// descriptors, never following a link, at most depth levels down.
void RemoveTree(int parent_fd, const char* name, int depth);

}  // namespace platform::hostfiles
