// The editor in directories another user can write: links named like its
// swap files and its settings file, and directories renamed to look like a
// dead run's swap directory. Another user's entries are made by root with
// lchown; without root those cases are skipped, the rest runs for anyone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/Support.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 54321;

// A link of the other user's, as they would plant it.
void OtherUsersLink(const std::string& to, const std::string& at) {
    fs::create_symlink(to, at);
    ASSERT_EQ(lchown(at.c_str(), kOtherUser, kOtherUser), 0);
}

const std::string kVictim = "the victim's own file\n";

// --portable in a world-writable directory: links named like the swap
// files are never followed (the swap files are made with O_EXCL and
// O_NOFOLLOW), whoever owns them; another user's link named ZUVROL.CFG is
// not followed by the settings' rewrite either. The editor still runs.
TEST(EditorHostileTest, LinksNamedLikeSwapFilesAndSettingsAreNotFollowed) {
    const bool root = geteuid() == 0;
    const auto run =
        support::RunExecutable({"--headless", "--script", "script.txt", "--no-xms", "--portable"},
                               {}, [&](const std::string& dir) {
                                   chmod(dir.c_str(), 0777);
                                   support::WriteText(dir + "/script.txt", "key Esc\nkey Esc\n");
                                   support::WriteText(dir + "/victim/notes.txt", kVictim);
                                   for (const char* name : {"1.$$$", "2.$$$", "3.$$$"}) {
                                       if (root) {
                                           OtherUsersLink("victim/notes.txt", dir + "/" + name);
                                       } else {
                                           fs::create_symlink("victim/notes.txt", dir + "/" + name);
                                       }
                                   }
                                   if (root) {
                                       support::WriteText(dir + "/victim/settings.txt", kVictim);
                                       OtherUsersLink("victim/settings.txt", dir + "/ZUVROL.CFG");
                                   }
                               });
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(support::ReadText(run.Path("victim/notes.txt")), kVictim);
    for (const char* name : {"1.$$$", "2.$$$", "3.$$$"}) {
        EXPECT_TRUE(fs::is_symlink(run.Path(name))) << name;
    }
    if (root) {
        EXPECT_EQ(support::ReadText(run.Path("victim/settings.txt")), kVictim);
        EXPECT_TRUE(fs::is_symlink(run.Path("ZUVROL.CFG")));
    }
    // The run's own swap files, made under the next free names, went at
    // its end; the settings file is its own, or the link left alone.
    EXPECT_EQ(support::DirectoryNames(run.dir),
              (std::vector<std::string>{"1.$$$", "2.$$$", "3.$$$", "ZUVROL.CFG", "script.txt",
                                        "victim"}));
}

// A temporary directory others may write without the sticky bit: another
// user can rename any directory of the victim's to the swap directories'
// pattern. The start removes only what is exactly a dead run's own: mode
// 0700, the victim's, the marker and swap files and nothing else.
TEST(EditorHostileTest, OnlyADeadRunsOwnSwapDirectoryIsRemoved) {
    const std::string prefix = "zuvrol-" + std::to_string(geteuid()) + "-";
    struct Entry {
        const char* name;
        mode_t mode;
        std::vector<const char*> files;
        bool removed;
    };
    const Entry entries[] = {
        {"Dead01", 0700, {"run", "1.$$$", "12.$$$"}, true},
        {"Empty1", 0700, {"run"}, true},
        {"Projct", 0755, {"run", "1.$$$"}, false},      // a project renamed: mode 0755
        {"Notes1", 0700, {"run", "notes.txt"}, false},  // a file no run makes
        {"NoMark", 0700, {"1.$$$"}, false},             // no marker
        {"Deeper", 0700, {"run", "sub/1.$$$"}, false},  // a directory inside
    };
    const auto run = support::RunExecutable({"--help"}, {}, [&](const std::string& dir) {
        support::WriteText(dir + "/script.txt", "key Esc\nkey Esc\n");
        const std::string tmp = dir + "/tmp";
        fs::create_directory(tmp);
        chmod(tmp.c_str(), 0777);  // world-writable, not sticky
        for (const Entry& e : entries) {
            const std::string at = tmp + "/" + prefix + e.name;
            fs::create_directory(at);
            for (const char* file : e.files) support::WriteText(at + "/" + file, "x");
            chmod(at.c_str(), e.mode);
        }
        if (geteuid() == 0) {
            const std::string theirs = tmp + "/" + prefix + "Theirs";
            support::WriteText(theirs + "/run", "x");
            chmod(theirs.c_str(), 0700);
            ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
        }
    });
    // The environment names the directory only once it exists.
    const auto again =
        support::RunExecutableAgain(run, {"--headless", "--script", "script.txt", "--no-xms"},
                                    {"XDG_RUNTIME_DIR=", "TMPDIR=" + run.Path("tmp")});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(fs::exists(run.Path("tmp/" + prefix + e.name)), !e.removed);
    }
    if (geteuid() == 0) {
        EXPECT_TRUE(fs::exists(run.Path("tmp/" + prefix + "Theirs")));
    }
    EXPECT_TRUE(fs::exists(run.Path("tmp/" + prefix + "Projct/1.$$$")));
}

// The start removes what killed saves left: the fixed temporary names and
// the unique ones of the settings and of the cursor file, each only a plain
// file of the user whose lock is free. A live run's temporary file (locked
// here by the test) and another user's file of such a name stay.
TEST(EditorHostileTest, TheStartRemovesOnlyStaleTemporaries) {
    const bool root = geteuid() == 0;
    int live = -1;
    const auto dir = support::RunExecutable({"--help"}, {}, [&](const std::string& d) {
        support::WriteText(d + "/script.txt", "key Esc\n");
        support::WriteText(d + "/SHAPE.KUR", std::string{1, 1, 0, 0, 9});
        support::WriteText(d + "/.SHAPE.KUR.Stale1", "x");
        support::WriteText(d + "/ZUVRSAVE.$$B", "x");
        support::WriteText(d + "/zuvrol/ZUVROL.CFG", "[mys]\r\n");
        support::WriteText(d + "/zuvrol/smazat.$$$", "x");
        support::WriteText(d + "/zuvrol/.ZUVROL.CFG.Stale2", "x");
        support::WriteText(d + "/ZUVRSAVE.$$$", "another run's save");
        live = open((d + "/ZUVRSAVE.$$$").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(live, LOCK_EX), 0);
        if (root) {
            support::WriteText(d + "/.SHAPE.KUR.Theirs", "another user's");
            ASSERT_EQ(chown((d + "/.SHAPE.KUR.Theirs").c_str(), kOtherUser, kOtherUser), 0);
        }
    });
    const auto run = support::RunExecutableAgain(
        dir, {"--headless", "--script", "script.txt", "--no-xms", "SHAPE.KUR"},
        {"XDG_RUNTIME_DIR=" + dir.dir});
    close(live);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> expected = {"SHAPE.KUR", "ZUVRSAVE.$$$", "script.txt", "zuvrol"};
    if (root) expected.insert(expected.begin(), ".SHAPE.KUR.Theirs");
    std::vector<std::string> names = support::DirectoryNames(dir.dir);
    std::erase_if(names, [](const std::string& n) { return n.starts_with("zuvrol-"); });
    EXPECT_EQ(names, expected);
    EXPECT_EQ(support::ReadText(dir.Path("ZUVRSAVE.$$$")), "another run's save");
    EXPECT_EQ(support::DirectoryNames(dir.Path("zuvrol")), std::vector<std::string>{"ZUVROL.CFG"});
}

}  // namespace
