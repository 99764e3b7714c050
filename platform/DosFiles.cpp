// DOS file handles and the name-based file and directory functions over the
// host file system (see DosFiles.h for the list of functions).
//
// Gotchas:
// - Only regular files open as files. A directory, a FIFO, a device or a
//   socket is refused with "access denied", so no open can block or read a
//   device; opening uses O_NONBLOCK until the file is known to be regular.
// - A full disk is not an error for DOS write: the call succeeds and reports
//   fewer bytes written, and the caller compares the count.
// - Delete and rename follow DOS where it differs from POSIX: a directory
//   or read-only file is not deleted, and a rename never replaces a target.

#include "platform/DosFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/Host.h"
#include "platform/HostFiles.h"

namespace platform {

namespace {

using dosfs::ResolvedPath;

// DOS keeps handles 0-4 for its devices; a process has 20 in all.
constexpr int kFirstFileHandle = 5;
// With the first five numbers held back, handles 5 to 19 are left, so at most 15 files are open at
// once.
constexpr int kHandleCount = 20;

// A slot is free exactly when fd is negative. The mode is kept beside the descriptor because
// DosRead, DosWrite and DosClose decide by it before or after touching the host file.
struct OpenFile {
    int fd = -1;
    DosOpenMode mode = DosOpenMode::Read;
};

struct FileState {
    OpenFile handles[kHandleCount];
};
// The one handle table of the process. A DOS handle is an index into it, so a closed handle's
// number can come back for another file.
FileState files;

// The missing argument says what an absent entry means to the caller: file not found for an open
// or a delete, path not found for a create, where only the directory can be absent. Errors without
// a case of their own, ENOTEMPTY from rmdir for example, become access denied.
uint16_t ErrorFromErrno(int error, uint16_t missing) {
    switch (error) {
        case ENOENT:
        case ELOOP:
            return missing;
        case ENOTDIR:
            return kDosPathNotFound;
        case EMFILE:
        case ENFILE:
            return kDosTooManyFiles;
        default:
            return kDosAccessDenied;
    }
}

// Returns the table slot itself, so DosClose can free it through the pointer. Device handles 0 to
// 4, numbers from 20 up and free slots all give null, which the callers report as an invalid
// handle.
OpenFile* FindHandle(uint16_t handle) {
    if (handle < kFirstFileHandle || handle >= kHandleCount) return nullptr;
    OpenFile& f = files.handles[handle];
    return f.fd >= 0 ? &f : nullptr;
}

// Takes an open host descriptor into the handle table; closes it when the
// table is full or the file is not a regular file.
uint16_t AdoptDescriptor(int fd, DosOpenMode mode, uint16_t* handle) {
    struct stat st {};
    // The check is made on the open descriptor, not the path, because the directory entry may have
    // changed since the caller looked at it. From here on fd belongs to this function: each
    // failure closes it, so callers must not.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return kDosAccessDenied;
    }
    // O_NONBLOCK was only needed while the file's type was unknown; the read and write loops
    // expect ordinary blocking calls.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The lowest free number is given out: with 5 and 7 in use, the next file gets 6.
    for (int h = kFirstFileHandle; h < kHandleCount; ++h) {
        if (files.handles[h].fd >= 0) continue;
        files.handles[h] = {fd, mode};
        *handle = uint16_t(h);
        return kDosOk;
    }
    close(fd);
    return kDosTooManyFiles;
}

// The host name is passed as empty because it only affects the hidden bit, and only the read-only
// bit is looked at here.
bool Writable(const struct stat& st) {
    return (dosfs::AttributesOf("", st.st_mode, st.st_uid, st.st_gid) & kAttrReadOnly) == 0;
}

// True when the directory is the current directory of its drive or holds it.
bool HoldsCurrentDirectory(const ResolvedPath& target) {
    // The target's full component list must be a prefix of the drive's current directory. Removing
    // \A\B while the current directory is \A\B\C compares {A, B} with the first two of {A, B, C}
    // and gives true; with \A current the list is too short and it gives false.
    std::vector<std::string> components = target.dos_directory;
    components.push_back(target.last);
    const auto& current = dosfs::DriveDirectory(target.drive);
    return current.size() >= components.size() &&
           std::equal(components.begin(), components.end(), current.begin());
}

// A pinned name's directory (the configuration directory) is made when the
// first file goes into it.
void MakePinnedDirectory(const ResolvedPath& path) {
    if (!path.pinned) return;
    // The error is dropped on purpose: if the directory could not be made, the open or rename that
    // follows fails and reports it.
    std::error_code error;
    std::filesystem::create_directories(path.host_directory, error);
}

}  // namespace

