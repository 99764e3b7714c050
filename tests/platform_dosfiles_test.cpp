// The DOS file system over real temporary directories: 8.3 names and
// aliases, find first/next, DOS semantics, drives, paths and the pinned
// user files.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/DosFiles.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "tests/support/Support.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// A temporary tree with its own HOME and configuration directory, mounted
// as W:; the machine starts in W:\WORK.
struct Tree {
    support::TempDir temp{"zuvrol-dosfiles"};
    const std::string root = temp.path;
    Tree() {
        fs::create_directories(root + "/home");
        fs::create_directories(root + "/work");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    }
    std::string Path(const std::string& relative) const { return root + "/" + relative; }
    void File(const std::string& relative, const std::string& content) const {
        fs::create_directories(fs::path(Path(relative)).parent_path());
        std::ofstream(Path(relative), std::ios::binary) << content;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(Path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Boot(MachineOptions options = {}) const {
        options.drives.push_back({'W', root});
        if (options.host_current_directory.empty()) options.host_current_directory = root + "/work";
        ASSERT_TRUE(MachineReset(options));
    }
};

// Every entry find first/next gives for a pattern, name -> attributes.
std::map<std::string, uint8_t> Find(const char* pattern, uint8_t attributes) {
    std::map<std::string, uint8_t> found;
    DosFindData data;
    for (uint16_t e = DosFindFirst(pattern, attributes, &data); e == kDosOk;
         e = DosFindNext(&data)) {
        EXPECT_TRUE(found.emplace(data.name, data.attributes).second)
            << "listed twice: " << data.name;
    }
    return found;
}

std::string ReadDos(const char* name) {
    uint16_t handle = 0;
    if (DosOpen(name, DosOpenMode::Read, &handle) != kDosOk) return "<error>";
    char buffer[256];
    uint16_t done = 0;
    DosRead(handle, buffer, sizeof buffer, &done);
    DosClose(handle);
    return std::string(buffer, done);
}

TEST(DosFiles, MixedDirectoryListsWithAliasesThatOpenTheRightFiles) {
    Tree tree;
    tree.File("work/readme.txt", "readme");
    tree.File("work/README.TXT", "upper");  // takes the 8.3 name: "R" < "r"
    tree.File("work/Long File Name.text", "long");
    tree.File("work/MiXeD.Kur", "mixed");
    tree.File("work/.hidden", "hidden");
    tree.File("work/a\\b:c*?.txt", "odd");
    tree.File("work/ctl\x01.txt", "control");
    tree.File("work/bad\xff.txt", "broken");
    tree.File(
        "work/\xc4\x8d"
        "aj.txt",
        "czech");  // "čaj.txt"
    tree.File("work/\xe6\x97\xa5.txt", "japanese");
    fs::create_directories(tree.Path("work/sub"));
    tree.Boot();

    // Host name, content, and the DOS name when it has a readable one.
    struct Entry {
        std::string host, content, dos;
    };
    const Entry entries[] = {
        {"README.TXT", "upper", "README.TXT"},
        {"readme.txt", "readme", ""},
        {"Long File Name.text", "long", ""},
        {"MiXeD.Kur", "mixed", "MIXED.KUR"},
        {".hidden", "hidden", ""},
        {"a\\b:c*?.txt", "odd", ""},
        {"ctl\x01.txt", "control", ""},
        {"bad\xff.txt", "broken", ""},
        {"\xc4\x8d"
         "aj.txt",
         "czech",
         "\xac"
         "AJ.TXT"},
        {"\xe6\x97\xa5.txt", "japanese", ""},
    };
    std::map<std::string, uint8_t> expected = {{".", 0x10}, {"..", 0x10}, {"SUB", 0x10}};
    std::map<std::string, std::string> aliases;
    const std::regex alias_form("[A-Z_]{1,2}[0-9A-F]{4}~[0-9](\\.[A-Z_]{1,3})?");
    for (const Entry& e : entries) {
        std::string dos;
        ASSERT_TRUE(HostPathToDos(tree.Path("work/" + e.host), &dos)) << e.host;
        const std::string name = dos.substr(dos.rfind('\\') + 1);
        if (!e.dos.empty()) {
            EXPECT_EQ(name, e.dos);
        } else {
            EXPECT_TRUE(std::regex_match(name, alias_form)) << name;
        }
        expected[name] = e.host[0] == '.' ? 0x22 : 0x20;
        aliases[e.host] = name;
        EXPECT_EQ(ReadDos(name.c_str()), e.content) << name;
    }
    EXPECT_EQ(Find("*.*", 0x37), expected);
    EXPECT_EQ(ReadDos("mixed.kur"), "mixed");
    EXPECT_EQ(ReadDos("\x9f"
                      "aj.txt"),
              "czech");
    EXPECT_EQ(aliases["Long File Name.text"].substr(0, 2), "LO");
    EXPECT_EQ(aliases["Long File Name.text"].substr(8), ".TEX");

    // Other programs adding names beside them do not move the aliases.
    for (int i = 0; i < 50; ++i) tree.File("work/Long File " + std::to_string(i) + ".text", "x");
    tree.Boot();
    for (const Entry& e : entries) {
        std::string dos;
        ASSERT_TRUE(HostPathToDos(tree.Path("work/" + e.host), &dos));
        EXPECT_EQ(dos.substr(dos.rfind('\\') + 1), aliases[e.host]) << e.host;
    }
    for (int i = 0; i < 50; ++i)
        fs::remove(tree.Path("work/Long File " + std::to_string(i) + ".text"));

    // Without the hidden and directory bits only plain files are listed, and
    // the aliases do not change when the machine starts again.
    const auto plain = Find("*.*", 0x21);
    EXPECT_EQ(plain.count(aliases[".hidden"]) + plain.count("SUB") + plain.count("."), 0u);
    tree.Boot();
    EXPECT_EQ(Find("*.*", 0x37), expected);
}

// Two host names whose aliases collide (the same first letters and the same
// four hash digits): the one seen first keeps "~1" for the rest of the run,
// even when the newcomer sorts before it, so a path the program holds
// through the alias (its current directory, a swap file's place) keeps
// meaning the same directory.
TEST(DosFiles, SingleNamesAreFoundWithoutListingTheDirectory) {
    Tree tree;
    tree.File("work/a.kur", "A");
    tree.File("work/B.KUR", "B");
    tree.File("work/Long name.kur", "L");
    tree.Boot();
    const uint64_t before = DosDirectoryListingsRead();
    EXPECT_EQ(ReadDos("A.KUR"), "A");
    EXPECT_EQ(ReadDos("b.kur"), "B");
    DosFindData data;
    ASSERT_EQ(DosFindFirst("A.KUR", 0x3F, &data), kDosOk);
    EXPECT_STREQ(data.name, "A.KUR");
    EXPECT_EQ(data.attributes, kAttrArchive);
    EXPECT_EQ(data.size, 1u);
    // The data files, looked for here at every start, by their spellings.
    EXPECT_EQ(ReadDos("Q8TXTCZ.DAT"), ReadDos("Q8TXTCZ.DAT"));
    EXPECT_EQ(DosDirectoryListingsRead(), before);

    // An alias needs the listing, once; it is kept while the directory
    // stays as it was.
    std::string alias;
    for (const auto& [name, attributes] : Find("*.KUR", 0x3F)) {
        if (name != "A.KUR" && name != "B.KUR") alias = name;
    }
    ASSERT_FALSE(alias.empty());
    EXPECT_EQ(ReadDos(alias.c_str()), "L");
    EXPECT_EQ(DosDirectoryListingsRead(), before + 1);

    // A file another program adds right after a listing is found at once,
    // however coarse the directory's clock.
    tree.File("work/new.kur", "N");
    EXPECT_EQ(ReadDos("NEW.KUR"), "N");
    tree.File("work/other.kur", "O");
    EXPECT_EQ(Find("*.KUR", 0x3F).count("OTHER.KUR"), 1u);
    // A name under none of its spellings may still be a mixed-case one.
    tree.File("work/MixedUp.kur", "M");
    EXPECT_EQ(ReadDos("MIXEDUP.KUR"), "M");
    EXPECT_EQ(DosFindFirst("NONE.KUR", 0x3F, &data), kDosNoMoreFiles);
}

TEST(DosFiles, AnAliasKeepsItsHostNameForTheRunWhenACollidingNameArrives) {
    Tree tree;
    tree.File("work/longname-00252/inside.txt", "first");
    tree.Boot();
    std::string first;
    ASSERT_TRUE(HostPathToDos(tree.Path("work/longname-00252"), &first));
    EXPECT_EQ(first.substr(first.rfind('\\') + 1), "LO3FAD~1");
    ASSERT_EQ(DosChangeDirectory("LO3FAD~1"), kDosOk);

    tree.File("work/longname-00013/inside.txt", "newcomer");
    std::string newcomer;
    ASSERT_TRUE(HostPathToDos(tree.Path("work/longname-00013"), &newcomer));
    EXPECT_EQ(newcomer.substr(newcomer.rfind('\\') + 1), "LO3FAD~2");
    EXPECT_EQ(ReadDos("INSIDE.TXT"), "first");
    EXPECT_EQ(ReadDos("..\\LO3FAD~1\\INSIDE.TXT"), "first");
    EXPECT_EQ(ReadDos("..\\LO3FAD~2\\INSIDE.TXT"), "newcomer");

    // A new run lists the two afresh, in name order.
    tree.Boot();
    EXPECT_EQ(ReadDos("LO3FAD~1\\INSIDE.TXT"), "newcomer");
}

TEST(DosFiles, WildcardsFollowDosRules) {
    Tree tree;
    for (const char* name : {"a.kur", "ab.kur", "abc.txt", "noext", "b.k"})
        tree.File(std::string("work/") + name, "x");
    tree.Boot();
    struct Case {
        const char* mask;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"*.KUR", {"A.KUR", "AB.KUR"}},
        {"?.*", {"A.KUR", "B.K"}},
        {"*", {"NOEXT"}},
        {"*.", {"NOEXT"}},
        {"A*.*", {"A.KUR", "AB.KUR", "ABC.TXT"}},
        {"*.K?R", {"A.KUR", "AB.KUR"}},
        {"*.K*", {"A.KUR", "AB.KUR", "B.K"}},
        {"abc.txt", {"ABC.TXT"}},
        {"none.*", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const auto& [name, attr] : Find(c.mask, 0x27)) names.push_back(name);
        EXPECT_EQ(names, c.names) << c.mask;
    }
    DosFindData data;
    EXPECT_EQ(DosFindFirst("none.*", 0x27, &data), kDosNoMoreFiles);
    EXPECT_EQ(DosFindFirst("NODIR\\*.*", 0x27, &data), kDosPathNotFound);
}

TEST(DosFiles, DosSemanticsWhereTheyDifferFromPosix) {
    Tree tree;
    tree.File("work/one.txt", "1");
    tree.File("work/two.txt", "2");
    tree.File("work/Long Name.txt", "long");
    fs::create_directories(tree.Path("work/dir"));
    tree.Boot();
    uint16_t handle = 0;
    EXPECT_EQ(DosRename("ONE.TXT", "TWO.TXT"), kDosAccessDenied);
    EXPECT_EQ(tree.Read("work/two.txt"), "2");
    EXPECT_EQ(DosDelete("DIR"), kDosAccessDenied);
    EXPECT_EQ(DosOpen("DIR", DosOpenMode::Read, &handle), kDosAccessDenied);
    EXPECT_EQ(DosOpen("MISSING.TXT", DosOpenMode::Read, &handle), kDosFileNotFound);
    EXPECT_EQ(DosOpen("NODIR\\X.TXT", DosOpenMode::Read, &handle), kDosPathNotFound);
    EXPECT_EQ(DosRename("W:\\WORK\\ONE.TXT", "C:\\ONE.TXT"), kDosNotSameDevice);

    // The alias renames and deletes the host file it stands for.
    std::string alias;
    ASSERT_TRUE(HostPathToDos(tree.Path("work/Long Name.txt"), &alias));
    EXPECT_EQ(DosRename(alias.c_str(), "dir\\Short.Txt"), kDosOk);
    EXPECT_EQ(tree.Read("work/dir/Short.Txt"), "long");
    EXPECT_EQ(DosDelete("DIR\\SHORT.TXT"), kDosOk);
    EXPECT_FALSE(fs::exists(tree.Path("work/dir/Short.Txt")));

    // A new file keeps the program's spelling, cut to 8.3 as DOS does.
    ASSERT_EQ(DosCreate("NewFileLonger.Kurz", 0, &handle), kDosOk);
    uint16_t done = 0;
    EXPECT_EQ(DosWrite(handle, "abcdef", 6, &done), kDosOk);
    EXPECT_EQ(done, 6);
    uint32_t position = 0;
    EXPECT_EQ(DosSeek(handle, DosSeekOrigin::Start, 2, &position), kDosOk);
    EXPECT_EQ(DosWrite(handle, "", 0, &done), kDosOk);  // truncates here
    EXPECT_EQ(DosSeek(handle, DosSeekOrigin::End, 0, &position), kDosOk);
    EXPECT_EQ(position, 2u);
    EXPECT_EQ(DosClose(handle), kDosOk);
    EXPECT_EQ(DosClose(handle), kDosInvalidHandle);
    EXPECT_EQ(tree.Read("work/NewFileL.Kur"), "ab");
    EXPECT_EQ(ReadDos("newfilel.kur"), "ab");

    // A read-only file is neither deleted nor opened for writing.
    tree.File("work/locked.txt", "keep");
    chmod(tree.Path("work/locked.txt").c_str(), 0444);
    if (geteuid() != 0) {
        EXPECT_EQ(Find("LOCKED.TXT", 0x27).at("LOCKED.TXT"), 0x21);
        EXPECT_EQ(DosDelete("LOCKED.TXT"), kDosAccessDenied);
        EXPECT_EQ(DosOpen("LOCKED.TXT", DosOpenMode::Write, &handle), kDosAccessDenied);
    }
    EXPECT_EQ(DosOpenHandleCount(), 0);
}

TEST(DosFiles, HandleTableRunsOutWithTooManyFiles) {
    Tree tree;
    tree.File("work/f.txt", "x");
    tree.Boot();
    std::vector<uint16_t> handles;
    uint16_t handle = 0, error = kDosOk;
    while ((error = DosOpen("F.TXT", DosOpenMode::Read, &handle)) == kDosOk)
        handles.push_back(handle);
    EXPECT_EQ(error, kDosTooManyFiles);
    EXPECT_EQ(handles.size(), 15u);
    for (uint16_t h : handles) DosClose(h);
}

TEST(DosFiles, HostEntriesThatAreNotFilesAreNeitherListedNorOpened) {
    Tree tree;
    tree.File("work/real.txt", "r");
    fs::create_symlink("nowhere.txt", tree.Path("work/dangle.txt"));
    fs::create_symlink("loop2.txt", tree.Path("work/loop1.txt"));
    fs::create_symlink("loop1.txt", tree.Path("work/loop2.txt"));
    fs::create_symlink("real.txt", tree.Path("work/link.txt"));
    mkfifo(tree.Path("work/pipe.txt").c_str(), 0644);
    tree.Boot();
    const auto found = Find("*.TXT", 0x27);
    EXPECT_EQ(found, (std::map<std::string, uint8_t>{{"LINK.TXT", 0x20}, {"REAL.TXT", 0x20}}));
    uint16_t handle = 0;
    EXPECT_EQ(DosOpen("DANGLE.TXT", DosOpenMode::Read, &handle), kDosFileNotFound);
    EXPECT_EQ(DosOpen("LOOP1.TXT", DosOpenMode::Read, &handle), kDosFileNotFound);
    EXPECT_EQ(DosOpen("PIPE.TXT", DosOpenMode::Read, &handle), kDosAccessDenied);
    EXPECT_EQ(ReadDos("LINK.TXT"), "r");

    // Deleted between the listing and the open.
    fs::remove(tree.Path("work/real.txt"));
    EXPECT_EQ(DosOpen("REAL.TXT", DosOpenMode::Read, &handle), kDosFileNotFound);

    // An unreadable directory lists nothing and says why.
    fs::create_directories(tree.Path("work/closed"));
    tree.File("work/closed/inside.txt", "i");
    chmod(tree.Path("work/closed").c_str(), 0111);
    if (geteuid() != 0) {
        DosFindData data;
        EXPECT_EQ(DosFindFirst("CLOSED\\*.*", 0x37, &data), kDosAccessDenied);
        EXPECT_EQ(ReadDos("CLOSED\\INSIDE.TXT"), "i");  // searchable, so a known name still opens
    }
    EXPECT_EQ(DosOpenHandleCount(), 0);
}

TEST(DosFiles, DirectoriesHoldAtMost64Characters) {
    Tree tree;
    tree.Boot();
    ASSERT_EQ(DosChangeDirectory("W:\\"), kDosOk);
    // "\DIRNAME1\DIRNAME2..." grows by 9 characters a level: 7 levels are 63.
    std::string path;
    for (int level = 1; level <= 7; ++level) {
        path += "\\DIRNAME" + std::to_string(level);
        ASSERT_EQ(DosMakeDirectory(("W:" + path).c_str()), kDosOk) << path;
    }
    EXPECT_EQ(DosMakeDirectory(("W:" + path + "\\AB").c_str()), kDosPathNotFound);
    ASSERT_EQ(DosChangeDirectory(("W:" + path).c_str()), kDosOk);
    std::string current;
    EXPECT_EQ(DosGetCurrentDirectory(23, &current), kDosOk);
    EXPECT_EQ("\\" + current, path);
    EXPECT_EQ(DosChangeDirectory(".."), kDosOk);
    EXPECT_EQ(DosRemoveDirectory(("W:" + path).c_str()), kDosOk);
    EXPECT_EQ(DosRemoveDirectory("W:\\DIRNAME1"), kDosCurrentDirectory);

    // A host directory too deep for DOS becomes a drive of its own.
    // "\WORK" and seven valid 8.3 names of 8 characters need 68.
    std::string deep = tree.Path("work");
    for (int level = 0; level < 7; ++level) deep += "/abcdefgh";
    fs::create_directories(deep);
    tree.File(deep.substr(tree.root.size() + 1) + "/here.txt", "deep");
    MachineOptions options;
    options.host_current_directory = deep;
    tree.Boot(options);
    const uint8_t drive = DosGetCurrentDrive();
    EXPECT_GT(drive, 2);
    EXPECT_EQ(DosDriveRoot(uint8_t(drive + 1)), fs::canonical(deep).string());
    EXPECT_EQ(DosGetCurrentDirectory(0, &current), kDosOk);
    EXPECT_EQ(current, "");
    EXPECT_EQ(ReadDos("HERE.TXT"), "deep");
}

TEST(DosFiles, DrivesAndTheirServices) {
    Tree tree;
    MachineOptions options;
    options.floppy_drives = 1;
    tree.Boot(options);
    uint16_t handle = 0;
    DosFindData data;
    EXPECT_EQ(DosOpen("Q:\\X.TXT", DosOpenMode::Read, &handle), kDosInvalidDrive);
    EXPECT_EQ(DosFindFirst("A:\\*.*", 0x27, &data), kDosDriveNotReady);
    EXPECT_EQ(DosGetFreeSpace(17).sectors_per_cluster, 0xFFFF);
    EXPECT_EQ(DosGetFreeSpace(1).sectors_per_cluster, 0xFFFF);
    const DosFreeSpace space = DosGetFreeSpace(23);
    EXPECT_LE(space.sectors_per_cluster, 64);
    EXPECT_EQ(space.bytes_per_sector, 512);
    EXPECT_LE(space.free_clusters, space.total_clusters);

    uint8_t map = 0;
    EXPECT_FALSE(DosGetLogicalDriveMap(17, &map));
    ASSERT_TRUE(DosGetLogicalDriveMap(3, &map));
    EXPECT_EQ(map, 0);
    ASSERT_TRUE(DosGetLogicalDriveMap(2, &map));
    EXPECT_EQ(map, 1);  // the single floppy was last used as A:
    DosFindFirst("B:\\*.*", 0x27, &data);
    ASSERT_TRUE(DosGetLogicalDriveMap(2, &map));
    EXPECT_EQ(map, 2);
    EXPECT_EQ(BiosEquipmentList() & 0xC1, 0x01);

    options.floppy_drives = 0;
    tree.Boot(options);
    EXPECT_EQ(BiosEquipmentList() & 0xC1, 0x00);
    options.floppy_drives = 3;
    tree.Boot(options);
    EXPECT_EQ(BiosEquipmentList() & 0xC1, 0x81);

    // The drive's volume label comes from its directory name.
    ASSERT_EQ(DosFindFirst("W:\\*.*", 0x08, &data), kDosOk);
    EXPECT_STREQ(data.name, "ZUVROL-D.OSF");
    EXPECT_EQ(data.attributes, 0x08);
}

TEST(DosFiles, HostPathsAndStartDirectory) {
    Tree tree;
    tree.File("work/Some Dir/file.kur", "k");
    tree.File("home/notes.txt", "n");
    tree.Boot();
    std::string dos;
    ASSERT_TRUE(HostPathToDos(tree.Path("work/Some Dir/file.kur"), &dos));
    EXPECT_TRUE(std::regex_match(dos, std::regex(R"(W:\\WORK\\SO[0-9A-F]{4}~1\\FILE\.KUR)")))
        << dos;
    const std::string dir_alias = dos.substr(8, 8);
    ASSERT_TRUE(HostPathToDos(tree.Path("home/notes.txt"), &dos));
    EXPECT_EQ(dos, "D:\\NOTES.TXT");
    EXPECT_FALSE(HostPathToDos(tree.Path("work/missing.kur"), &dos));
    EXPECT_EQ(ReadDos(("W:\\WORK\\" + dir_alias + "\\FILE.KUR").c_str()), "k");
    EXPECT_EQ(DosGetCurrentDrive(), 'W' - 'A');
    EXPECT_EQ(DosPathToHost((dir_alias + "\\FILE.KUR").c_str()),
              fs::canonical(tree.Path("work/Some Dir/file.kur")).string());
}

TEST(DosFiles, UserFilesArePinnedAndDataFilesSearched) {
    Tree tree;
    tree.File("data/stdsipka.kur", "pointer");
    tree.File("work/VTDFLT.FNT", "local font");
    tree.File("data/vtdflt.fnt", "installed font");
    tree.File("config/zuvrol/q8txtcz.dat", "own texts");
    const std::string data = tree.Path("data");
    const char* directories[] = {data.c_str()};
    DosSetDataDirectories(directories, 1);
    tree.Boot();

    uint16_t handle = 0;
    ASSERT_EQ(DosCreate("zuvrol.cfg", 0, &handle), kDosOk);
    DosClose(handle);
    EXPECT_TRUE(fs::exists(tree.Path("config/zuvrol/zuvrol.cfg")));
    EXPECT_FALSE(fs::exists(tree.Path("work/zuvrol.cfg")));
    ASSERT_EQ(DosCreate("SMAZAT.$$$", 0, &handle), kDosOk);
    DosClose(handle);
    EXPECT_EQ(DosRename("SMAZAT.$$$", "ZUVROL.CFG"), kDosAccessDenied);
    EXPECT_EQ(DosDelete("ZUVROL.CFG"), kDosOk);
    EXPECT_EQ(DosRename("SMAZAT.$$$", "ZUVROL.CFG"), kDosOk);
    EXPECT_TRUE(fs::exists(tree.Path("config/zuvrol/ZUVROL.CFG")));
    EXPECT_EQ(ReadDos("STDSIPKA.KUR"), "pointer");
    EXPECT_EQ(ReadDos("VTDFLT.FNT"), "local font");
    EXPECT_EQ(ReadDos("Q8TXTCZ.DAT"), "own texts");
    EXPECT_EQ(DosOpen("STDSIPKA.KUR", DosOpenMode::ReadWrite, &handle), kDosFileNotFound);
    EXPECT_TRUE(DosMissingDataFiles().empty());

    // Portable: the configuration in the current directory, the data files
    // from there or else the data directories, never from the user's
    // configuration directory.
    MachineOptions portable;
    portable.portable = true;
    tree.Boot(portable);
    ASSERT_EQ(DosCreate("ZUVROL.CFG", 0, &handle), kDosOk);
    DosClose(handle);
    EXPECT_TRUE(fs::exists(tree.Path("work/ZUVROL.CFG")));
    EXPECT_EQ(ReadDos("STDSIPKA.KUR"), "pointer");
    EXPECT_EQ(ReadDos("VTDFLT.FNT"), "local font");
    EXPECT_EQ(ReadDos("Q8TXTCZ.DAT"), "<error>");
    const std::vector<DosMissingDataFile> missing = DosMissingDataFiles();
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].name, "Q8TXTCZ.DAT");
    EXPECT_EQ(missing[0].searched,
              (std::vector<std::string>{fs::canonical(tree.Path("work")).string(),
                                        fs::canonical(data).string()}));
    DosSetDataDirectories(nullptr, 0);
}

}  // namespace

