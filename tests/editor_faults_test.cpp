// The whole editor on a machine that fails: killed at every step of the
// settings' rewrite and of F2, then started again; a save over the
// file-size limit; swap files without extended memory. Each run starts in a
// fresh directory that is also its home and configuration directory, with
// its own runtime directory for the swap files.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/HostFiles.h"
#include "support/Support.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kHeadless = {"--headless", "--script", "script.txt", "--no-xms"};

support::RunResult Again(const support::RunResult& earlier, const std::string& script,
                         const std::vector<std::string>& parameters, const std::string& kill = "") {
    std::ofstream(earlier.Path("script.txt")) << script;
    std::vector<std::string> args = kHeadless;
    args.insert(args.end(), parameters.begin(), parameters.end());
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + earlier.Path("runtime")};
    if (!kill.empty()) env.push_back(std::string(platform::kKillBeforeVariable) + "=" + kill);
    return support::RunExecutableAgain(earlier, args, env);
}

// A first run that only prepares the directory: it ends at once (the
// script is empty, no file is written) so the real runs follow with Again.
support::RunResult Directory(const std::function<void(const std::string&)>& prepare) {
    return support::RunExecutable({"--help"}, {}, [&](const std::string& dir) {
        fs::create_directory(dir + "/runtime");
        prepare(dir);
    });
}

const char* const kSteps[] = {"create", "write", "flush", "close", "rename", "directory-flush"};
constexpr int kRenameStep = 4;

TEST(EditorFaultsTest, KilledWhileTheSettingsAreRewrittenTheNextStartFindsThemAll) {
    // Hand-edited settings without a "[VESA]" section: the start-up adds it.
    const std::string old =
        "; my settings\r\n[mys]\r\nx-citlivost=70\r\ny-citlivost=40\r\nkorekce pohybu=0\r\n"
        "zamena tlacitek=1\r\n";
    auto prepare = [&](const std::string& dir) {
        support::WriteText(dir + "/zuvrol/ZUVROL.CFG", old);
    };
    const std::string script = "key Esc\nkey Esc\n";
    const auto reference = Again(Directory(prepare), script, {});
    ASSERT_EQ(reference.exit_code, 0) << reference.err;
    const std::string rewritten = support::ReadText(reference.Path("zuvrol/ZUVROL.CFG"));
    ASSERT_NE(rewritten, old);
    // Every setting stays as it was; the rate's section is added after them.
    ASSERT_EQ(rewritten.compare(0, old.size(), old), 0) << rewritten;
    ASSERT_NE(rewritten.find("[VESA]"), std::string::npos) << rewritten;

    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(kSteps[step]);
        const auto dir = Directory(prepare);
        const auto killed = Again(dir, script, {}, std::string(kSteps[step]) + "@ZUVROL.CFG");
        EXPECT_EQ(killed.signal, SIGKILL) << killed.err;
        EXPECT_EQ(support::ReadText(dir.Path("zuvrol/ZUVROL.CFG")),
                  step <= kRenameStep ? old : rewritten);

        const auto next = Again(dir, script, {});
        EXPECT_EQ(next.exit_code, 0) << next.err;
        EXPECT_EQ(support::ReadText(dir.Path("zuvrol/ZUVROL.CFG")), rewritten);
        EXPECT_EQ(support::DirectoryNames(dir.Path("zuvrol")),
                  std::vector<std::string>{"ZUVROL.CFG"});

        // A start that changes nothing writes nothing: the same file stays.
        struct stat before {
        }, after{};
        ASSERT_EQ(stat(dir.Path("zuvrol/ZUVROL.CFG").c_str(), &before), 0);
        EXPECT_EQ(Again(dir, script, {}).exit_code, 0);
        ASSERT_EQ(stat(dir.Path("zuvrol/ZUVROL.CFG").c_str(), &after), 0);
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    }
}

// A cursor file: 2 x 1 with the hot spot at (0, 0).
const std::string kOldCursor = {2, 1, 0, 0, 9, 9};

