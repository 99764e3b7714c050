// The crash-safe replacement of a file: every host call of it failed in
// turn, a child process killed before each call, and the DOS form with its
// fixed temporary name. After each, the target holds its complete old or
// complete new contents and no temporary file is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/DosFiles.h"
#include "platform/HostFiles.h"
#include "platform/Machine.h"
#include "tests/support/Support.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

struct Dir {
    support::TempDir temp{"zuvrol-hostfiles"};
    const std::string root = temp.path;
    std::string Path(const std::string& name) const { return root + "/" + name; }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(root)) names.insert(e.path().filename());
        return names;
    }
};

// The fault seam as the tests use it: the n-th host call (from 1) fails.
struct Faults {
    static inline int calls = 0, fail_at = 0, error = EIO;
    static inline ReplaceStep failed_step{};
    static int Hook(ReplaceStep step) {
        if (++calls != fail_at) return 0;
        failed_step = step;
        return error;
    }
    explicit Faults(int n, int e = EIO) {
        calls = 0;
        fail_at = n;
        error = e;
        SetReplaceFaultHook(Hook);
    }
    ~Faults() { SetReplaceFaultHook(nullptr); }
};

const std::string kOld = "old contents\r\n";
const std::string kNew(3000, 'n');

TEST(HostReplaceFile, EveryFailingCallLeavesTheOldFileAndNoTemporaryFile) {
    // The calls of a replacement that writes in one go, in their order.
    const ReplaceStep order[] = {ReplaceStep::Create, ReplaceStep::Write,
                                 ReplaceStep::Flush,  ReplaceStep::Close,
                                 ReplaceStep::Rename, ReplaceStep::DirectoryFlush};
    for (const bool fixed_temp : {false, true}) {
        for (int n = 1; n <= kReplaceStepCount + 1; ++n) {
            SCOPED_TRACE("call " + std::to_string(n) + (fixed_temp ? ", fixed temp" : ""));
            Dir dir;
            dir.Put("target", kOld);
            Faults faults(n, n == 2 ? ENOSPC : EIO);
            const int error = HostReplaceFile(dir.Path("target"), kNew.data(), kNew.size(),
                                              fixed_temp ? "temp.$$$" : "");
            EXPECT_EQ(dir.Names(), std::set<std::string>{"target"});
            if (n > kReplaceStepCount) {
                EXPECT_EQ(error, 0);
                EXPECT_EQ(dir.Get("target"), kNew);
                continue;
            }
            EXPECT_EQ(Faults::failed_step, order[n - 1]);
            EXPECT_EQ(error, n == 2 ? ENOSPC : EIO);
            // Only the directory flush comes after the rename: its failure
            // is reported with the new file already whole in place.
            EXPECT_EQ(dir.Get("target"), order[n - 1] == ReplaceStep::DirectoryFlush ? kNew : kOld);
        }
    }
}

// A directory filled with new files and put in place whole, over an old
// one or where there was none, with each host call failed in turn: the
// target is the complete old or the complete new tree, and nothing else is
// left beside it.
TEST(HostReplaceDirectory, EveryFailingCallLeavesTheOldOrTheNewTreeAndNothingElse) {
    // New file: create, write, flush, close; the directory: its flush, the
    // exchange, the parent's flush.
    constexpr int kCalls = 7;
    for (const bool over_old : {false, true}) {
        for (int n = 1; n <= kCalls + 1; ++n) {
            SCOPED_TRACE("call " + std::to_string(n) + (over_old ? ", over an old tree" : ""));
            Dir dir;
            if (over_old) {
                fs::create_directory(dir.Path("theme"));
                dir.Put("theme/index", kOld);
            }
            fs::create_directory(dir.Path(".new"));
            Faults faults(n);
            int error = HostWriteNewFile(dir.Path(".new/index"), kNew.data(), kNew.size());
            if (error == 0) {
                error = HostReplaceDirectory(dir.Path(".new"), dir.Path("theme"));
            } else {
                fs::remove_all(dir.Path(".new"));
            }
            const bool failed_before_rename = n <= kCalls - 1;
            EXPECT_EQ(error, n <= kCalls ? EIO : 0);
            const std::set<std::string> names = failed_before_rename && !over_old
                                                    ? std::set<std::string>{}
                                                    : std::set<std::string>{"theme"};
            EXPECT_EQ(dir.Names(), names);
            if (!names.empty()) {
                EXPECT_EQ(dir.Get("theme/index"), failed_before_rename ? kOld : kNew);
            }
        }
    }
    Dir dir;
    dir.Put("taken", kOld);
    EXPECT_EQ(HostWriteNewFile(dir.Path("taken"), kNew.data(), kNew.size()), EEXIST);
    EXPECT_EQ(dir.Get("taken"), kOld);
}

