// What the replacement (HostFiles.cpp) shares with its temporaries' care
// (HostTemporaries.cpp). Only platform/Host*.cpp include this.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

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
