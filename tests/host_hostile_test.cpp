// zuvrol --convert in hostile places: under a file-size limit, with names
// that hold control characters, killed at every step of a write, under
// other umasks, and in directories another user can write.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Cursors.h"
#include "support/Support.h"

namespace {

namespace fs = std::filesystem;
using support::Bytes;

size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

// The largest cursor: 2,308 bytes as .KUR, about 9 KB as .CUR and 46 KB as
// Xcursor, so a limit of 4 KB lets the input be written and stops the output.
Bytes LargeKur() { return support::KurBytes(support::PatternCursor(48, 48, 3, 4)); }

// Under RLIMIT_FSIZE a write fails with EFBIG instead of SIGXFSZ ending the
// process: exit 1, one line naming OUT, nothing left beside the input.
TEST(HostHostileTest, AConversionOverTheFileSizeLimitIsOneLineAndLeavesNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    const Case cases[] = {
        {{"in.kur", "out.cur"}, "out.cur"},
        {{"in.kur", "out.xcur", "--format", "xcursor"}, "out.xcur"},
        {{"in.kur", "Theme", "--format", "theme"}, "Theme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 4096;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto run = support::RunConvert(c.args, {{"in.kur", LargeKur()}});
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(run.signal, 0) << "ended by SIGXFSZ";
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        EXPECT_EQ(run.err.rfind(std::string("zuvrol: ") + c.out, 0), 0u) << run.err;
        EXPECT_EQ(support::DirectoryNames(run.dir), (std::vector<std::string>{"in.kur"}));
    }
}

// A name holding a newline or an escape is shown escaped in its one line.
TEST(HostHostileTest, ControlCharactersInNamesAreShownEscapedOnOneLine) {
    const std::string in = "a\nb\x1b[31mc\x7f\xff.kur";
    const auto run = support::RunConvert({in, "out.cur"}, {});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("a\\nb\\x1b[31mc\\x7f\\xff.kur"), std::string::npos) << run.err;
    // UTF-8 names stay as they are.
    const auto named = support::RunConvert({"kurzor\xc5\xa1.kur", "out.cur"}, {});
    EXPECT_NE(named.err.find("kurzor\xc5\xa1.kur"), std::string::npos) << named.err;
    const auto usage = support::RunConvert({"in.kur", "out\n.bmp"}, {});
    EXPECT_EQ(usage.exit_code, 2);
    EXPECT_NE(usage.err.find("out\\n.bmp"), std::string::npos) << usage.err;
    EXPECT_EQ(Lines(usage.err), 2u) << usage.err;  // the message and the --help hint
}

// Killed before every step of writing a file or a theme, the runs leave
// hidden temporaries; the next conversion of the same target removes them
// all before it makes its own, and nothing else.
TEST(HostHostileTest, WhatKilledConversionsLeftGoesWithTheNextConversion) {
    const char* const steps[] = {"create", "write", "flush", "close", "rename", "directory-flush"};
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {{"in.kur", "out.cur"}, {"in.kur", "other.txt", "out.cur"}},
        {{"in.kur", "Theme", "--format", "theme"}, {"Theme", "in.kur", "other.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        auto first = support::RunConvert(c.args, {{"in.kur", LargeKur()}, {"other.txt", {1}}});
        ASSERT_EQ(first.exit_code, 0) << first.err;
        size_t hidden = 0;
        for (const char* step : steps) {
            SCOPED_TRACE(step);
            std::vector<std::string> all = {"--convert"};
            all.insert(all.end(), c.args.begin(), c.args.end());
            const auto killed = support::RunExecutableAgain(
                first, all, {"ZUVROL_TEST_KILL_BEFORE=" + std::string(step)});
            EXPECT_EQ(killed.signal, SIGKILL);
            // Each run removed what the one before it left: never more
            // than one run's leftover at a time.
            const size_t now = support::DirectoryNames(first.dir).size() - c.left.size();
            EXPECT_LE(now, 1u);
            hidden = std::max(hidden, now);
        }
        EXPECT_GE(hidden, 1u) << "the kills left nothing to clean";
        std::vector<std::string> all = {"--convert"};
        all.insert(all.end(), c.args.begin(), c.args.end());
        const auto last = support::RunExecutableAgain(first, all);
        EXPECT_EQ(last.exit_code, 0) << last.err;
        EXPECT_EQ(support::DirectoryNames(first.dir), c.left);
    }
}

struct Modes {
    unsigned directory, cursors, file;
};

Modes ThemeModes(const std::string& theme) {
    struct stat top {
    }, cursors{}, file{};
    stat(theme.c_str(), &top);
    stat((theme + "/cursors").c_str(), &cursors);
    stat((theme + "/cursors/left_ptr").c_str(), &file);
    return {top.st_mode & 07777u, cursors.st_mode & 07777u, file.st_mode & 07777u};
}

// A new theme and its files follow the umask; a replaced theme keeps the
// mode it had, whatever the umask. A single file does the same.
TEST(HostHostileTest, NewThemesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
    for (const mode_t mask : {mode_t(077), mode_t(027), mode_t(022)}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        const mode_t saved = umask(mask);
        const auto run =
            support::RunConvert({"in.kur", "Theme", "--format", "theme"}, {{"in.kur", LargeKur()}});
        const auto file = support::RunExecutableAgain(run, {"--convert", "in.kur", "new.cur"});
        umask(saved);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const Modes modes = ThemeModes(run.Path("Theme"));
        EXPECT_EQ(modes.directory, 0777u & ~mask);
        EXPECT_EQ(modes.cursors, 0777u & ~mask);
        EXPECT_EQ(modes.file, 0666u & ~mask);
        EXPECT_EQ(fs::status(run.Path("new.cur")).permissions(), fs::perms(0666u & ~mask));

        chmod(run.Path("Theme").c_str(), 0700);
        chmod(run.Path("new.cur").c_str(), 0640);
        const mode_t other = umask(mask == 022 ? 077 : 022);
        const auto again =
            support::RunExecutableAgain(run, {"--convert", "in.kur", "Theme", "--format", "theme"});
        const auto file_again =
            support::RunExecutableAgain(run, {"--convert", "in.kur", "new.cur"});
        umask(other);
        ASSERT_EQ(again.exit_code, 0) << again.err;
        EXPECT_EQ(ThemeModes(run.Path("Theme")).directory, 0700u);
        EXPECT_EQ(fs::status(run.Path("new.cur")).permissions(), fs::perms(0640));
    }
}

// OUT as a link that leads nowhere, or to itself, is refused in one line
// and the link stays; a link of the user's own to a file is followed.
TEST(HostHostileTest, ALinkToNothingAsTheOutputIsRefusedAndStays) {
    for (const char* to : {"missing.cur", "out.cur"}) {
        SCOPED_TRACE(to);
        const auto run = support::RunExecutable(
            {"--convert", "in.kur", "out.cur"}, {}, [&](const std::string& dir) {
                support::WriteBytes(dir + "/in.kur", LargeKur());
                fs::create_symlink(to, dir + "/out.cur");
            });
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find("out.cur: a link that leads to no file"), std::string::npos)
            << run.err;
        EXPECT_TRUE(fs::is_symlink(run.Path("out.cur")));
        EXPECT_EQ(support::DirectoryNames(run.dir),
                  (std::vector<std::string>{"in.kur", "out.cur"}));
    }
    const auto run =
        support::RunExecutable({"--convert", "in.kur", "link.cur"}, {}, [](const std::string& d) {
            support::WriteBytes(d + "/in.kur", LargeKur());
            support::WriteBytes(d + "/real.cur", {1});
            fs::create_symlink("real.cur", d + "/link.cur");
        });
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(run.Path("link.cur")));
    EXPECT_GT(fs::file_size(run.Path("real.cur")), 1u);
}

// Root plays the victim: another user's link in a directory both may write
// is never followed, neither as OUT nor as a theme.
TEST(HostHostileTest, AnotherUsersLinkAsTheOutputIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
    const auto run =
        support::RunExecutable({"--convert", "in.kur", "out.cur"}, {}, [](const std::string& d) {
            support::WriteBytes(d + "/in.kur", LargeKur());
            support::WriteBytes(d + "/victim.cur", {7});
            fs::create_symlink("victim.cur", d + "/out.cur");
            ASSERT_EQ(lchown((d + "/out.cur").c_str(), 54321, 54321), 0);
            chmod(d.c_str(), 0777);
        });
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find("a link of another user"), std::string::npos) << run.err;
    EXPECT_EQ(support::ReadBytes(run.Path("victim.cur")), Bytes{7});
    EXPECT_EQ(support::DirectoryNames(run.dir),
              (std::vector<std::string>{"in.kur", "out.cur", "victim.cur"}));
}

}  // namespace