namespace dosfs {

// Slots go back to their defaults, so a handle number the program still holds is refused until it
// is given out again.
void CloseAllHandles() {
    for (OpenFile& f : files.handles) {
        if (f.fd >= 0) close(f.fd);
        f = OpenFile();
    }
}

void PackDosTime(int64_t unix_seconds, uint16_t* date, uint16_t* time) {
    // A listing converts many times of the same minute: the local time of
    // the last minute converted is kept (zones change their offset only on
    // a minute's boundary), and a second inside it is arithmetic.
    struct MinuteCache {
        // The initial range is empty (from 1 up to 0), so no time matches it and the first call
        // always converts.
        int64_t start = 1, end = 0;   // [start, end) in Unix seconds
        // The time is stored with its seconds field zero, so the seconds of a later call can
        // simply be ORed in.
        uint16_t date = 0, time = 0;  // of start
    };
    thread_local MinuteCache minute;
    // DOS counts seconds in steps of two. After 13:45:30 was converted, 13:45:50 lies 50 seconds
    // past the start of the cached minute and gets 25 in the low five bits, without another
    // localtime_r.
    if (unix_seconds >= minute.start && unix_seconds < minute.end) {
        *date = minute.date;
        *time = uint16_t(minute.time | ((unix_seconds - minute.start) / 2));
        return;
    }
    // DOS dates hold year - 1980 in 7 bits, month in 4 and day in 5; times hold hour, minute and
    // seconds / 2 in 5, 6 and 5 bits. So 17 May 2024 13:45:30 packs to (44 << 9) | (5 << 5) | 17 =
    // 58B1h and (13 << 11) | (45 << 5) | 15 = 6DAFh.
    const time_t t = time_t(unix_seconds);
    struct tm local {};
    // tm_year counts from 1900, so 80 is 1980, the first year the 7-bit field can hold. Anything
    // earlier, or a time that cannot be converted, becomes the earliest DOS date instead of
    // wrapping round.
    if (!localtime_r(&t, &local) || local.tm_year < 80) {
        *date = (1 << 5) | 1;  // 1 January 1980
        *time = 0;
        return;
    }
    // 1900 + 207 is 2107, the last year that fits (127 after 1980). Later times stay at the last
    // moment DOS can express, 23:59:58 on 31 December.
    if (local.tm_year > 207) {
        *date = uint16_t((127 << 9) | (12 << 5) | 31);
        *time = uint16_t((23 << 11) | (59 << 5) | 29);
        return;
    }
    *date = uint16_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    *time =
        uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (std::min(local.tm_sec, 59) / 2));
    if (local.tm_sec <= 59) {
        // Up to the end of this minute only; a leap second ends it past 59.
        minute.start = unix_seconds - local.tm_sec;
        // The end is exclusive: a time of exactly start + 60 belongs to the next minute and is
        // converted afresh.
        minute.end = minute.start + 60;
        minute.date = *date;
        minute.time = uint16_t((local.tm_hour << 11) | (local.tm_min << 5));
    }
}