TEST(HostReplaceFile, AKilledProcessLeavesTheOldOrTheNewFileComplete) {
    for (int step = 0; step <= kReplaceStepCount; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        Dir dir;
        dir.Put("target", kOld);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            static int kill_at;
            kill_at = step;
            SetReplaceFaultHook([](ReplaceStep s) {
                if (int(s) == kill_at) raise(SIGKILL);
                return 0;
            });
            HostReplaceFile(dir.Path("target"), kNew.data(), kNew.size(), "temp.$$$");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const bool killed = step < kReplaceStepCount;
        EXPECT_EQ(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, killed);
        // Killed before the rename: the old file; from the rename on: the new.
        EXPECT_EQ(dir.Get("target"), step <= int(ReplaceStep::Rename) ? kOld : kNew);
        // The temporary file may be left by a kill (the next start removes
        // it), but never holds the target's name.
        if (step > int(ReplaceStep::Rename)) {
            EXPECT_EQ(dir.Names(), std::set<std::string>{"target"});
        }
    }
}

TEST(HostReplaceFile, TargetsThatAreNotPlainWritableFiles) {
    Dir dir;
    // A new file gets the ordinary mode; a replaced one keeps its own.
    ASSERT_EQ(HostReplaceFile(dir.Path("new"), "abc", 3), 0);
    EXPECT_EQ(dir.Get("new"), "abc");
    dir.Put("private", kOld);
    chmod(dir.Path("private").c_str(), 0600);
    // Root saving another user's file leaves it theirs.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(dir.Path("private").c_str(), 54321, 54321), 0);
    }
    ASSERT_EQ(HostReplaceFile(dir.Path("private"), "abc", 3), 0);
    struct stat st {};
    stat(dir.Path("private").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, 54321u);
        EXPECT_EQ(st.st_gid, 54321u);
    }
    // A link is followed: the file it names gets the contents, the link stays.
    dir.Put("real", kOld);
    fs::create_symlink("real", dir.Path("link"));
    ASSERT_EQ(HostReplaceFile(dir.Path("link"), "xyz", 3), 0);
    EXPECT_TRUE(fs::is_symlink(dir.Path("link")));
    EXPECT_EQ(dir.Get("real"), "xyz");
    // A directory is never replaced; an empty replacement is an empty file.
    fs::create_directory(dir.Path("sub"));
    EXPECT_EQ(HostReplaceFile(dir.Path("sub"), "abc", 3), EISDIR);
    EXPECT_TRUE(fs::is_directory(dir.Path("sub")));
    ASSERT_EQ(HostReplaceFile(dir.Path("empty"), "", 0), 0);
    EXPECT_EQ(fs::file_size(dir.Path("empty")), 0u);
    // A missing directory fails at the create.
    EXPECT_EQ(HostReplaceFile(dir.Path("none/file"), "abc", 3), ENOENT);
    EXPECT_EQ(dir.Names(),
              (std::set<std::string>{"new", "private", "real", "link", "sub", "empty"}));
}

