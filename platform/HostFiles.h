// Host file services that sit beside the DOS ones: the crash-safe
// replacement of a file, shared by the DOS call (DosReplaceFile) and the
// host's own tools, which name files by host paths.
//
// A replacement writes the new contents to a temporary file in the target's
// directory (locked while it lives; what killed replacements of the same
// target left goes first), flushes it to the disk, renames it over the target in one step
// (the host's rename replaces atomically) and flushes the directory, so at
// every instant the target holds either its complete old or its complete
// new contents, even across a kill or a power cut. A failure at any step
// leaves the target untouched and removes the temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HostTemporaries.h"

namespace platform {

// Every program calls this first: a write past the process's file-size
// limit (RLIMIT_FSIZE) then fails with EFBIG and takes its ordinary error
// path (a message, the old file kept, nothing left) instead of SIGXFSZ
// ending the process on the spot.
void IgnoreFileSizeSignal();

// Text as a message line shows it: control characters (a newline, an
// escape), DEL, C1 controls and bytes of broken UTF-8 escaped as \n, \t,
// \r or \xHH, so that a host name can neither split the line nor reach
// the terminal as a command.
std::string PrintableText(std::string_view text);

// The whole of a host file, read only when it holds at most max_bytes (so
// that memory stays bounded by the limit, whatever the file says), never
// beyond the size it had when opened. A directory is refused; a file that
// is not regular is read as far as its size says (usually nothing), and
// regular tells which it was.
enum class HostReadFailure : uint8_t { None, System, Directory, TooLarge, Shrank };
struct HostRead {
    HostReadFailure failure = HostReadFailure::None;
    int error = 0;         // the errno value, for System
    bool regular = false;  // the path named a regular file
};
HostRead HostReadFile(const std::string& host_path, int64_t max_bytes, std::vector<uint8_t>* bytes);

// 0, or the errno value of the failed step.
int HostReplaceFile(const std::string& host_path, const void* bytes, size_t size);
// The same with a fixed temporary file: temp_name is a bare host name in the
// target's directory. Empty, the target's own name, or a name already taken
// (another run's temporary file, a leftover) picks a fresh unique name
// ".<target>.XXXXXX" as the call above does; a directory or a link of that
// name fails the create step, as a DOS create of the name would.
int HostReplaceFile(const std::string& host_path, const void* bytes, size_t size,
                    const std::string& temp_name);

// A new file, for a directory that is being filled before it is put in
// place whole (HostReplaceDirectory): created exclusively and never through
// a link (an existing name fails with EEXIST), with a new file's mode under
// the umask, locked while written, flushed and closed. On failure the
// partial file is removed. 0, or the errno value of the failed step.
int HostWriteNewFile(const std::string& host_path, const void* bytes, size_t size);

// The host's rename with a flag plain rename lacks (renameat2): NoReplace
// fails with EEXIST where the target exists, Exchange swaps two existing
// entries. 0, or -1 with errno; EINVAL from a file system without the flag
// and ENOSYS from a C library without the call (emscripten's, for the page),
// where the caller takes its fallback.
enum class HostRenameFlag : uint8_t { NoReplace, Exchange };
int HostRename(const std::string& from, const std::string& to, HostRenameFlag flag);

// Flushes a directory's entries to the disk; 0 or the errno value (a file
// system that cannot flush a directory is no failure).
int HostFlushDirectory(const std::string& directory);

// Puts a complete directory in place of target in one step: new_directory,
// a directory beside target filled and flushed by the caller, is flushed,
// then exchanged with an existing target (renamed into place where there is
// none), and the parent directory is flushed; the old tree, which now has
// new_directory's name, is then removed. On a failure target is untouched
// and new_directory removed. Whether an existing target may be replaced is
// the caller's to decide. 0, or the errno value of the failed step.
int HostReplaceDirectory(const std::string& new_directory, const std::string& target);

// The host calls of one replacement, in the order they are made. Write is
// made once per write call (one for a small file).
enum class ReplaceStep : uint8_t { Create, Write, Flush, Close, Rename, DirectoryFlush };
inline constexpr int kReplaceStepCount = 6;
// "create", "write", "flush", "close", "rename", "directory-flush".
const char* ReplaceStepName(ReplaceStep step);

// The step at which the last replacement that failed stopped (a caller
// that tells "cannot be created" from "cannot be written" asks this).
ReplaceStep LastReplaceFailure();

// The fault-injection seam. The hook is called before each host call of a
// replacement; a nonzero result is taken as the errno of that call, which is
// then not made. A test fails the n-th call by counting. nullptr removes it.
using ReplaceFaultHook = int (*)(ReplaceStep step);
void SetReplaceFaultHook(ReplaceFaultHook hook);

// The kill seam of whole-program tests: when the environment variable
// ZUVROL_TEST_KILL_BEFORE names a step (ReplaceStepName), the process sends
// itself SIGKILL just before that step's first host call, the way a power
// cut or an OOM kill would stop it there. "STEP@NAME" stops only the
// replacement of a file whose host name is NAME.
inline constexpr const char* kKillBeforeVariable = "ZUVROL_TEST_KILL_BEFORE";

}  // namespace platform
