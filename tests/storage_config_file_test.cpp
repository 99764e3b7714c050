// Reading and rewriting the configuration file through the DOS file
// service: where the file lives, the whole-file rewrites compared byte for
// byte with tests/fixtures/config, hostile files, and the rule that a
// failing rewrite never loses the old file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/DosFiles.h"
#include "platform/Heap.h"
#include "platform/HostFiles.h"
#include "platform/Machine.h"
#include "storage/Config.h"
#include "storage/ConfigIo.h"
#include "tests/support/Support.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace storage;

namespace {

std::string ReadHostFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteHostFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Fixture(const std::string& name) {
    return ReadHostFile(fs::path(ZUVROL_SOURCE_DIR) / "tests/fixtures/config" / name);
}

// The "[mys]" description with the values of the worked example.
struct MouseKeys {
    uint16_t x = 50, y = 60;
    uint8_t scaling = 1, swap = 0;
    ConfigFile file;
    MouseKeys() {
        ConfigInit(file);
        ConfigAddSection("[mys]", file);
        ConfigAddKey("x-citlivost", &x, CfgUInt16, file);
        ConfigAddKey("y-citlivost", &y, CfgUInt16, file);
        ConfigAddKey("korekce pohybu", &scaling, CfgBool, file);
        ConfigAddKey("zamena tlacitek", &swap, CfgBool, file);
    }
    ~MouseKeys() { ConfigFree(file); }
};

class ConfigFileTest : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root_ / "work");
        fs::create_directories(root_ / "home");
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
        Reset(false);
    }
    void TearDown() override {
        EXPECT_EQ(platform::DosOpenHandleCount(), 0);
        ConfigUnitInit();
    }
    void Reset(bool portable) {
        platform::MachineOptions options;
        options.portable = portable;
        options.host_current_directory = (root_ / "work").string();
        ASSERT_TRUE(platform::MachineReset(options));
        ConfigUnitInit();
        SetConfigFileName("ZUVROL.CFG");
    }
    fs::path ConfigPath() const { return root_ / "xdg/zuvrol/ZUVROL.CFG"; }
    fs::path TempPath() const { return root_ / "xdg/zuvrol/smazat.$$$"; }
    std::string Config() const { return ReadHostFile(ConfigPath()); }
    void SetConfig(const std::string& bytes) const { WriteHostFile(ConfigPath(), bytes); }

    support::TempDir temp_{"zuvrol-config"};
    const fs::path root_ = temp_.path;
};

TEST_F(ConfigFileTest, WorkedRewriteAndNewFile) {
    SetConfig(Fixture("worked.before.cfg"));
    {
        MouseKeys keys;
        ConfigWrite("ZUVROL.CFG", keys.file);
    }
    EXPECT_EQ(Config(), Fixture("worked.after.cfg"));
    EXPECT_FALSE(fs::exists(TempPath()));

    fs::remove(ConfigPath());
    {
        MouseKeys keys;
        ConfigWrite("ZUVROL.CFG", keys.file);
    }
    EXPECT_EQ(Config(), Fixture("new.after.cfg"));
    // Nothing is left in the working directory: both names are pinned to
    // the configuration directory.
    EXPECT_TRUE(fs::is_empty(root_ / "work"));
}

TEST_F(ConfigFileTest, EdgeLinesReadAndRewritten) {
    SetConfig(Fixture("edges.before.cfg"));
    MouseKeys keys;
    keys.x = keys.y = 0;
    keys.scaling = keys.swap = 7;
    ConfigRead("ZUVROL.CFG", keys.file);
    // A key line before any section counts for the section current when
    // reading began, a repeated section is applied again, and the line of
    // spaces ends the section, so "x-citlivost=3" after it is ignored.
    EXPECT_EQ(keys.x, 2);
    EXPECT_EQ(keys.y, 4);
    EXPECT_EQ(keys.scaling, 7);
    EXPECT_EQ(keys.swap, 7);
    EXPECT_EQ(keys.file.current_section, keys.file.first_section);

    keys.x = 50, keys.y = 60, keys.scaling = 1, keys.swap = 0;
    ConfigWrite("ZUVROL.CFG", keys.file);
    EXPECT_EQ(Config(), Fixture("edges.after.cfg"));
    EXPECT_EQ(keys.file.current_section, keys.file.first_section);

    // The old value in the repeated section is read back later and wins.
    ConfigRead("ZUVROL.CFG", keys.file);
    EXPECT_EQ(keys.x, 50);
    EXPECT_EQ(keys.y, 4);
}

