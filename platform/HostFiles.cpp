// The crash-safe replacement of a file (see HostFiles.h).
//
// Gotchas:
// - The temporary file must be in the target's directory: rename is atomic
//   only within one file system, and only the same directory is sure to be.
// - fsync of the file before the rename is what keeps a power cut from
//   leaving an empty file under the target's name (delayed allocation
//   commits the rename before the data); fsync of the directory afterwards
//   makes the rename itself durable.
// - A fixed temporary name is created exclusively and without following
//   links. When the name is taken (another run saving the same file, or
//   what a killed run left) a unique name is used instead: removing the
//   other file could let that run rename a half-written file over the
//   target. Leftovers, whose lock is free, go before the next replacement
//   of the same target and at the editor's start.
// - File systems that cannot fsync a directory (or a file) answer EINVAL;
//   that is not a failure of the replacement.
// - A symbolic link as the target is followed when it is the user's or
//   root's: the file it names is replaced and the link stays. Another
//   user's link (planted in a directory both may write) is refused, and so
//   is a link to nothing, which would otherwise become a regular file.
// - Every temporary is locked (flock) from its creation until it is renamed
//   or removed; HostTemporaries.cpp removes those whose lock is free.
#include "platform/HostFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace platform {
namespace {

struct ReplaceState {
    ReplaceFaultHook hook = nullptr;
    bool kill_read = false;
    int kill_before = -1;                    // a ReplaceStep, -1 = none
    std::string kill_target;                 // only a file of this name; empty: any
    bool killing = false;                    // the replacement under way is the one
    ReplaceStep step = ReplaceStep::Create;  // the call being made
    ReplaceStep failed = ReplaceStep::Create;
};
ReplaceState replace;

const char* const kStepNames[kReplaceStepCount] = {"create", "write",  "flush",
                                                   "close",  "rename", "directory-flush"};

// The kill seam's setting, read at the first replacement.
void ReadKillSeam() {
    if (replace.kill_read) return;
    replace.kill_read = true;
    const char* value = std::getenv(kKillBeforeVariable);
    if (value == nullptr) return;
    const std::string text = value;
    const size_t at = text.find('@');
    const std::string name = text.substr(0, at);
    if (at != std::string::npos) replace.kill_target = text.substr(at + 1);
    for (int i = 0; i < kReplaceStepCount; ++i) {
        if (name == kStepNames[i]) replace.kill_before = i;
    }
}

// Called before each host call: the kill seam, then the fault seam. A
// nonzero result is the errno the call is to fail with.
int BeforeCall(ReplaceStep step, bool first_of_step = true) {
    replace.step = step;
    if (first_of_step && replace.killing && replace.kill_before == int(step)) raise(SIGKILL);
    return replace.hook ? replace.hook(step) : 0;
}

using hostfiles::SplitPath;

// Opens the temporary file; its path goes to *temp_path. -1 with errno set
// on failure.
int OpenTemp(const std::string& directory, const std::string& target_name,
             const std::string& temp_name, mode_t mode, std::string* temp_path) {
    const std::string prefix = directory == "/" ? "/" : directory + "/";
    if (!temp_name.empty() && temp_name != target_name &&
        temp_name.find('/') == std::string::npos) {
        *temp_path = prefix + temp_name;
        const int fd =
            open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // A file of that name is another run's temporary file in the middle
        // of its own replacement (a stale one went before); it is left
        // alone, and this one takes a unique name instead.
        if (fd >= 0 || errno != EEXIST) return fd;
        // Anything but a file there (a directory, a link) means the
        // temporary file cannot be made, as DOS's create would fail.
        struct stat st {};
        if (lstat(temp_path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            errno = EEXIST;
            return -1;
        }
    }
    std::string pattern = prefix + "." + target_name + ".XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) {
        *temp_path = pattern;
        // mkostemp makes the file private; give it the mode a new file gets.
        fchmod(fd, hostfiles::UnderUmask(mode));
    }
    return fd;
}

// Creates the temporary file and locks it; the lock's descriptor goes to
// *lock_fd and stays open until the temporary file is renamed or removed.
int CreateTemp(const std::string& directory, const std::string& target_name,
               const std::string& temp_name, mode_t mode, std::string* temp_path, int* lock_fd) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = OpenTemp(directory, target_name, temp_name, mode, temp_path);
        if (fd < 0) return fd;
        *lock_fd = hostfiles::LockFresh(fd, *temp_path);
        if (*lock_fd >= 0) return fd;
        // Another run's clean-up took it between the create and the lock.
        close(fd);
    }
    errno = EAGAIN;
    return -1;
}

bool FsyncFailed(int fd) { return fsync(fd) != 0 && errno != EINVAL && errno != EROFS; }

}  // namespace

void IgnoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

