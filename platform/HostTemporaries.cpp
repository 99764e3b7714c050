// The temporaries of replacements: each is locked (flock) while it is
// written, so a temporary whose lock is free belongs to a run that is gone;
// such leftovers of the same target are removed before the next
// replacement of it makes its own.
//
// Gotchas:
// - Only what this program makes is removed: a name of the temporary
//   pattern of that very target, a regular file (or, for a theme, a
//   directory) owned by the user, not a link, lock free. Another user's
//   entry, or anything else, stays.
// - The entry is examined through a descriptor opened without following a
//   link, and removed only while its name still names that same inode.
// - A fresh temporary is locked just after it is made; a clean-up that came
//   between may have removed it, so the name is checked against the locked
//   descriptor and a lost one made again.
// - A temporary directory is emptied through descriptors, so a name in it
//   swapped for a link meanwhile cannot send the deletes elsewhere.
#include "platform/HostTemporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/HostFiles.h"

namespace platform {
namespace {

// The locks of the replacement directories this process is filling.
struct DirectoryLock {
    std::string path;
    int fd = -1;
};
struct TemporariesState {
    std::vector<DirectoryLock> directories;
};
TemporariesState state;

bool IsTemplateCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the entry when it is a stale temporary; see the file's notes.
void RemoveIfStale(int dir_fd, const char* name, bool directory) {
    struct stat before {};
    if (fstatat(dir_fd, name, &before, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (before.st_uid != geteuid()) return;
    if (directory ? !S_ISDIR(before.st_mode) : !S_ISREG(before.st_mode)) return;
    const int kind = directory ? O_DIRECTORY : 0;
    int fd = openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | kind);
    // A temporary of a write-only target has its mode.
    if (fd < 0 && !directory && errno == EACCES) {
        fd = openat(dir_fd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) return;
    struct stat opened {
    }, now{};
    if (fstat(fd, &opened) == 0 && SameInode(opened, before) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dir_fd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(now, opened)) {
        if (directory) {
            hostfiles::RemoveTree(dir_fd, name, 8);
        } else {
            unlinkat(dir_fd, name, 0);
        }
    }
    close(fd);  // releases the lock taken for the check
}

}  // namespace

namespace hostfiles {

void SplitPath(const std::string& path, std::string* directory, std::string* name) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        *directory = ".";
        *name = path;
    } else {
        *directory = slash == 0 ? "/" : path.substr(0, slash);
        *name = path.substr(slash + 1);
    }
}

mode_t UnderUmask(mode_t mode) {
    const mode_t mask = umask(0);
    umask(mask);
    return mode & ~mask;
}

bool IsTemporaryName(std::string_view name, std::string_view target) {
    if (name.size() != target.size() + 8 || name[0] != '.' || name[target.size() + 1] != '.' ||
        name.substr(1, target.size()) != target) {
        return false;
    }
    for (char c : name.substr(target.size() + 2)) {
        if (!IsTemplateCharacter(c)) return false;
    }
    return true;
}

void RemoveStaleTemporaries(const std::string& directory, const std::string& target,
                            const std::string& fixed_name, bool directories) {
    const int dir_fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return;
    std::vector<std::string> names;
    if (!fixed_name.empty() && fixed_name != target && fixed_name.find('/') == std::string::npos) {
        names.push_back(fixed_name);
    }
    const int list_fd = dup(dir_fd);
    DIR* listing = list_fd >= 0 ? fdopendir(list_fd) : nullptr;
    if (listing == nullptr && list_fd >= 0) close(list_fd);
    while (listing != nullptr) {
        const dirent* entry = readdir(listing);
        if (entry == nullptr) break;
        if (IsTemporaryName(entry->d_name, target)) names.emplace_back(entry->d_name);
    }
    if (listing != nullptr) closedir(listing);
    for (const std::string& name : names) RemoveIfStale(dir_fd, name.c_str(), directories);
    close(dir_fd);
}

int LockFresh(int fd, const std::string& path) {
    const int lock_fd = dup(fd);
    if (lock_fd < 0) return -1;
    struct stat opened {
    }, named{};
    if (flock(lock_fd, LOCK_EX | LOCK_NB) == 0 && fstat(lock_fd, &opened) == 0 &&
        lstat(path.c_str(), &named) == 0 && SameInode(opened, named)) {
        return lock_fd;
    }
    close(lock_fd);
    errno = EAGAIN;
    return -1;
}

void RemoveTree(int parent_fd, const char* name, int depth) {
    const int dir_fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir_fd < 0) return;
    const int list_fd = dup(dir_fd);
    DIR* listing = list_fd >= 0 ? fdopendir(list_fd) : nullptr;
    if (listing == nullptr && list_fd >= 0) close(list_fd);
    std::vector<std::string> entries;
    while (listing != nullptr) {
        const dirent* entry = readdir(listing);
        if (entry == nullptr) break;
        const std::string_view entry_name = entry->d_name;
        if (entry_name != "." && entry_name != "..") entries.emplace_back(entry_name);
    }
    if (listing != nullptr) closedir(listing);
    for (const std::string& entry : entries) {
        struct stat st {};
        if (fstatat(dir_fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth > 0) RemoveTree(dir_fd, entry.c_str(), depth - 1);
        } else {
            unlinkat(dir_fd, entry.c_str(), 0);
        }
    }
    close(dir_fd);
    unlinkat(parent_fd, name, AT_REMOVEDIR);
}

}  // namespace hostfiles