TEST_F(ConfigFileTest, SmallRewrites) {
    struct Case {
        const char* what;
        std::string before, after;
    };
    const std::string keys_50_60 =
        "x-citlivost=50\r\ny-citlivost=60\r\nkorekce pohybu=1\r\nzamena tlacitek=0\r\n";
    const Case cases[] = {
        {"missing keys go before the next section, after its comments",
         "[mys]\r\nx-citlivost=1\r\n\r\n;next\r\n[VESA]\r\nfrekvence=0\r\n",
         "[mys]\r\nx-citlivost=50\r\n\r\n;next\r\ny-citlivost=60\r\nkorekce pohybu=1\r\n"
         "zamena tlacitek=0\r\n[VESA]\r\nfrekvence=0\r\n"},
        {"a file without the section gets it appended after an empty line",
         "[VESA]\r\nfrekvence=75\r\n", "[VESA]\r\nfrekvence=75\r\n\r\n[mys]\r\n" + keys_50_60},
        {"1Ah ends the file; what follows it is not part of it",
         "[mys]\r\n\x1A"
         "junk=1\r\n",
         "[mys]\r\n" + keys_50_60},
        {"a CR LF split across two reads is one line end", std::string(511, ';') + "\r\n[mys]\r\n",
         std::string(255, ';') + "\r\n[mys]\r\n" + keys_50_60},
        {"an empty file", "", "\r\n[mys]\r\n" + keys_50_60},
        {"unregistered keys and values with separators stay", "[mys]\r\nbarva=3;=x\r\n",
         "[mys]\r\nbarva=3;=x\r\n" + keys_50_60},
    };
    for (const Case& c : cases) {
        SetConfig(c.before);
        MouseKeys keys;
        ConfigWrite("ZUVROL.CFG", keys.file);
        EXPECT_EQ(Config(), c.after) << c.what;
    }
}

TEST_F(ConfigFileTest, OwnersOfDifferentSectionsKeepEachOther) {
    uint16_t rate = 75;
    ConfigFile vesa;
    ConfigInit(vesa);
    ConfigAddSection("[VESA]", vesa);
    ConfigAddKey("frekvence", &rate, CfgUInt16, vesa);
    ConfigWrite("ZUVROL.CFG", vesa);
    {
        MouseKeys keys;
        ConfigWrite("ZUVROL.CFG", keys.file);
    }
    rate = 85;
    ConfigWrite("ZUVROL.CFG", vesa);
    EXPECT_EQ(Config(),
              "\r\n[VESA]\r\nfrekvence=85\r\n\r\n[mys]\r\nx-citlivost=50\r\n"
              "y-citlivost=60\r\nkorekce pohybu=1\r\nzamena tlacitek=0\r\n");
    rate = 0;
    ConfigRead("ZUVROL.CFG", vesa);
    EXPECT_EQ(rate, 85);
    MouseKeys keys;
    keys.x = 0;
    ConfigRead("ZUVROL.CFG", keys.file);
    EXPECT_EQ(keys.x, 50);
    ConfigFree(vesa);
}

TEST_F(ConfigFileTest, PortableKeepsTheFileInTheCurrentDirectory) {
    Reset(true);
    MouseKeys keys;
    ConfigWrite("ZUVROL.CFG", keys.file);
    EXPECT_EQ(ReadHostFile(root_ / "work/ZUVROL.CFG"), Fixture("new.after.cfg"));
    EXPECT_FALSE(fs::exists(root_ / "xdg"));
    EXPECT_FALSE(fs::exists(root_ / "work/smazat.$$$"));
}

TEST_F(ConfigFileTest, NothingToDoLeavesTheFileAlone) {
    SetConfig("[mys]\r\nx-citlivost=1\r\n");
    ConfigFile empty;
    ConfigInit(empty);
    ConfigWrite("ZUVROL.CFG", empty);
    EXPECT_EQ(Config(), "[mys]\r\nx-citlivost=1\r\n");
    EXPECT_FALSE(fs::exists(TempPath()));

    // A missing file leaves the variables at their defaults.
    fs::remove(ConfigPath());
    MouseKeys keys;
    ConfigRead("ZUVROL.CFG", keys.file);
    EXPECT_EQ(keys.x, 50);
    EXPECT_EQ(keys.scaling, 1);

    // When the temporary file cannot be created the rewrite does nothing.
    SetConfig("old\r\n");
    fs::create_directories(TempPath());
    ConfigWrite("ZUVROL.CFG", keys.file);
    EXPECT_EQ(Config(), "old\r\n");
}