// Builds the DOS attribute byte from stat values. Hidden comes from a leading dot in the host
// name; read-only means that this process may not write by the permission bits, not that nobody
// may.
uint8_t AttributesOf(std::string_view host_name, unsigned mode, unsigned uid, unsigned gid) {
    // The first getgroups call only asks for the count, the second fills the list, and a failure
    // counts as no groups. The effective group is added because POSIX leaves open whether
    // getgroups includes it. The list is built once, so later changes of group are not seen.
    static const std::vector<gid_t> groups = [] {
        std::vector<gid_t> g(size_t(std::max(getgroups(0, nullptr), 0)));
        if (!g.empty()) g.resize(size_t(std::max(getgroups(int(g.size()), g.data()), 0)));
        g.push_back(getegid());
        return g;
    }();
    static const uid_t me = geteuid();
    uint8_t attributes = S_ISDIR(mode) ? kAttrDirectory : kAttrArchive;
    if (!host_name.empty() && host_name[0] == '.') attributes |= kAttrHidden;
    bool writable = true;
    // Permission bits do not stop root from writing, so for root nothing is read-only.
    if (me != 0) {
        // As in POSIX, only the first matching class counts: owner, then group, then others. A
        // file of mode 0466 owned by this user is read-only here although group and others may
        // write it.
        if (uid == me) {
            writable = mode & S_IWUSR;
        } else if (std::find(groups.begin(), groups.end(), gid_t(gid)) != groups.end()) {
            writable = mode & S_IWGRP;
        } else {
            writable = mode & S_IWOTH;
        }
    }
    if (!writable) attributes |= kAttrReadOnly;
    return attributes;
}

}  // namespace dosfs

uint16_t DosCreate(const char* name, uint8_t attributes, uint16_t* handle) {
    ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(name, false, &path)) return error;
    if (path.last.empty()) return kDosPathNotFound;
    MakePinnedDirectory(path);
    const std::string host = path.HostPath();
    struct stat st {};
    // This must come before the open, because O_TRUNC would already have emptied the file. A name
    // that does not exist yet fails the stat and goes on to be created.
    if (stat(host.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || !Writable(st)))
        return kDosAccessDenied;
    const int fd = open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    // A new name may have appeared in the directory, so its cached listing is dropped; otherwise
    // later lookups would not find the file.
    dosfs::ForgetListing(path.host_directory);
    if (fd < 0) return ErrorFromErrno(errno, kDosPathNotFound);
    // Of the DOS attributes only read-only is carried over to the host. The descriptor is already
    // open for writing, so the program can still fill the file. It has to happen before
    // AdoptDescriptor, which may close fd.
    if (attributes & kAttrReadOnly) fchmod(fd, 0444);
    return AdoptDescriptor(fd, DosOpenMode::ReadWrite, handle);
}

uint16_t DosCreateNew(const char* name, uint8_t attributes, uint16_t* handle) {
    ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(name, false, &path)) return error;
    if (path.last.empty()) return kDosPathNotFound;
    // Catches an entry that matches only as a DOS name: an existing "Readme.txt" blocks creating
    // README.TXT, which O_EXCL would let through on a case-sensitive file system.
    if (!path.host_name.empty()) return kDosFileExists;
    MakePinnedDirectory(path);
    const std::string host = path.HostPath();
    const int fd =
        open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    dosfs::ForgetListing(path.host_directory);
    // O_EXCL makes the existence test and the creation one step, so a file that appeared after the
    // name was resolved is reported as existing and not overwritten.
    if (fd < 0) return errno == EEXIST ? kDosFileExists : ErrorFromErrno(errno, kDosPathNotFound);
    if (attributes & kAttrReadOnly) fchmod(fd, 0444);
    return AdoptDescriptor(fd, DosOpenMode::ReadWrite, handle);
}

namespace {
void (*before_open)(const char* host_path) = nullptr;
}  // namespace

// The hook gets the host path just before DosOpen or DosOpenScratch examines and opens the file;
// null turns it off.
void DosSetBeforeOpen(void (*hook)(const char* host_path)) { before_open = hook; }