TEST(HostReplaceFile, AWriteOverTheFileSizeLimitFailsAsAWriteError) {
    Dir dir;
    dir.Put("target", kOld);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(HostReplaceFile(dir.Path("target"), kNew.data(), kNew.size(), "temp.$$$"));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EFBIG);
    EXPECT_EQ(dir.Get("target"), kOld);
    EXPECT_EQ(dir.Names(), std::set<std::string>{"target"});
}

TEST(DosReplaceFile, UsesTheFixedTemporaryNameAndDosRules) {
    Dir dir;
    MachineOptions options;
    options.drives.push_back({'W', dir.root});
    options.host_current_directory = dir.root;
    ASSERT_TRUE(MachineReset(options));
    dir.Put("SHAPE.KUR", kOld);
    // A file under the temporary name that another run holds locked (its
    // temporary file) is left alone; a unique name is used instead.
    dir.Put("zuvrsave.$$$", "leftover");
    const int other_run = open(dir.Path("zuvrsave.$$$").c_str(), O_RDONLY);
    ASSERT_EQ(flock(other_run, LOCK_EX), 0);
    {
        Faults faults(2);  // the write
        EXPECT_NE(
            DosReplaceFile("W:\\shape.kur", kNew.data(), uint32_t(kNew.size()), "ZUVRSAVE.$$$"),
            kDosOk);
        EXPECT_EQ(Faults::failed_step, ReplaceStep::Write);
    }
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"SHAPE.KUR", "zuvrsave.$$$"}));
    EXPECT_EQ(dir.Get("SHAPE.KUR"), kOld);
    ASSERT_EQ(DosReplaceFile("W:\\shape.kur", "ab", 2, "ZUVRSAVE.$$$"), kDosOk);
    EXPECT_EQ(dir.Get("SHAPE.KUR"), "ab");
    EXPECT_EQ(dir.Get("zuvrsave.$$$"), "leftover");
    // Once its lock is free it is a leftover, which the next replacement
    // removes before it makes its own.
    close(other_run);
    ASSERT_EQ(DosReplaceFile("W:\\shape.kur", "ab", 2, "ZUVRSAVE.$$$"), kDosOk);
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"SHAPE.KUR"}));
    // A new file is spelled as the program spelled it; a target with the
    // temporary file's own name still gets a temporary file of its own.
    ASSERT_EQ(DosReplaceFile("W:\\New.kur", "cd", 2, "ZUVRSAVE.$$$"), kDosOk);
    ASSERT_EQ(DosReplaceFile("W:\\ZUVRSAVE.$$$", "ef", 2, "ZUVRSAVE.$$$"), kDosOk);
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"SHAPE.KUR", "New.kur", "ZUVRSAVE.$$$"}));
    EXPECT_EQ(dir.Get("ZUVRSAVE.$$$"), "ef");
    // Read-only files and directories are refused as create refuses them.
    chmod(dir.Path("New.kur").c_str(), 0444);
    if (geteuid() != 0) {
        EXPECT_EQ(DosReplaceFile("W:\\NEW.KUR", "x", 1), kDosAccessDenied);
    }
    fs::create_directory(dir.Path("SUB"));
    EXPECT_EQ(DosReplaceFile("W:\\SUB", "x", 1), kDosAccessDenied);
    EXPECT_EQ(DosReplaceFile("W:\\NONE\\A.KUR", "x", 1), kDosPathNotFound);
    EXPECT_EQ(DosReplaceFile("Q:\\A.KUR", "x", 1), kDosInvalidDrive);
    {
        Faults faults(2, ENOSPC);
        EXPECT_EQ(DosReplaceFile("W:\\SHAPE.KUR", kNew.data(), uint32_t(kNew.size())),
                  kDosDiskFull);
    }
    EXPECT_EQ(dir.Get("SHAPE.KUR"), "ab");
    EXPECT_EQ(DosOpenHandleCount(), 0);
}

}  // namespace