TEST(EditorFaultsTest, KilledDuringF2TheFileIsWholeAndTheNextStartTidiesUp) {
    auto prepare = [&](const std::string& dir) {
        support::WriteText(dir + "/SHAPE.KUR", kOldCursor);
    };
    const std::string script = "click left 55 55\nkey F2\nkey Esc\n";
    const auto reference = Again(Directory(prepare), script, {"SHAPE.KUR"});
    ASSERT_EQ(reference.exit_code, 0) << reference.err;
    const std::string saved = support::ReadText(reference.Path("SHAPE.KUR"));
    ASSERT_NE(saved, kOldCursor);

    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(kSteps[step]);
        const auto dir = Directory(prepare);
        const auto killed =
            Again(dir, script, {"SHAPE.KUR"}, std::string(kSteps[step]) + "@SHAPE.KUR");
        EXPECT_EQ(killed.signal, SIGKILL) << killed.err;
        EXPECT_EQ(support::ReadText(dir.Path("SHAPE.KUR")),
                  step <= kRenameStep ? kOldCursor : saved);
        const std::string after_kill = support::ReadText(dir.Path("SHAPE.KUR"));
        // The killed run's private directory is left with its swap files.
        const std::vector<std::string> left = support::DirectoryNames(dir.Path("runtime"));
        ASSERT_EQ(left.size(), 1u);
        EXPECT_FALSE(support::DirectoryNames(dir.Path("runtime/" + left[0])).empty());

        const auto next = Again(dir, "key Esc\n", {"SHAPE.KUR"});
        EXPECT_EQ(next.exit_code, 0) << next.err;
        EXPECT_EQ(support::ReadText(dir.Path("SHAPE.KUR")), after_kill);
        // No swap file ever lands in the start directory.
        EXPECT_EQ(support::DirectoryNames(dir.dir),
                  (std::vector<std::string>{"SHAPE.KUR", "runtime", "script.txt", "zuvrol"}));
        EXPECT_TRUE(support::DirectoryNames(dir.Path("runtime")).empty())
            << "the dead run's directory stays";
    }
}

TEST(EditorFaultsTest, ASaveOverTheFileSizeLimitIsAWriteError) {
    // Cells (0, 0) and (47, 47) make a 48 x 48 cursor of 2,308 bytes, over
    // a limit the settings (about 100 bytes) stay under.
    const auto dir =
        Directory([](const std::string& d) { support::WriteText(d + "/SHAPE.KUR", kOldCursor); });
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The message box is answered with Enter; the screen cannot be shot
    // under the limit, so the run shows it by going on to its end.
    const auto run = Again(dir, "click left 5 5\nclick left 475 475\nkey F2\nkey Enter\nkey Esc\n",
                           {"SHAPE.KUR"});
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(run.signal, 0) << "ended by SIGXFSZ";
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(support::ReadText(dir.Path("SHAPE.KUR")), kOldCursor);
    EXPECT_FALSE(fs::exists(dir.Path("ZUVRSAVE.$$$")));
}

// A user the password database does not know, without HOME: the settings
// cannot be kept anywhere, which the editor says, and it still runs
// without leaving a settings file in the directory it ran in.
TEST(EditorFaultsTest, WithNoHomeDirectoryAtAllTheEditorRunsAndSaysSettingsAreNotKept) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a user without an entry";
    constexpr uid_t kNobodyKnown = 54321;
    if (getpwuid(kNobodyKnown) != nullptr) GTEST_SKIP() << "uid 54321 has an entry here";
    // The other user runs a copy in the run's directory: the build tree may
    // lie where only root can reach it.
    std::string program;
    const auto dir = Directory([&](const std::string& d) {
        std::ofstream(d + "/script.txt") << "key Esc\nkey Esc\n";
        program = support::InstallCopyFor(d + "/app");
        chmod(d.c_str(), 0777);
        chmod((d + "/app").c_str(), 0755);
        chmod((d + "/runtime").c_str(), 0777);
    });
    const std::string err_path = dir.Path("err.txt");
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.dir.c_str()) != 0) _exit(125);
        unsetenv("HOME");
        unsetenv("XDG_CONFIG_HOME");
        setenv("XDG_RUNTIME_DIR", dir.Path("runtime").c_str(), 1);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(err, 2);
        if (setgroups(0, nullptr) != 0 || setgid(kNobodyKnown) != 0 || setuid(kNobodyKnown) != 0) {
            _exit(126);
        }
        alarm(120);
        execl(program.c_str(), program.c_str(), "--headless", "--script", "script.txt",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(support::ReadText(err_path).find("settings will not be kept"), std::string::npos)
        << support::ReadText(err_path);
    EXPECT_EQ(support::ReadText(err_path).find("missing"), std::string::npos)
        << support::ReadText(err_path);
    EXPECT_EQ(support::DirectoryNames(dir.dir),
              (std::vector<std::string>{"app", "err.txt", "runtime", "script.txt"}));
}

}  // namespace