// Opens an existing file for reading and writing without emptying it, but only when it is a
// regular file of this user and not reached through a symbolic link as its last component.
uint16_t DosOpenScratch(const char* name, uint16_t* handle) {
    ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(name, false, &path)) return error;
    if (path.last.empty()) return kDosAccessDenied;
    if (path.host_name.empty()) return kDosFileNotFound;
    if (before_open != nullptr) before_open(path.HostPath().c_str());
    const int fd = open(path.HostPath().c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // With O_NOFOLLOW, ELOOP means the name itself is a link. ErrorFromErrno would call that a
    // missing file, so it is turned into access denied first.
    if (fd < 0) return errno == ELOOP ? kDosAccessDenied : ErrorFromErrno(errno, kDosFileNotFound);
    struct stat st {};
    // Type and owner are read from the descriptor, so they describe the file actually opened even
    // if the name was replaced in the meantime.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return kDosAccessDenied;
    }
    return AdoptDescriptor(fd, DosOpenMode::ReadWrite, handle);
}

uint16_t DosOpen(const char* name, DosOpenMode mode, uint16_t* handle) {
    if (uint8_t(mode) > 2) return kDosInvalidAccess;
    ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(name, false, &path)) return error;
    if (path.last.empty()) return kDosAccessDenied;  // a directory
    std::string host;
    if (!path.host_name.empty()) {
        host = path.HostPath();
    } else if (mode == DosOpenMode::Read) {
        // Only reads fall back to the installed data files, so writing never goes to a shared
        // copy. For names that are not data files the search gives an empty string, which ends as
        // file not found.
        host = dosfs::FindDataFile(path.last);
    }
    if (host.empty()) return kDosFileNotFound;
    if (before_open != nullptr) before_open(host.c_str());
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return ErrorFromErrno(errno, kDosFileNotFound);
    // Refusing by stat first keeps devices and FIFOs from being opened at all, since opening one
    // can have effects of its own. AdoptDescriptor repeats the test on the descriptor.
    if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
    const int flags = mode == DosOpenMode::Read    ? O_RDONLY
                      : mode == DosOpenMode::Write ? O_WRONLY
                                                   : O_RDWR;
    const int fd = open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ErrorFromErrno(errno, kDosFileNotFound);
    return AdoptDescriptor(fd, mode, handle);
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    OpenFile* f = FindHandle(handle);
    if (!f) return kDosInvalidHandle;
    if (f->mode == DosOpenMode::Write) return kDosAccessDenied;
    auto* out = static_cast<uint8_t*>(buffer);
    // A host read may return less than asked, so the loop goes on until the count is reached or
    // the file ends. With 10 bytes left and a count of 512, the first read gives 10, the second 0,
    // and the call succeeds with *done = 10.
    while (*done < count) {
        const ssize_t n = read(f->fd, out + *done, count - *done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return kDosAccessDenied;
        if (n == 0) break;
        *done = uint16_t(*done + n);
    }
    return kDosOk;
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    *done = 0;
    OpenFile* f = FindHandle(handle);
    if (!f) return kDosInvalidHandle;
    if (f->mode == DosOpenMode::Read) return kDosAccessDenied;
    // A DOS write of zero bytes sets the file's size to the current position: at position 100 a
    // longer file is cut to 100 bytes and a shorter one is extended to 100.
    if (count == 0) {
        const off_t position = lseek(f->fd, 0, SEEK_CUR);
        if (position < 0 || ftruncate(f->fd, position) != 0) return kDosAccessDenied;
        return kDosOk;
    }
    const auto* in = static_cast<const uint8_t*>(buffer);
    while (*done < count) {
        const ssize_t n = write(f->fd, in + *done, count - *done);
        if (n < 0 && errno == EINTR) continue;
        // Bytes written before the disk filled up are kept and counted in *done. Size limits and
        // quotas are treated like a full disk.
        if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;
        if (n < 0) return kDosAccessDenied;
        *done = uint16_t(*done + n);
    }
    return kDosOk;
}

