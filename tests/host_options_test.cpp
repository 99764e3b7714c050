// The command line: host options fill the machine's options, every other
// word goes to the program, and a mistake is a clear message with exit
// code 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/Options.h"
#include "platform/Machine.h"
#include "tests/support/Support.h"

namespace {

// Puts a program name in front of the words, as a real argv has, and runs the parser on the
// result. The pointers are collected only after the insert, because growing the vector may move
// its strings. They point into the local copy of the words and dangle once this returns, so the
// options may keep only copies. No null pointer ends the array; the count alone bounds it.
host::ParseOutcome Parse(std::vector<std::string> words, host::HostOptions* options,
                         std::string* message) {
    words.insert(words.begin(), "zuvrol");
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    return host::ParseCommandLine(int(argv.size()), argv.data(), options, message);
}

TEST(CommandLine, HostOptionsFillTheMachineOptions) {
    host::HostOptions o;
    std::string message;
    // Values come both as the next word and after an equals sign. In "--drive=F=/" the first sign
    // ends the option name and the second parts the letter from the directory.
    ASSERT_EQ(Parse({"--headless", "--script", "s.txt",      "--screenshot=out.png",
                     "--adapter",  "vbe2",     "--no-mouse", "--heap-kb",
                     "64",         "--scale",  "3",          "--mouse",
                     "absolute",   "--drive",  "e=/tmp",     "--drive=F=/",
                     "--portable", "--xms-kb", "512",        "--no-xms",
                     "--floppies", "2"},
                    &o, &message),
              host::ParseOutcome::Run)
        << message;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.machine.adapter, "vbe2");
    EXPECT_FALSE(o.machine.mouse_present);
    // The option counts in KB and the field in bytes: 64 becomes 65536. The XMS size below stays
    // in KB.
    EXPECT_EQ(o.machine.heap_bytes, 64u * 1024);
    EXPECT_EQ(o.scale, 3);
    EXPECT_EQ(o.mouse, host::MouseMode::Absolute);
    ASSERT_EQ(o.machine.drives.size(), 2u);
    // The letter was given as a lower-case "e" and is stored in upper case.
    EXPECT_EQ(o.machine.drives[0].letter, 'E');
    EXPECT_EQ(o.machine.drives[0].host_directory, "/tmp");
    EXPECT_EQ(o.machine.drives[1].letter, 'F');
    EXPECT_TRUE(o.machine.portable);
    // The size and the presence of XMS are separate fields: --no-xms clears the flag but leaves
    // the 512 given before it.
    EXPECT_EQ(o.machine.xms_kb, 512u);
    EXPECT_FALSE(o.machine.xms_present);
    EXPECT_EQ(o.machine.floppy_drives, 2);
    // An empty list shows that each option took its own value; a value left over would have landed
    // here as a program parameter.
    EXPECT_TRUE(o.parameters.empty());
}

TEST(CommandLine, DefaultsAreTheOrdinaryMachine) {
    host::HostOptions o;
    std::string message;
    ASSERT_EQ(Parse({}, &o, &message), host::ParseOutcome::Run);
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.mouse, host::MouseMode::Relative);
    EXPECT_EQ(o.machine.adapter, "vbe3");
    EXPECT_TRUE(o.machine.mouse_present);
    EXPECT_TRUE(o.machine.xms_present);
    // Compared with a default-constructed record, so a new default heap size needs no change here,
    // unlike the literals above.
    EXPECT_EQ(o.machine.heap_bytes, platform::MachineOptions{}.heap_bytes);
}

TEST(CommandLine, OtherWordsAndAllAfterTheSeparatorGoToTheProgram) {
    host::HostOptions o;
    std::string message;
    // A host option still counts after a program word, and an unknown word with a single dash
    // passes through. The separator itself is dropped, and the --scale behind it leaves the scale
    // at its default of 2.
    ASSERT_EQ(Parse({"sipka.kur", "--headless", "-x", "/p", "--", "--scale", "3"}, &o, &message),
              host::ParseOutcome::Run)
        << message;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.parameters, (std::vector<std::string>{"sipka.kur", "-x", "/p", "--scale", "3"}));
    // The euro sign has no place in code page 852 and the byte FF is never valid UTF-8. Each gives
    // one question mark, although the euro sign takes three bytes.
    EXPECT_EQ(host::Utf8ToCp852("žluť€\xFF"),
              "\xA7"
              "lu"
              "\x9C"
              "??");
}