int HostMakeReplacementDirectory(const std::string& target, std::string* new_directory) {
    std::string parent, name;
    hostfiles::SplitPath(target, &parent, &name);
    hostfiles::RemoveStaleTemporaries(parent, name, "", true);
    struct stat old {};
    const bool exists = lstat(target.c_str(), &old) == 0 && S_ISDIR(old.st_mode);
    const std::string prefix = parent == "/" ? "/" : parent + "/";
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string pattern = prefix + "." + name + ".XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return errno;
        const int fd = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int lock_fd = fd >= 0 ? hostfiles::LockFresh(fd, pattern) : -1;
        if (fd >= 0) close(fd);
        if (lock_fd < 0) continue;  // taken by another run's clean-up: make another
        // A replaced theme keeps its mode and, where the user may give it,
        // its owner; a new one gets the mode a new directory gets.
        if (exists && (old.st_uid != geteuid() || old.st_gid != getegid())) {
            if (fchown(lock_fd, old.st_uid, old.st_gid) != 0) errno = 0;
        }
        fchmod(lock_fd, exists ? old.st_mode & 07777 : hostfiles::UnderUmask(0777));
        state.directories.push_back({pattern, lock_fd});
        *new_directory = pattern;
        return 0;
    }
    return EAGAIN;
}

namespace hostfiles {

// Drops the lock of a replacement directory this process made.
void UnlockDirectory(const std::string& path) {
    for (auto it = state.directories.begin(); it != state.directories.end(); ++it) {
        if (it->path != path) continue;
        close(it->fd);
        state.directories.erase(it);
        return;
    }
}

}  // namespace hostfiles

void HostDropReplacementDirectory(const std::string& new_directory) {
    std::string parent, name;
    hostfiles::SplitPath(new_directory, &parent, &name);
    const int parent_fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent_fd >= 0) {
        hostfiles::RemoveTree(parent_fd, name.c_str(), 8);
        close(parent_fd);
    }
    hostfiles::UnlockDirectory(new_directory);
}

int HostRemoveStaleFile(const std::string& host_path) {
    std::string directory, name;
    hostfiles::SplitPath(host_path, &directory, &name);
    if (name.empty()) return EISDIR;
    const int dir_fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return errno;
    RemoveIfStale(dir_fd, name.c_str(), false);
    close(dir_fd);
    return 0;
}

int HostRemoveStaleTemporaries(const std::string& host_target, const std::string& temp_name) {
    std::string directory, name;
    hostfiles::SplitPath(host_target, &directory, &name);
    if (name.empty()) return EISDIR;
    hostfiles::RemoveStaleTemporaries(directory, name, temp_name, false);
    return 0;
}

}  // namespace platform