uint16_t DosSeek(uint16_t handle, DosSeekOrigin origin, int32_t offset, uint32_t* position) {
    OpenFile* f = FindHandle(handle);
    if (!f) return kDosInvalidHandle;
    const int whence = origin == DosSeekOrigin::Start     ? SEEK_SET
                       : origin == DosSeekOrigin::Current ? SEEK_CUR
                                                          : SEEK_END;
    if (uint8_t(origin) > 2) return kDosInvalidFunction;
    // From the start, DOS takes the offset as unsigned.
    const off_t wanted = origin == DosSeekOrigin::Start ? off_t(uint32_t(offset)) : off_t(offset);
    // An offset of -1 from the start was widened as 4294967295, while from the current position or
    // the end it stays -1. A move to before the start of the file makes lseek fail, and the
    // position stays as it was.
    const off_t at = lseek(f->fd, wanted, whence);
    if (at < 0) return kDosInvalidFunction;
    *position = uint32_t(std::min<off_t>(at, 0xFFFFFFFF));
    return kDosOk;
}

uint16_t DosClose(uint16_t handle) {
    OpenFile* f = FindHandle(handle);
    if (!f) return kDosInvalidHandle;
    // The handle is free whatever happens; a failed close (a network file
    // system reporting a lost write) is still reported.
    const int result = close(f->fd);
    // Saved at once, because the calls below may overwrite errno before the result is translated.
    const int error = errno;
    const bool written = f->mode != DosOpenMode::Read;
    *f = OpenFile();
    if (written) HostFilesChanged();
    return result == 0 ? kDosOk : ErrorFromErrno(error, kDosAccessDenied);
}

uint16_t DosCommit(uint16_t handle) {
    OpenFile* f = FindHandle(handle);
    if (!f) return kDosInvalidHandle;
    // EINVAL and EROFS mean that this file or file system has nothing to flush this way, so they
    // count as success.
    if (fsync(f->fd) != 0 && errno != EINVAL && errno != EROFS) {
        return ErrorFromErrno(errno, kDosAccessDenied);
    }
    return kDosOk;
}

uint16_t DosDelete(const char* name) {
    ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(name, false, &path)) return error;
    if (path.last.empty()) return kDosAccessDenied;
    if (path.host_name.empty()) return kDosFileNotFound;
    const std::string host = path.HostPath();
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) return ErrorFromErrno(errno, kDosFileNotFound);
    // POSIX unlink looks at the directory's permissions, not the file's, so the DOS read-only rule
    // has to be enforced here.
    if (!S_ISREG(st.st_mode) || !Writable(st)) return kDosAccessDenied;
    const int result = unlink(host.c_str());
    dosfs::ForgetListing(path.host_directory);
    if (result == 0) HostFilesChanged();
    return result == 0 ? kDosOk : ErrorFromErrno(errno, kDosFileNotFound);
}

