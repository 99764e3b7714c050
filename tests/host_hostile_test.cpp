// zuvrol --convert in hostile places: under a file-size limit, with names
// that hold control characters, killed at every step of a write, under
// other umasks, and in directories another user can write.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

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

support::RunResult Convert(const std::vector<std::string>& args,
                           const std::vector<std::pair<std::string, Bytes>>& files,
                           const std::vector<std::string>& env = {}) {
    std::vector<std::string> all = {"--convert"};
    all.insert(all.end(), args.begin(), args.end());
    return support::RunExecutable(all, env, [&](const std::string& dir) {
        for (const auto& [name, bytes] : files) support::WriteBytes(dir + "/" + name, bytes);
    });
}

// Every entry of a directory, hidden ones included, but the run's captured
// output.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::erase(names, ".stdout");
    std::erase(names, ".stderr");
    std::sort(names.begin(), names.end());
    return names;
}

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
        const auto run = Convert(c.args, {{"in.kur", LargeKur()}});
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_EQ(run.signal, 0) << "ended by SIGXFSZ";
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        EXPECT_EQ(run.err.rfind(std::string("zuvrol: ") + c.out, 0), 0u) << run.err;
        EXPECT_EQ(Names(run.dir), (std::vector<std::string>{"in.kur"}));
    }
}

// A name holding a newline or an escape is shown escaped in its one line.
TEST(HostHostileTest, ControlCharactersInNamesAreShownEscapedOnOneLine) {
    const std::string in = "a\nb\x1b[31mc\x7f\xff.kur";
    const auto run = Convert({in, "out.cur"}, {});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("a\\nb\\x1b[31mc\\x7f\\xff.kur"), std::string::npos) << run.err;
    // UTF-8 names stay as they are.
    const auto named = Convert({"kurzor\xc5\xa1.kur", "out.cur"}, {});
    EXPECT_NE(named.err.find("kurzor\xc5\xa1.kur"), std::string::npos) << named.err;
    const auto usage = Convert({"in.kur", "out\n.bmp"}, {});
    EXPECT_EQ(usage.exit_code, 2);
    EXPECT_NE(usage.err.find("out\\n.bmp"), std::string::npos) << usage.err;
    EXPECT_EQ(Lines(usage.err), 2u) << usage.err;  // the message and the --help hint
}

}  // namespace
