// Reading and rewriting the configuration file through the DOS file
// service: where the file lives, the whole-file rewrites compared byte for
// byte with tests/fixtures/config, hostile files, and the rule that a
// failing rewrite never loses the old file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/DosFiles.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "storage/Config.h"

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
        char pattern[] = "/tmp/zuvrol-config-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::create_directories(root_ / "work");
        fs::create_directories(root_ / "home");
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
        Reset(false);
    }
    void TearDown() override {
        EXPECT_EQ(platform::DosOpenHandleCount(), 0);
        ConfigUnitInit();
        fs::remove_all(root_);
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

    fs::path root_;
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

// A fault seam over the DOS file calls: the n-th write of the rewrite is
// cut short (a full disk) or refused, the temporary file's close or a read
// of the old file fails.
struct Faults {
    int writes_until_fault = -1;
    bool refuse = false;
    bool fail_temp_close = false;
    bool fail_commit = false;
    int reads_until_fault = -1;
    uint16_t temp_handle = 0xFFFF;
    int writes = 0;
};
Faults faults;

uint16_t FaultyWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    ++faults.writes;
    if (faults.writes_until_fault-- == 0) {
        if (faults.refuse) {
            *done = 0;
            return platform::kDosAccessDenied;
        }
        return platform::DosWrite(handle, buffer, uint16_t(count / 2), done);
    }
    return platform::DosWrite(handle, buffer, count, done);
}
uint16_t FaultyRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    if (faults.reads_until_fault-- == 0) return platform::kDosAccessDenied;
    return platform::DosRead(handle, buffer, count, done);
}
uint16_t RecordingCreate(const char* name, uint8_t attributes, uint16_t* handle) {
    const uint16_t error = platform::DosCreate(name, attributes, handle);
    faults.temp_handle = *handle;
    return error;
}
uint16_t FaultyClose(uint16_t handle) {
    const uint16_t error = platform::DosClose(handle);
    return faults.fail_temp_close && handle == faults.temp_handle ? platform::kDosAccessDenied
                                                                  : error;
}

uint16_t FaultyCommit(uint16_t handle) {
    return faults.fail_commit ? platform::kDosAccessDenied : platform::DosCommit(handle);
}

TEST_F(ConfigFileTest, AFailedRewriteKeepsTheOldFile) {
    // Long enough for the rewrite to write its output in several blocks.
    std::string old = "[VESA]\r\nfrekvence=75\r\n";
    for (int i = 0; i < 300; ++i) old += "barva" + std::to_string(i) + "=3\r\n";
    ConfigFileHooks& hooks = ConfigUnit().files;
    hooks.Write = FaultyWrite;
    hooks.Read = FaultyRead;
    hooks.Create = RecordingCreate;
    hooks.Close = FaultyClose;
    hooks.Commit = FaultyCommit;

    faults = Faults{};
    SetConfig(old);
    MouseKeys keys;
    ConfigWrite("ZUVROL.CFG", keys.file);
    const int writes = faults.writes;
    ASSERT_GT(writes, 3);
    const std::string rewritten = Config();

    for (const bool refuse : {false, true}) {
        for (int n = 0; n < writes; ++n) {
            faults = Faults{};
            faults.writes_until_fault = n;
            faults.refuse = refuse;
            SetConfig(old);
            ConfigWrite("ZUVROL.CFG", keys.file);
            EXPECT_EQ(Config(), old) << "write " << n << (refuse ? " refused" : " cut short");
        }
    }
    for (int n = 0; n < 3; ++n) {
        faults = Faults{};
        faults.reads_until_fault = n;
        SetConfig(old);
        ConfigWrite("ZUVROL.CFG", keys.file);
        EXPECT_EQ(Config(), old) << "read " << n;
    }
    faults = Faults{};
    faults.fail_temp_close = true;
    SetConfig(old);
    ConfigWrite("ZUVROL.CFG", keys.file);
    EXPECT_EQ(Config(), old);
    // Not on the disk yet: the old file stays.
    faults = Faults{};
    faults.fail_commit = true;
    SetConfig(old);
    ConfigWrite("ZUVROL.CFG", keys.file);
    EXPECT_EQ(Config(), old);

    // The temporary file left behind is emptied and reused next time.
    faults = Faults{};
    ConfigWrite("ZUVROL.CFG", keys.file);
    EXPECT_EQ(Config(), rewritten);
    EXPECT_FALSE(fs::exists(TempPath()));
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