TEST(CommandLine, ExistingHostPathsReachTheProgramAsDosPaths) {
    ASSERT_TRUE(platform::MachineReset(platform::MachineOptions{}));
    const std::string dir = ZUVROL_BINARY_DIR;
    // CMakeCache.txt stands in every configured build tree, so the first path exists; the second
    // does not and must keep its slashes.
    const std::vector<std::string> dos =
        host::DosParameters({dir + "/CMakeCache.txt", "/no/such/file.kur", "plain.kur", "ř"});
    ASSERT_EQ(dos.size(), 4u);
    // The check starts after the drive letter, so it holds whichever drive the path falls on.
    EXPECT_EQ(dos[0].substr(1, 2), ":\\") << dos[0];
    EXPECT_EQ(dos[0].find('/'), std::string::npos) << dos[0];
    EXPECT_EQ(dos[1], "/no/such/file.kur");
    EXPECT_EQ(dos[2], "plain.kur");
    // Words that are not paths are still converted to code page 852, where this letter is FD.
    EXPECT_EQ(dos[3], "\xFD");
}

TEST(CommandLine, MistakesAreRefusedWithAReason) {
    // Each row pairs a command line with a fragment its message must contain, so the rest of the
    // wording may change freely.
    const struct {
        std::vector<std::string> words;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--scale", "0"}, "--scale"},
        {{"--scale", "two"}, "--scale"},
        {{"--scale"}, "--scale"},
        {{"--heap-kb", "-1"}, "--heap-kb"},
        {{"--mouse", "sideways"}, "--mouse"},
        {{"--adapter", "cga"}, "unknown adapter 'cga'"},
        {{"--drive", "/tmp"}, "X=DIR"},
        {{"--drive", "Q=/no/such/dir"}, "not a directory"},
        {{"--floppies", "5"}, "--floppies"},
        {{"--script", "s.txt"}, "--script needs --headless"},
        // The launcher makes conversions; the editor refuses the ones that
        // reach it instead of starting.
        {{"--convert", "in.kur", "out.cur"}, "zuvrol --convert IN OUT"},
        {{"--convert=in.kur", "out.cur"}, "zuvrol --convert IN OUT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0]);
        // Fresh options for each row, so nothing set by one mistake reaches the next.
        host::HostOptions o;
        std::string message;
        ASSERT_EQ(Parse(c.words, &o, &message), host::ParseOutcome::Error);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("--help"), std::string::npos) << message;
    }
    host::HostOptions o;
    std::string message;
    // Help is an outcome of its own, and its text comes back through the same string as an error
    // message.
    ASSERT_EQ(Parse({"--help"}, &o, &message), host::ParseOutcome::Help);
    EXPECT_NE(message.find("--screenshot"), std::string::npos);
}

TEST(CommandLine, TheExecutableExitsWithCodeTwoOnAMistake) {
    const support::RunResult bad = support::RunExecutable({"--headless", "--scale", "x"});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("--scale"), std::string::npos) << bad.err;

    const support::RunResult script = support::RunProgram({}, "move 1 2\nwiggle\n");
    EXPECT_EQ(script.exit_code, 2);
    EXPECT_NE(script.err.find("script.txt:2: unknown command 'wiggle'"), std::string::npos)
        << script.err;

    const support::RunResult help = support::RunExecutable({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST(CommandLine, VersionAndShortHelpAnswerAndExit) {
    const support::RunResult version = support::RunExecutable({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    const std::string expected = std::string("zuvrol ") + ZUVROL_PROJECT_VERSION;
    // Only the start is compared, so more text may follow the version on its line; the next two
    // checks hold the output to a single line ending in a newline.
    EXPECT_EQ(version.out.compare(0, expected.size(), expected), 0) << version.out;
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1) << version.out;
    EXPECT_EQ(version.out.back(), '\n');

    // -h is --help wherever a host option may stand; after -- it is a
    // parameter like any other.
    const support::RunResult help = support::RunExecutable({"--help"});
    const support::RunResult short_help = support::RunExecutable({"--headless", "-h"});
    EXPECT_EQ(short_help.exit_code, 0);
    EXPECT_EQ(short_help.out, help.out);
    host::HostOptions o;
    std::string message;
    ASSERT_EQ(Parse({"--", "-h"}, &o, &message), host::ParseOutcome::Run);
    EXPECT_EQ(o.parameters, std::vector<std::string>{"-h"});

    // The help lists its groups in the order of the README and the manual.
    size_t at = 0;
    // Each search starts at the last heading found, so a heading that stands too early is missed
    // and reported. The position then stays put, and the later groups are still checked. The
    // newlines on both sides make the heading fill its whole line.
    for (const char* group : {"Window:", "Headless runs:", "Files:", "Emulated machine:",
                              "Conversion:", "Information:"}) {
        const size_t found = help.out.find(std::string("\n") + group + "\n", at);
        EXPECT_NE(found, std::string::npos) << group << " missing or out of order";
        if (found != std::string::npos) at = found;
    }
}

}  // namespace
