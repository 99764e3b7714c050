// The installation as a user gets it: the build tree installed with
// "cmake --install" into a staging directory, the tree then moved elsewhere,
// the installed program run from an empty directory, and the installed
// desktop entry, metadata, manual page, file type and icons checked by the
// tools that read them on a desktop. A checker that is not installed skips
// its test.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Support.h"
#include "tests/support/Toolkit.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Installed : public ::testing::Test {
  protected:
    support::TempDir temp_{"zuvrol-install"};
    const std::string root_ = temp_.path;  // holds the moved tree and the working directories
    fs::path prefix_;                      // the moved installation, as /usr would be

    void SetUp() override {
        const support::RunResult install = support::RunCommand(
            {ZUVROL_CMAKE_COMMAND, "--install", ZUVROL_BINARY_DIR, "--prefix", "/usr"}, root_,
            {"DESTDIR=" + root_ + "/stage"});
        ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
        // Moved, so that nothing can be found through where it was put.
        fs::rename(root_ + "/stage/usr", root_ + "/moved");
        prefix_ = root_ + "/moved";
    }
    // A fresh empty directory to run in (also the run's home).
    std::string EmptyDirectory(const std::string& name) const {
        const std::string dir = root_ + "/" + name;
        fs::create_directories(dir);
        return dir;
    }
    // The installed program, headless: Esc leaves the file dialog of a
    // start without a cursor file, then the pointer rests over the grid.
    support::RunResult RunInstalled(const std::string& dir,
                                    const std::vector<std::string>& options = {}) const {
        std::ofstream(dir + "/script.txt") << "key Esc\nmove 300 400\n";
        std::vector<std::string> command = {(prefix_ / "bin/zuvrol").string(),
                                            "--headless",
                                            "--script",
                                            "script.txt",
                                            "--screenshot",
                                            "out.png"};
        command.insert(command.end(), options.begin(), options.end());
        return support::RunCommand(command, dir);
    }
    static host::Picture HelpPanel(const std::string& dir) {
        return support::Crop(support::ReadIndexedPng(dir + "/out.png"), 482, 0, 639, 479);
    }
    fs::path Share(const std::string& relative) const { return prefix_ / "share" / relative; }
};

TEST_F(Installed, TheMovedProgramFindsItsDataFromAnyDirectory) {
    // Every data file of the build is installed beside the program.
    for (const auto& entry : fs::directory_iterator(ZUVROL_BUILD_DATA_DIR)) {
        EXPECT_TRUE(fs::is_regular_file(Share("zuvrol") / entry.path().filename()))
            << entry.path().filename() << " is not installed";
    }
    const std::string dir = EmptyDirectory("plain");
    const support::RunResult run = RunInstalled(dir);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(support::MatchesGolden("editor_help_panel", HelpPanel(dir)));

    // Portable: the configuration lands in the current directory, the data
    // files still come from the installation.
    const std::string portable = EmptyDirectory("portable");
    const support::RunResult portable_run = RunInstalled(portable, {"--portable"});
    EXPECT_EQ(portable_run.exit_code, 0);
    EXPECT_EQ(portable_run.err, "");
    EXPECT_TRUE(fs::exists(portable + "/ZUVROL.CFG"));
    EXPECT_TRUE(support::MatchesGolden("editor_help_panel", HelpPanel(portable)));
}

TEST_F(Installed, AMissingDataFileIsNamedWithThePlacesLookedIn) {
    fs::remove(Share("zuvrol/stdsipka.kur"));
    const std::string dir = EmptyDirectory("missing");
    const support::RunResult run = RunInstalled(dir);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "zuvrol: the data file stdsipka.kur is missing (looked in " +
                           fs::canonical(dir).string() + ", " + dir + "/zuvrol, " +
                           fs::canonical(Share("zuvrol")).string() + ")\n");
    // The rest of the interface is there: the texts are drawn.
    EXPECT_TRUE(support::MatchesGolden("editor_help_panel", HelpPanel(dir)));

    const support::RunResult portable = RunInstalled(EmptyDirectory("portable"), {"--portable"});
    EXPECT_NE(portable.err.find("stdsipka.kur"), std::string::npos) << portable.err;
    EXPECT_EQ(portable.err.find("/portable/zuvrol"), std::string::npos)
        << "a portable run does not look in the configuration directory: " << portable.err;
}