// A process without HOME (a service, a cron job) still keeps its settings
// in the user's home directory, which the password database names.
TEST(DosFiles, WithoutHomeTheHomeDirectoryComesFromThePasswordDatabase) {
    Tree tree;
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    const std::string home = entry->pw_dir;
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    tree.Boot();
    EXPECT_EQ(DosConfigDirectory(), home + "/.config/zuvrol");
    if (fs::is_directory(home)) {
        EXPECT_EQ(DosDriveRoot(4), fs::canonical(home).string());
    }
    // XDG_CONFIG_HOME still wins; a relative one is ignored.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    tree.Boot();
    EXPECT_EQ(DosConfigDirectory(), home + "/.config/zuvrol");
    setenv("XDG_CONFIG_HOME", tree.Path("config").c_str(), 1);
    tree.Boot();
    EXPECT_EQ(DosConfigDirectory(), tree.Path("config") + "/zuvrol");
}

namespace {
int files_changed_calls = 0;
void CountFilesChanged() { ++files_changed_calls; }
}  // namespace

// The web host stores its files after every change the program makes and
// only then, so each service says whether it changed anything.
TEST(DosFiles, EveryChangeAndOnlyAChangeIsReportedToTheHost) {
    Tree tree;
    tree.File("work/OLD.TXT", "old");
    tree.Boot();
    HostHooks hooks;
    hooks.files_changed = CountFilesChanged;
    SetHostHooks(hooks);
    uint16_t handle = 0, done = 0;
    char byte = 0;
    const struct {
        const char* what;
        std::function<uint16_t()> call;
        int reports;
    } cases[] = {
        {"read and close",
         [&] {
             DosOpen("OLD.TXT", DosOpenMode::Read, &handle);
             DosRead(handle, &byte, 1, &done);
             return DosClose(handle);
         },
         0},
        {"create, write and close",
         [&] {
             DosCreate("NEW.TXT", 0, &handle);
             DosWrite(handle, "x", 1, &done);
             return DosClose(handle);
         },
         1},
        {"open for writing and close",
         [&] {
             DosOpen("NEW.TXT", DosOpenMode::ReadWrite, &handle);
             return DosClose(handle);
         },
         1},
        {"rename", [] { return DosRename("NEW.TXT", "RENAMED.TXT"); }, 1},
        {"failed rename", [] { return uint16_t(DosRename("RENAMED.TXT", "OLD.TXT") == 0); }, 0},
        {"delete", [] { return DosDelete("RENAMED.TXT"); }, 1},
        {"failed delete", [] { return uint16_t(DosDelete("NONE.TXT") == 0); }, 0},
        {"make directory", [] { return DosMakeDirectory("SUB"); }, 1},
        {"remove directory", [] { return DosRemoveDirectory("SUB"); }, 1},
    };
    for (const auto& c : cases) {
        files_changed_calls = 0;
        EXPECT_EQ(c.call(), kDosOk) << c.what;
        EXPECT_EQ(files_changed_calls, c.reports) << c.what;
    }
    SetHostHooks(HostHooks{});
}