namespace {

// What a replacement removes before it makes its own temporary: only the
// target's own leftovers (its name pattern, a file of this user, lock free).
TEST(HostReplaceFile, RemovesOnlyTheTargetsOwnStaleTemporaries) {
    Dir dir;
    dir.Put("t", kOld);
    dir.Put("elsewhere", "keep");
    dir.Put(".t.Stale1", "stale");
    dir.Put(".t.Locked", "live");
    const int live = open(dir.Path(".t.Locked").c_str(), O_RDONLY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    fs::create_symlink("elsewhere", dir.Path(".t.Linked"));
    dir.Put(".t.Longer1", "other pattern");
    dir.Put(".u.Stale2", "other target");
    fs::create_directory(dir.Path(".t.Folder"));
    std::set<std::string> kept = {"t",          "elsewhere", ".t.Locked", ".t.Linked",
                                  ".t.Longer1", ".u.Stale2", ".t.Folder"};
    if (geteuid() == 0) {
        dir.Put(".t.Theirs", "another user's");
        ASSERT_EQ(chown(dir.Path(".t.Theirs").c_str(), 54321, 54321), 0);
        kept.insert(".t.Theirs");
    }
    ASSERT_EQ(HostReplaceFile(dir.Path("t"), kNew.data(), kNew.size()), 0);
    EXPECT_EQ(dir.Names(), kept);
    EXPECT_EQ(dir.Get("elsewhere"), "keep");
    EXPECT_EQ(dir.Get("t"), kNew);
    close(live);
    EXPECT_EQ(HostRemoveStaleTemporaries(dir.Path("t"), ""), 0);
    kept.erase(".t.Locked");
    EXPECT_EQ(dir.Names(), kept);
}

// A theme's stale directory goes whole, through its links without following
// them; a live one (locked) and a file of the pattern stay.
TEST(HostReplaceDirectory, RemovesOnlyTheTargetsOwnStaleDirectories) {
    Dir dir;
    dir.Put("outside", "keep");
    fs::create_directories(dir.Path(".T.Stale1/cursors"));
    dir.Put(".T.Stale1/index.theme", "x");
    fs::create_symlink("../../outside", dir.Path(".T.Stale1/cursors/arrow"));
    fs::create_symlink(dir.root, dir.Path(".T.Stale1/up"));
    fs::create_directory(dir.Path(".T.Locked"));
    const int live = open(dir.Path(".T.Locked").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    dir.Put(".T.AFile1", "a file");
    std::string made;
    ASSERT_EQ(HostMakeReplacementDirectory(dir.Path("T"), &made), 0);
    EXPECT_EQ(dir.Names().count(".T.Stale1"), 0u);
    EXPECT_EQ(dir.Get("outside"), "keep");
    EXPECT_EQ(dir.Names().count(".T.Locked"), 1u);
    EXPECT_EQ(dir.Names().count(".T.AFile1"), 1u);
    // The fresh one is locked against another run's clean-up.
    const int probe = open(made.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
    close(probe);
    HostDropReplacementDirectory(made);
    EXPECT_FALSE(fs::exists(made));
    close(live);
}

}  // namespace

namespace {

// Names as messages print them: one line, no byte a terminal would obey.
TEST(PrintableText, EscapesControlsAndBrokenUtf8AndKeepsTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain.kur", "plain.kur"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"kurzor\xc5\xa1\xe2\x82\xac\xf0\x9f\x98\x80",
         "kurzor\xc5\xa1\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},                                      // the 8-bit CSI
        {"\xff\xc3", "\\xff\\xc3"},                             // broken and cut short
        {"\xc0\xaf\xe0\x80\xaf", "\\xc0\\xaf\\xe0\\x80\\xaf"},  // overlong forms
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                    // a surrogate
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(PrintableText(text), shown) << shown;
}

}  // namespace