uint16_t DosRename(const char* old_name, const char* new_name) {
    ResolvedPath from, to;
    if (uint16_t error = dosfs::ResolveDosPath(old_name, false, &from)) return error;
    if (from.last.empty()) return kDosAccessDenied;
    if (from.host_name.empty()) return kDosFileNotFound;
    if (uint16_t error = dosfs::ResolveDosPath(new_name, false, &to)) return error;
    if (to.last.empty()) return kDosAccessDenied;
    // Drive letters are compared, not host file systems: two letters over the same host disk still
    // count as different devices, as a DOS program expects.
    if (from.drive != to.drive) return kDosNotSameDevice;
    // Renaming a file to its own DOS name (a change of case) is allowed;
    // any other existing target makes the rename fail.
    const bool same = from.host_directory == to.host_directory && from.host_name == to.host_name;
    if (!to.host_name.empty() && !same) return kDosAccessDenied;
    MakePinnedDirectory(to);
    const std::string source = from.HostPath();
    ResolvedPath spelled_target = to;
    // With host_name empty, HostPath falls back to the spelling the program gave. Without this,
    // renaming "a.txt" to "A.TXT" would resolve to the existing entry and change nothing.
    spelled_target.host_name.clear();
    const std::string target = spelled_target.HostPath();
    // The no-replace flag is left out for a change of case, because on a host file system that
    // ignores case the target already exists as the source itself.
    int result = same ? rename(source.c_str(), target.c_str())
                      : HostRename(source, target, HostRenameFlag::NoReplace);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace flag: check, then rename.
        struct stat st {};
        if (lstat(target.c_str(), &st) == 0) return kDosAccessDenied;
        result = rename(source.c_str(), target.c_str());
    }
    const int error = errno;
    dosfs::ForgetListing(from.host_directory);
    dosfs::ForgetListing(to.host_directory);
    if (result == 0) {
        HostFilesChanged();
        return kDosOk;
    }
    if (error == EEXIST || error == ENOTEMPTY) return kDosAccessDenied;
    // One drive letter can span several host file systems, so a rename can cross devices even
    // though the drive letters are equal.
    if (error == EXDEV) return kDosNotSameDevice;
    return ErrorFromErrno(error, kDosFileNotFound);
}

uint16_t DosReplaceFile(const char* name, const void* bytes, uint32_t size, const char* temp_name) {
    ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(name, false, &path)) return error;
    if (path.last.empty()) return kDosPathNotFound;
    MakePinnedDirectory(path);
    const std::string host = path.HostPath();
    struct stat st {};
    // lstat looks at the entry itself; a symbolic link is not judged here but passed on to
    // HostReplaceFile.
    if (lstat(host.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) &&
        (!S_ISREG(st.st_mode) || !Writable(st))) {
        return kDosAccessDenied;
    }
    // The temporary file is spelled as the program spelled it; an existing
    // entry of that DOS name (in another case, or behind an alias) is the
    // one reused.
    std::string temp_host;
    if (temp_name != nullptr) {
        std::string canonical;
        // The temporary name is taken as a single component in the target's own host directory. It
        // does not go through ResolveDosPath, so it is not redirected as a pinned name would be.
        if (!dosfs::CanonicalDosName(temp_name, false, &canonical)) return kDosPathNotFound;
        temp_host = dosfs::FindHostName(path.host_directory, canonical);
        if (temp_host.empty()) temp_host = dosfs::Cp852ToUtf8(dosfs::SpelledDosName(temp_name));
    }
    const int error = HostReplaceFile(host, bytes, size, temp_host);
    dosfs::ForgetListing(path.host_directory);
    // A failed directory flush comes after the rename: the file changed.
    if (error == 0 || LastReplaceFailure() == ReplaceStep::DirectoryFlush) HostFilesChanged();
    if (error == 0) return kDosOk;
    // Unlike DosWrite, this call has no byte count to return, so a full disk must be reported as
    // an error.
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return kDosDiskFull;
    return ErrorFromErrno(error, kDosPathNotFound);
}

// Reads the same failure record that DosReplaceFile consults, so ask right after a DosReplaceFile
// that failed.
bool DosReplaceCouldNotCreate() { return LastReplaceFailure() == ReplaceStep::Create; }

uint16_t DosRemoveStaleFile(const char* name) {
    ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(name, false, &path)) return error;
    if (path.last.empty()) return kDosAccessDenied;
    // An absent file is success, since there is nothing to remove.
    if (path.host_name.empty()) return kDosOk;
    HostRemoveStaleFile(path.HostPath());
    dosfs::ForgetListing(path.host_directory);
    HostFilesChanged();
    return kDosOk;
}

uint16_t DosRemoveStaleTemporaries(const char* target) {
    ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(target, false, &path)) return error;
    if (path.last.empty()) return kDosAccessDenied;
    // The target itself need not exist: HostPath then gives the path it would be created under,
    // which is enough to look for its temporaries.
    HostRemoveStaleTemporaries(path.HostPath(), "");
    dosfs::ForgetListing(path.host_directory);
    HostFilesChanged();
    return kDosOk;
}