TEST_F(ConfigFileTest, Registration) {
    const size_t free_before = platform::HeapMemAvail();
    uint16_t a = 1, b = 2;
    uint8_t flag = 0;
    ConfigFile file;
    ConfigInit(file);
    ConfigAddSection("  [mys]  ", file);
    ConfigAddKey("", &a, CfgUInt16, file);     // no name
    ConfigAddKey("   ", &a, CfgUInt16, file);  // spaces only
    ConfigAddKey("null", nullptr, CfgUInt16, file);
    ConfigAddKey("a", &a, CfgUInt16, file);
    ConfigAddKey("b", &b, CfgUInt16, file);
    ConfigAddKey(" A ", &flag, CfgBool, file);  // rebinds "a" and moves it last
    ConfigAddKey("gone", &b, CfgUInt16, file);
    ConfigRemoveKey("GONE", file);
    ConfigAddSection("[MYS]", file);  // the same section again
    ConfigAddKey("c", &a, CfgUInt16 | CfgNoWrite, file);
    ASSERT_NE(file.first_section, nullptr);
    EXPECT_EQ(ConfigSectionName(file.first_section), "[mys]");
    EXPECT_EQ(file.first_section->next, nullptr);
    std::string names;
    for (const ConfigKey* k = file.first_section->first_key; k; k = k->next) {
        names += std::string(ConfigKeyName(k)) + ",";
    }
    EXPECT_EQ(names, "b,A,c,");

    SetConfig("[mys]\r\nc=5\r\nc=6\r\na=y\r\n");
    ConfigRead("ZUVROL.CFG", file);
    EXPECT_EQ(a, 6);  // read although never written; the last occurrence wins
    EXPECT_EQ(flag, 1);
    ConfigWrite("ZUVROL.CFG", file);
    EXPECT_EQ(Config(), "[mys]\r\n\r\n\r\nA=1\r\nb=2\r\n");

    ConfigFree(file);
    EXPECT_EQ(file.first_section, nullptr);
    EXPECT_EQ(platform::HeapMemAvail(), free_before);

    // With no room on the heap the section is skipped and its keys with it.
    platform::HeapReset(16);
    ConfigInit(file);
    ConfigAddSection("[a long section name]", file);
    ConfigAddKey("a", &a, CfgUInt16, file);
    EXPECT_EQ(file.first_section, nullptr);
    EXPECT_EQ(file.current_section, nullptr);
}

TEST_F(ConfigFileTest, HostileFiles) {
    // A 10 MB line, a value of 300 digits, nine hex digits, 10,000
    // sections: each is read and rewritten without harm to the rest.
    std::string big = "[mys]\r\nx-citlivost=" + std::string(300, '7') + "\r\n";
    big += "y-citlivost=$123456789\r\n";
    // Cut to 255 characters the long line holds no "=": a section line
    // that names no section.
    big += std::string(10 << 20, 'z') + "=1\r\n";
    std::string sections;
    for (int i = 0; i < 10000; ++i) sections += "[s" + std::to_string(i) + "]\r\nk=v\r\n";
    big += sections + "[mys]\r\nkorekce pohybu=0\r\n";
    SetConfig(big);

    MouseKeys keys;
    ConfigRead("ZUVROL.CFG", keys.file);
    EXPECT_EQ(keys.x, 50);
    EXPECT_EQ(keys.y, 60);
    EXPECT_EQ(keys.scaling, 0);

    keys.scaling = 1;
    ConfigWrite("ZUVROL.CFG", keys.file);
    EXPECT_EQ(Config(),
              "[mys]\r\nx-citlivost=50\r\ny-citlivost=60\r\nkorekce pohybu=1\r\n"
              "zamena tlacitek=0\r\n" +
                  std::string(255, 'z') + "\r\n" + sections + "[mys]\r\nkorekce pohybu=0\r\n");
}

// Read faults over the DOS calls: the n-th read of the old file fails, or
// its close does.
struct ReadFaults {
    int reads_until_fault = -1;
    bool fail_close = false;
};
ReadFaults read_faults;

uint16_t FaultyRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    if (read_faults.reads_until_fault-- == 0) return platform::kDosAccessDenied;
    return platform::DosRead(handle, buffer, count, done);
}
uint16_t FaultyClose(uint16_t handle) {
    const uint16_t error = platform::DosClose(handle);
    return read_faults.fail_close ? platform::kDosAccessDenied : error;
}

