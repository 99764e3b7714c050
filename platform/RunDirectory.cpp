// The run's private directory, where the swap files live unless --portable:
// "zuvrol-<uid>-XXXXXX" (mode 0700) under $XDG_RUNTIME_DIR, else the
// system's temporary directory. The run holds an advisory lock (flock) on
// the directory for as long as it lives; the kernel releases it however
// the process ends, so a directory whose lock is free belongs to a run
// that is gone, and the next start deletes it.
//
// Gotchas:
// - Between creating the directory and locking it a run holds no lock. The
//   marker file "run" is made only once the lock is held, and a directory
//   without it is never deleted, so a starting run cannot lose its
//   directory to another run's clean-up. (A run killed in that instant
//   leaves an empty directory behind.)
// - A directory is removed only when it is provably a dead run's: not a
//   link, owned by this user, mode 0700 exactly, lock free, holding the
//   marker "run" and nothing but swap-file names ("1.$$$", ...), all plain
//   files. In a temporary directory that others may write without the
//   sticky bit, another user can rename any directory of the victim's to
//   the pattern; it is left alone unless it is exactly what a run makes.
// - A directory is emptied through its descriptor, so a name swapped for a
//   link meanwhile cannot send the deletes elsewhere.
// - The lock descriptor is close-on-exec: a program started from here does
//   not keep a dead run's directory alive.
#include "platform/RunDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/DosFiles.h"

namespace platform {
namespace {

constexpr const char* kMarker = "run";

struct RunState {
    std::string directory;  // empty until made
    int lock_fd = -1;
    pid_t owner = 0;      // a forked child inherits the record but not the directory
    bool failed = false;  // made once, not retried on every swap file
    bool cleaned = false;
};
RunState run;

std::string BaseDirectory() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        struct stat st {};
        if (value && value[0] == '/' && stat(value, &st) == 0 && S_ISDIR(st.st_mode)) return value;
    }
    return "/tmp";
}

std::string Prefix() { return "zuvrol-" + std::to_string(geteuid()) + "-"; }

// Deletes the entries of the directory open as dir_fd (one level: the
// program makes no subdirectories there).
void EmptyDirectory(int dir_fd) {
    const int list_fd = dup(dir_fd);
    if (list_fd < 0) return;
    DIR* listing = fdopendir(list_fd);
    if (!listing) {
        close(list_fd);
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        unlinkat(dir_fd, name.c_str(), 0);
    }
    closedir(listing);
}

// A swap file's name: a number from 1 to 65535 and ".$$$".
bool IsSwapFileName(const std::string& name) {
    const size_t dot = name.find('.');
    if (dot == 0 || dot > 5 || name.compare(dot, std::string::npos, ".$$$") != 0) return false;
    for (size_t i = 0; i < dot; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return name[0] != '0';
}

// Whether the directory open as dir_fd holds what a run makes and nothing
// else: the marker and swap files, each a plain file.
bool HoldsOnlyRunFiles(int dir_fd) {
    const int list_fd = dup(dir_fd);
    DIR* listing = list_fd >= 0 ? fdopendir(list_fd) : nullptr;
    if (!listing) {
        if (list_fd >= 0) close(list_fd);
        return false;
    }
    bool marker = false, only_run_files = true;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        const bool plain = fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISREG(st.st_mode) && st.st_uid == geteuid();
        if (name == kMarker && plain) {
            marker = true;
        } else if (!plain || !IsSwapFileName(name)) {
            only_run_files = false;
        }
    }
    // The listing shares its offset with dir_fd, which is listed again to
    // empty it.
    rewinddir(listing);
    closedir(listing);
    return marker && only_run_files;
}

void RemoveOwnDirectory() {
    if (run.directory.empty() || run.owner != getpid()) return;
    const int dir_fd = open(run.directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir_fd >= 0) {
        EmptyDirectory(dir_fd);
        close(dir_fd);
    }
    rmdir(run.directory.c_str());
    if (run.lock_fd >= 0) close(run.lock_fd);
    run.lock_fd = -1;
    run.directory.clear();
}

}  // namespace

namespace dosfs {

void RemoveDeadRunDirectories() {
    if (run.cleaned) return;
    run.cleaned = true;
    const std::string base = BaseDirectory();
    const std::string prefix = Prefix();
    const int base_fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base_fd < 0) return;
    const int list_fd = dup(base_fd);
    DIR* listing = list_fd >= 0 ? fdopendir(list_fd) : nullptr;
    if (!listing) {
        if (list_fd >= 0) close(list_fd);
        close(base_fd);
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const int dir_fd =
            openat(base_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir_fd < 0) continue;
        struct stat st {};
        // This run's own directory, should it exist, is locked through
        // another descriptor, and a second flock on it fails like any other.
        const bool ours =
            fstat(dir_fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 07777) == 0700;
        if (ours && flock(dir_fd, LOCK_EX | LOCK_NB) == 0 && HoldsOnlyRunFiles(dir_fd)) {
            EmptyDirectory(dir_fd);
            unlinkat(base_fd, name.c_str(), AT_REMOVEDIR);
        }
        close(dir_fd);  // releases the lock taken for the check
    }
    closedir(listing);
    close(base_fd);
}

std::string RunDirectory(bool create) {
    if (!run.directory.empty() || !create || run.failed) return run.directory;
    std::string pattern = BaseDirectory() + "/" + Prefix() + "XXXXXX";
    if (!mkdtemp(pattern.data())) {
        run.failed = true;
        return {};
    }
    const int fd = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int marker = fd >= 0 && flock(fd, LOCK_EX) == 0
                           ? openat(fd, kMarker, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                           : -1;
    if (marker < 0) {
        if (fd >= 0) close(fd);
        rmdir(pattern.c_str());
        run.failed = true;
        return {};
    }
    close(marker);
    run.directory = pattern;
    run.lock_fd = fd;
    run.owner = getpid();
    // A run that ends normally takes its directory with it; the swap files
    // are gone by then (the program frees its blocks at exit).
    static const bool registered = [] { return std::atexit(RemoveOwnDirectory) == 0; }();
    (void)registered;
    return run.directory;
}

}  // namespace dosfs

std::string DosRunDirectory() { return dosfs::RunDirectory(false); }

}  // namespace platform