uint16_t DosGetAttributes(const char* name, uint8_t* attributes) {
    ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(name, false, &path)) return error;
    // An empty last component means a directory such as the drive's root, which ResolveDosPath has
    // already found, so only a named entry can be missing.
    if (!path.last.empty() && path.host_name.empty()) return kDosFileNotFound;
    struct stat st {};
    const std::string host = path.HostPath();
    if (stat(host.c_str(), &st) != 0) return ErrorFromErrno(errno, kDosFileNotFound);
    *attributes = dosfs::AttributesOf(path.host_name, st.st_mode, st.st_uid, st.st_gid);
    return kDosOk;
}

uint16_t DosMakeDirectory(const char* name) {
    ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(name, false, &path)) return error;
    // Pinned names stand for files in a redirected directory, so no directory may be made under
    // them.
    if (path.last.empty() || path.pinned || !path.host_name.empty()) return kDosAccessDenied;
    std::vector<std::string> components = path.dos_directory;
    components.push_back(path.last);
    size_t length = 0;
    // Each name counts with the backslash before it. Seven names of 8 characters take 7 * 9 = 63
    // and fit in the 64 a DOS directory may hold; one more name does not.
    for (const auto& c : components) length += c.size() + 1;
    if (length > kDosMaxDirectory) return kDosPathNotFound;
    const int result = mkdir(path.HostPath().c_str(), 0777);
    dosfs::ForgetListing(path.host_directory);
    if (result == 0) HostFilesChanged();
    return result == 0 ? kDosOk : ErrorFromErrno(errno, kDosPathNotFound);
}

uint16_t DosRemoveDirectory(const char* name) {
    ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(name, false, &path)) return error;
    if (path.last.empty() || path.pinned) return kDosAccessDenied;
    if (path.host_name.empty()) return kDosPathNotFound;
    struct stat st {};
    const std::string host = path.HostPath();
    // lstat does not follow links, so a symbolic link to a directory is refused here, although
    // DosChangeDirectory may enter it.
    if (lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;
    // POSIX lets a process remove a directory that is in use as a current one, so this check has
    // to come before rmdir.
    if (HoldsCurrentDirectory(path)) return kDosCurrentDirectory;
    const int result = rmdir(host.c_str());
    dosfs::ForgetListing(path.host_directory);
    if (result == 0) HostFilesChanged();
    return result == 0 ? kDosOk : ErrorFromErrno(errno, kDosPathNotFound);
}

uint16_t DosChangeDirectory(const char* name) {
    ResolvedPath path;
    if (uint16_t error = dosfs::ResolveDosPath(name, false, &path)) return error;
    // A pinned name lies outside the drive's tree, so it cannot be expressed as a current
    // directory of that drive.
    if (path.pinned) return kDosPathNotFound;
    std::vector<std::string> components = path.dos_directory;
    if (!path.last.empty()) {
        if (path.host_name.empty()) return kDosPathNotFound;
        struct stat st {};
        if (stat(path.HostPath().c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return kDosPathNotFound;
        components.push_back(path.last);
    }
    size_t length = 0;
    for (const auto& c : components) length += c.size() + 1;
    if (length > kDosMaxDirectory) return kDosPathNotFound;
    // Reached only after every check, so a failed call leaves the old directory in place. Only the
    // named drive's directory changes: neither the current drive nor the host process's own
    // directory moves.
    dosfs::SetDriveDirectory(path.drive, std::move(components));
    return kDosOk;
}

// Counts file handles only; slots 0 to 4 are never filled, so the device handles do not appear in
// the result.
int DosOpenHandleCount() {
    return int(std::count_if(std::begin(files.handles), std::end(files.handles),
                             [](const OpenFile& f) { return f.fd >= 0; }));
}

}  // namespace platform