// The replacement's host calls: the n-th (from 1) fails, and the kinds of
// calls made are recorded.
struct HostFaults {
    static inline int calls = 0, fail_at = 0;
    static inline std::string steps;
    static int Hook(platform::ReplaceStep step) {
        steps += std::string(platform::ReplaceStepName(step)) + " ";
        return ++calls == fail_at ? EIO : 0;
    }
    explicit HostFaults(int n) {
        calls = 0;
        fail_at = n;
        steps.clear();
        platform::SetReplaceFaultHook(Hook);
    }
    ~HostFaults() { platform::SetReplaceFaultHook(nullptr); }
};

TEST_F(ConfigFileTest, AFailedRewriteKeepsTheOldFile) {
    // Long enough to be read in several blocks.
    std::string old = "[VESA]\r\nfrekvence=75\r\n";
    for (int i = 0; i < 1000; ++i) old += "barva" + std::to_string(i) + "=3\r\n";
    MouseKeys keys;
    SetConfig(old);
    {
        HostFaults none(0);
        ConfigWrite("ZUVROL.CFG", keys.file);
        EXPECT_EQ(HostFaults::steps, "create write flush close rename directory-flush ");
    }
    const std::string rewritten = Config();
    ASSERT_NE(rewritten, old);

    // Every host call of the replacement fails in turn: the old file stays
    // whole (the directory flush comes after the rename, so there the new
    // one is), and no temporary file is left.
    for (int n = 1; n <= platform::kReplaceStepCount; ++n) {
        SetConfig(old);
        HostFaults faults(n);
        ConfigWrite("ZUVROL.CFG", keys.file);
        EXPECT_EQ(Config(), n == platform::kReplaceStepCount ? rewritten : old) << "call " << n;
        EXPECT_FALSE(fs::exists(TempPath())) << "call " << n;
    }

    // An old file that cannot be read to its end is never replaced.
    ConfigUnit().files.Read = FaultyRead;
    ConfigUnit().files.Close = FaultyClose;
    for (int n = 0; n < 3; ++n) {
        read_faults = ReadFaults{n, false};
        SetConfig(old);
        ConfigWrite("ZUVROL.CFG", keys.file);
        EXPECT_EQ(Config(), old) << "read " << n;
    }
    read_faults = ReadFaults{-1, true};
    ConfigWrite("ZUVROL.CFG", keys.file);
    EXPECT_EQ(Config(), old);
    read_faults = ReadFaults{};
    ConfigWrite("ZUVROL.CFG", keys.file);
    EXPECT_EQ(Config(), rewritten);
    EXPECT_FALSE(fs::exists(TempPath()));
}

TEST_F(ConfigFileTest, AnUnchangedFileIsNotWrittenAndALeftoverIsRemoved) {
    MouseKeys keys;
    ConfigWrite("ZUVROL.CFG", keys.file);
    struct stat before {};
    ASSERT_EQ(stat(ConfigPath().c_str(), &before), 0);
    {
        HostFaults faults(0);
        ConfigWrite("ZUVROL.CFG", keys.file);
        EXPECT_EQ(HostFaults::steps, "");
    }
    struct stat after {};
    ASSERT_EQ(stat(ConfigPath().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);

    // What a killed rewrite left is removed, not taken for the settings.
    WriteHostFile(TempPath(), "[mys]\r\nx-citlivost=1\r\n");
    ConfigRemoveLeftover();
    EXPECT_FALSE(fs::exists(TempPath()));
    EXPECT_EQ(Config(), Fixture("new.after.cfg"));
    ConfigRemoveLeftover();  // nothing there: nothing happens
    EXPECT_EQ(Config(), Fixture("new.after.cfg"));
}

TEST_F(ConfigFileTest, AFullFileSystemKeepsTheOldFile) {
    // The file-size limit makes the file system refuse to grow a file past
    // 64 bytes, as a full disk would.
    const std::string old = "[VESA]\r\nfrekvence=75\r\n";
    SetConfig(old);
    MouseKeys keys;
    common::ShortText long_text(std::string(200, 't'));
    ConfigAddKey("poznamka", &long_text, CfgText, keys.file);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ConfigWrite("ZUVROL.CFG", keys.file);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(Config(), old);
    ConfigWrite("ZUVROL.CFG", keys.file);
    EXPECT_NE(Config().find("poznamka=" + std::string(200, 't')), std::string::npos);
}

}  // namespace