std::string PrintableText(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto escape = [&](uint8_t byte) {
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    };
    for (size_t i = 0; i < text.size();) {
        const auto byte = uint8_t(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) {
                escape(byte);
            } else {
                out += char(byte);
            }
            ++i;
            continue;
        }
        // One whole UTF-8 sequence, shortest form, no surrogate; C1
        // controls (U+0080 to U+009F) are escaped as their bytes.
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        uint32_t code = length == 4 ? byte & 7 : length == 3 ? byte & 15 : byte & 31;
        bool whole = length != 0 && byte < 0xF5 && i + size_t(length) <= text.size();
        for (int k = 1; whole && k < length; ++k) {
            const auto next = uint8_t(text[i + size_t(k)]);
            whole = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        whole = whole && !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000) &&
                !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF && code >= 0xA0;
        if (!whole) {
            escape(byte);
            ++i;
            continue;
        }
        out.append(text.substr(i, size_t(length)));
        i += size_t(length);
    }
    return out;
}

const char* ReplaceStepName(ReplaceStep step) {
    const int i = int(step);
    return i >= 0 && i < kReplaceStepCount ? kStepNames[i] : "";
}

void SetReplaceFaultHook(ReplaceFaultHook hook) { replace.hook = hook; }

ReplaceStep LastReplaceFailure() { return replace.failed; }

namespace {

// Whether a link may be followed: the user's own, or root's (as the
// kernel's protected_symlinks rule has it in sticky directories); another
// user's link in a directory they may write is never followed to a file.
bool MayFollow(const struct stat& link) { return link.st_uid == geteuid() || link.st_uid == 0; }

// The file a replacement writes, links followed (each the user's or root's),
// and whether it exists with its status. 0, or the error for a target that
// cannot be replaced: a link to nothing or to itself is refused (ENOENT,
// ELOOP), not replaced by a file.
int ResolveTarget(const std::string& host_path, std::string* target, struct stat* st,
                  bool* exists) {
    *target = host_path;
    for (int hops = 0;; ++hops) {
        *exists = lstat(target->c_str(), st) == 0;
        if (!*exists) {
            if (hops == 0) return 0;  // a new file
            return errno;
        }
        if (!S_ISLNK(st->st_mode)) break;
        if (hops == 40) return ELOOP;
        if (!MayFollow(*st)) return EACCES;
        std::string next(size_t(st->st_size) + 256, '\0');
        const ssize_t length = readlink(target->c_str(), next.data(), next.size());
        if (length < 0 || size_t(length) >= next.size()) return length < 0 ? errno : ENAMETOOLONG;
        next.resize(size_t(length));
        std::string directory, name;
        SplitPath(*target, &directory, &name);
        *target = next[0] == '/' ? next : directory + "/" + next;
    }
    if (!S_ISREG(st->st_mode)) return S_ISDIR(st->st_mode) ? EISDIR : EACCES;
    // A file the user may not write is not replaced behind their back,
    // although the directory would allow the rename.
    if (access(target->c_str(), W_OK) != 0) return errno;
    return 0;
}

// Writes every byte, each write a step of the fault seam; 0 or the error.
int WriteAll(int fd, const void* bytes, size_t size) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    size_t done = 0;
    bool first_write = true;
    int error = 0;
    while (!error && done < size) {
        error = BeforeCall(ReplaceStep::Write, first_write);
        first_write = false;
        if (error) break;
        const ssize_t n = write(fd, in + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n == 0) error = EIO;
        if (n > 0) done += size_t(n);
    }
    return error;
}

// Starts one replacement's seams: the kill seam applies when it names no
// file or this one.
void BeginReplacement(const std::string& name) {
    ReadKillSeam();
    replace.killing = replace.kill_target.empty() || replace.kill_target == name;
}

// Writes every byte, flushes the file and closes it. The descriptor is
// closed whatever happened before, a fault injected at the close included,
// so nothing leaks; a failing close (a network file system reporting a lost
// write) fails the replacement. 0 or the error.
int WriteFlushClose(int fd, const void* bytes, size_t size) {
    int error = WriteAll(fd, bytes, size);
    if (!error) {
        error = BeforeCall(ReplaceStep::Flush);
        if (!error && FsyncFailed(fd)) error = errno;
    }
    const int close_fault = BeforeCall(ReplaceStep::Close);
    const int closed = close(fd);
    if (!error) error = close_fault ? close_fault : (closed != 0 ? errno : 0);
    return error;
}

// The new contents have the name now; flushing the directory makes the
// rename survive a power cut. Its failure is reported: the new file is in
// place, but the disk may not hold it yet.
int FlushDirectory(const std::string& directory) {
    int error = BeforeCall(ReplaceStep::DirectoryFlush);
    if (error) return error;
    const int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errno;
    if (FsyncFailed(dir)) error = errno;
    close(dir);
    return error;
}

