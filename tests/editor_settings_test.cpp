// The editor's start-up over a prepared configuration directory, as a user
// who edited ZUVROL.CFG by hand would meet it: the refresh rate asked for is
// checked against the monitor, the prompt answers it when the monitor says
// nothing, and the rate in force is always written back into "[VESA]"
// without disturbing the rest of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/Support.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct RateCase {
    const char* name;
    const char* adapter;
    const char* asked;    // frekvence in the prepared file
    const char* script;   // the prompt's answer (if any), then the start-up dialog's Esc
    const char* written;  // frekvence afterwards
    bool prompt;          // the text screen asked about the rate
};

TEST(EditorSettingsTest, TheRateInForceIsWrittenBackAndTheRestOfTheFileKept) {
    const RateCase cases[] = {
        // The virtual monitor of vbe3 lists 640 x 480 at 75 Hz.
        {"monitor confirms", "vbe3", "75", "key Esc\nkey Esc\n", "75", false},
        // VBE 2.0 has no refresh control: the file says 0 afterwards.
        {"no VBE 3.0", "vbe2", "75", "key Esc\nkey Esc\n", "0", false},
        // No DDC answer: Enter takes the default timing, R keeps the rate.
        {"prompt Enter", "noddc", "75", "key Enter\nkey Esc\nkey Esc\n", "0", true},
        {"prompt R", "noddc", "72", "key x\nkey R\nkey Esc\nkey Esc\n", "72", true},
        {"default asked", "vbe3", "0", "key Esc\nkey Esc\n", "0", false},
    };
    const std::string other = "[barvy]\r\npero=12\r\n";
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const support::RunResult run =
            support::RunExecutable({"--headless", "--script", "script.txt", "--adapter", c.adapter},
                                   {}, [&](const std::string& dir) {
                                       std::ofstream(dir + "/script.txt") << c.script;
                                       fs::create_directories(dir + "/zuvrol");
                                       std::ofstream(dir + "/zuvrol/ZUVROL.CFG", std::ios::binary)
                                           << other << "[VESA]\r\nfrekvence=" << c.asked << "\r\n";
                                   });
        EXPECT_EQ(run.exit_code, 0) << run.err;
        const std::string config = Read(run.Path("zuvrol/ZUVROL.CFG"));
        EXPECT_NE(config.find(other), std::string::npos) << config;
        EXPECT_NE(config.find(std::string("[VESA]\r\nfrekvence=") + c.written + "\r\n"),
                  std::string::npos)
            << config;
        EXPECT_EQ(run.out.find("Vas monitor bud nema rozhrani DDC") != std::string::npos, c.prompt)
            << run.out;
        // Nothing but the settings stays behind in the configuration directory.
        EXPECT_FALSE(fs::exists(run.Path("zuvrol/smazat.$$$")));
    }
}

TEST(EditorSettingsTest, EscAtTheRatePromptEndsAtOnceAndKeepsTheFile) {
    const std::string prepared = "[VESA]\r\nfrekvence=90\r\n[mys]\r\nx-citlivost=30\r\n";
    const support::RunResult run = support::RunExecutable(
        {"--headless", "--script", "script.txt", "--adapter", "noddc"}, {},
        [&](const std::string& dir) {
            std::ofstream(dir + "/script.txt") << "key Esc\n";
            fs::create_directories(dir + "/zuvrol");
            std::ofstream(dir + "/zuvrol/ZUVROL.CFG", std::ios::binary) << prepared;
        });
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("R - presto zkusit nastavit zadanou frekvenci 90 Hz"), std::string::npos)
        << run.out;
    EXPECT_EQ(Read(run.Path("zuvrol/ZUVROL.CFG")), prepared);
}

}  // namespace