TEST_F(Installed, TheDesktopEntryOpensCursorFilesOfTheRegisteredType) {
    const fs::path entry = Share("applications/zuvrol.desktop");
    const std::string text = ReadText(entry);
    EXPECT_NE(text.find("\nExec=zuvrol %f\n"), std::string::npos);
    EXPECT_NE(text.find("\nIcon=zuvrol\n"), std::string::npos);
    EXPECT_NE(text.find("\nMimeType=image/x-zuvrol-cursor;\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex("\nCategories=Graphics;[^\n]*\n")));
    EXPECT_TRUE(std::regex_search(text, std::regex("\nKeywords=[^\n]*pixel art;[^\n]*\n")));
    if (!support::HaveCommand("desktop-file-validate")) GTEST_SKIP() << "no desktop-file-validate";
    const support::RunResult check =
        support::RunCommand({"desktop-file-validate", entry.string()}, root_);
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_EQ(check.out + check.err, "");
}

TEST_F(Installed, TheFileTypeKnowsCursorFilesByName) {
    if (!support::HaveCommand("update-mime-database")) GTEST_SKIP() << "no update-mime-database";
    // A database of this one package, built as a desktop builds its own.
    const fs::path mime = root_ + "/mime";
    fs::create_directories(mime / "packages");
    fs::copy_file(Share("mime/packages/zuvrol.xml"), mime / "packages/zuvrol.xml");
    const support::RunResult update =
        support::RunCommand({"update-mime-database", mime}, root_, {"XDG_DATA_DIRS=" + root_});
    ASSERT_EQ(update.exit_code, 0) << update.out << update.err;
    EXPECT_EQ(update.err, "");
    const std::string globs = ReadText(mime / "globs2");
    EXPECT_NE(globs.find(":image/x-zuvrol-cursor:*.kur\n"), std::string::npos) << globs;
    EXPECT_NE(globs.find(":image/x-zuvrol-cursor:*.KUR:cs\n"), std::string::npos) << globs;
    EXPECT_FALSE(fs::exists(mime / "magic") &&
                 ReadText(mime / "magic").find("zuvrol") != std::string::npos)
        << "cursor files have no signature to match";
}

TEST_F(Installed, TheMetadataValidates) {
    if (!support::HaveCommand("appstreamcli")) GTEST_SKIP() << "no appstreamcli";
    const fs::path metainfo = Share("metainfo/cz.zuvrol.Zuvrol.metainfo.xml");
    ASSERT_TRUE(fs::exists(metainfo));
    const support::RunResult check =
        support::RunCommand({"appstreamcli", "validate", "--no-net", metainfo.string()}, root_);
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

TEST_F(Installed, TheManualRendersCleanlyAndNamesEveryOption) {
    if (!support::HaveCommand("man")) GTEST_SKIP() << "no man";
    const fs::path page = Share("man/man1/zuvrol.1");
    const support::RunResult man =
        support::RunCommand({"man", "--warnings", "-l", page.string()}, root_, {"MANWIDTH=200"});
    EXPECT_EQ(man.exit_code, 0);
    EXPECT_EQ(man.err, "") << "warnings of the manual page";
    // Every option the program lists is documented. Rendered text hyphenates
    // at line ends, so the page is searched with them joined again.
    const std::string rendered = std::regex_replace(man.out, std::regex("‐\n *"), "");
    const support::RunResult help =
        support::RunCommand({(prefix_ / "bin/zuvrol").string(), "--help"}, root_);
    std::set<std::string> options;
    const std::regex option("--[a-z][a-z0-9-]*");
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option);
         it != std::sregex_iterator(); ++it) {
        options.insert(it->str());
    }
    EXPECT_GE(options.size(), 15u) << help.out;
    for (const std::string& name : options) {
        EXPECT_NE(rendered.find(name), std::string::npos) << name << " is not in the manual";
    }
    for (const char* section : {"KEYS", "SCRIPTS", "CONVERSION", "FILES", "EXIT STATUS"}) {
        EXPECT_NE(rendered.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    }
}

TEST_F(Installed, EachIconHasTheSizeOfItsDirectory) {
    for (const int size : {16, 32, 48, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = Share("icons/hicolor/" + name + "/apps/zuvrol.png");
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, icon.c_str())) << icon << image.message;
        EXPECT_EQ(image.width, png_uint_32(size)) << icon;
        EXPECT_EQ(image.height, png_uint_32(size)) << icon;
        png_image_free(&image);
    }
}

}  // namespace