int Replace(const std::string& host_path, const void* bytes, size_t size,
            const std::string& temp_name) {
    if (host_path.empty()) return ENOENT;
    std::string target;
    struct stat st {};
    bool exists = false;
    if (const int refused = ResolveTarget(host_path, &target, &st, &exists); refused != 0) {
        return refused;
    }
    std::string directory, name;
    SplitPath(target, &directory, &name);
    if (name.empty()) return EISDIR;
    BeginReplacement(name);
    // What a killed replacement of this target left goes first; a live
    // one's temporary file is locked and stays.
    hostfiles::RemoveStaleTemporaries(directory, name, temp_name, false);
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;

    std::string temp_path;
    int lock_fd = -1;
    int error = BeforeCall(ReplaceStep::Create);
    const int fd = error ? -1 : CreateTemp(directory, name, temp_name, mode, &temp_path, &lock_fd);
    if (fd < 0) return error ? error : errno;
    // The new file keeps the old one's owner (where the user may give it,
    // as root editing another user's file) and its mode; neither failing
    // stops the save.
    if (exists && (st.st_uid != geteuid() || st.st_gid != getegid())) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0) errno = 0;
    }
    if (exists) fchmod(fd, mode);

    error = WriteFlushClose(fd, bytes, size);
    if (!error) {
        error = BeforeCall(ReplaceStep::Rename);
        if (!error && rename(temp_path.c_str(), target.c_str()) != 0) error = errno;
    }
    if (error) unlink(temp_path.c_str());
    close(lock_fd);
    return error ? error : FlushDirectory(directory);
}

}  // namespace

int HostWriteNewFile(const std::string& host_path, const void* bytes, size_t size) {
    std::string directory, name;
    SplitPath(host_path, &directory, &name);
    BeginReplacement(name);
    replace.step = ReplaceStep::Create;
    int error = BeforeCall(ReplaceStep::Create);
    const int fd =
        error ? -1
              : open(host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (!error) error = errno;
        replace.failed = replace.step;
        return error;
    }
    // Locked while it is written, as every temporary is (it lives in a
    // locked directory as well).
    flock(fd, LOCK_EX | LOCK_NB);
    error = WriteFlushClose(fd, bytes, size);
    if (error) {
        unlink(host_path.c_str());
        replace.failed = replace.step;
    }
    return error;
}

int HostFlushDirectory(const std::string& directory) { return FlushDirectory(directory); }

int HostRename(const std::string& from, const std::string& to, HostRenameFlag flag) {
#if defined(RENAME_NOREPLACE) && defined(RENAME_EXCHANGE)
    const unsigned flags = flag == HostRenameFlag::Exchange ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
#else
    // A C library without renameat2 (emscripten's, for the page): a rename
    // that must not replace falls back to check-then-rename, and replacing a
    // directory fails.
    (void)from, (void)to, (void)flag;
    errno = ENOSYS;
    return -1;
#endif
}

int HostReplaceDirectory(const std::string& new_directory, const std::string& target) {
    std::string parent, name;
    SplitPath(target, &parent, &name);
    BeginReplacement(name);
    struct stat st {};
    const bool exists = lstat(target.c_str(), &st) == 0;
    int error = FlushDirectory(new_directory);
    if (!error) {
        error = BeforeCall(ReplaceStep::Rename);
        const int result = error    ? -1
                           : exists ? HostRename(new_directory, target, HostRenameFlag::Exchange)
                                    : rename(new_directory.c_str(), target.c_str());
        if (!error && result != 0) error = errno;
    }
    if (!error) error = FlushDirectory(parent);
    if (error) replace.failed = replace.step;
    // After an exchange the new directory's name holds the old tree; after
    // a failure, the new one. Either way it goes, through descriptors.
    if (error || exists) {
        std::string directory_parent, directory_name;
        SplitPath(new_directory, &directory_parent, &directory_name);
        const int parent_fd = open(directory_parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent_fd >= 0) {
            hostfiles::RemoveTree(parent_fd, directory_name.c_str(), 8);
            close(parent_fd);
        }
    }
    hostfiles::UnlockDirectory(new_directory);
    return error;
}

HostRead HostReadFile(const std::string& host_path, int64_t max_bytes,
                      std::vector<uint8_t>* bytes) {
    HostRead result;
    bytes->clear();
    const int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {HostReadFailure::System, errno, false};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result = {HostReadFailure::System, errno, false};
    } else if (S_ISDIR(st.st_mode)) {
        result.failure = HostReadFailure::Directory;
    } else {
        result.regular = S_ISREG(st.st_mode);
        if (st.st_size > max_bytes) result.failure = HostReadFailure::TooLarge;
    }
    if (result.failure == HostReadFailure::None) {
        bytes->resize(size_t(st.st_size));
        size_t done = 0;
        while (result.failure == HostReadFailure::None && done < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result.failure = HostReadFailure::System;
                result.error = errno;
            } else if (n == 0) {
                result.failure = HostReadFailure::Shrank;
            } else {
                done += size_t(n);
            }
        }
    }
    ::close(fd);
    return result;
}

int HostReplaceFile(const std::string& host_path, const void* bytes, size_t size) {
    return HostReplaceFile(host_path, bytes, size, std::string());
}

int HostReplaceFile(const std::string& host_path, const void* bytes, size_t size,
                    const std::string& temp_name) {
    // Checks of the target before the first host call count as the create.
    replace.step = ReplaceStep::Create;
    const int error = Replace(host_path, bytes, size, temp_name);
    if (error != 0) replace.failed = replace.step;
    return error;
}

}  // namespace platform
