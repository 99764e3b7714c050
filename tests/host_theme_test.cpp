// Sets of pointers as a user makes them with zuvrol --convert: Xcursor
// themes read back by libXcursor the way desktops look pointers up, Windows
// schemes read by icotool and parsed here, sheets and shadows against
// golden pictures, and the refusals of bad input. The drawings are text
// files under tests/fixtures/theme, turned into .KUR by tools/kurconv.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/Roles.h"
#include "support/Cursors.h"
#include "support/Support.h"

// Last: X11's headers define short macro names.
#include <X11/Xcursor/Xcursor.h>

namespace {

namespace fs = std::filesystem;
using support::Bytes;

// Ends in a slash, so a drawing's name can be appended directly.
const std::string kFixtures = ZUVROL_SOURCE_DIR "/tests/fixtures/theme/";

// A drawing of the fixture as a .KUR file at `path`.
void PutDrawing(const std::string& drawing, const std::string& path) {
    // The command runs in the root directory, so the path given must be absolute, as the ones from
    // TempDir are. A failed ASSERT leaves only this helper, and the calling test goes on.
    const auto run = support::RunCommand(
        {ZUVROL_BINARY_DIR "/tools/kurconv", kFixtures + drawing + ".txt", path}, "/");
    ASSERT_EQ(run.exit_code, 0) << run.err;
}

// Runs in the given directory, so tests can use short relative names and compare them in messages.
// The exit code is left to the caller, because refusals go through here as well.
support::RunResult Zuvrol(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> all = {ZUVROL_EXECUTABLE, "--convert"};
    all.insert(all.end(), args.begin(), args.end());
    return support::RunCommand(all, dir);
}

// A drawing in another format, made by the conversion from its .KUR.
void PutConverted(const std::string& drawing, const std::string& path,
                  const std::vector<std::string>& options = {}) {
    // The intermediate .KUR lies beside the target and is named after it, so several conversions
    // into one directory do not collide.
    const std::string kur = path + ".source.kur";
    PutDrawing(drawing, kur);
    std::vector<std::string> args = {kur, path};
    args.insert(args.end(), options.begin(), options.end());
    const auto run = Zuvrol(args, "/");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The target directory is often the input of a later conversion, where a leftover source file
    // would be looked at as one more member of the set.
    fs::remove(kur);
}

// Counts newline characters, so a last line without one would not be counted.
int Lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// The width of the image libXcursor gives for a name at a size, the way a
// desktop asks (XCURSOR_PATH, the theme's Inherits); 0 when none.
int LoadedWidth(const std::string& name, const std::string& theme, int size) {
    // The library looks through the named theme and what it inherits. The images belong to the
    // caller, so the width has to be copied out before they are destroyed.
    XcursorImages* images = XcursorLibraryLoadImages(name.c_str(), theme.c_str(), size);
    if (images == nullptr) return 0;
    const int width = images->nimage > 0 ? int(images->images[0]->width) : 0;
    XcursorImagesDestroy(images);
    return width;
}

TEST(HostThemeTest, EveryRoleFollowsTheDesktopSizeTogetherAndEveryNameResolves) {
    // libXcursor reads XCURSOR_PATH once per process: set before any lookup.
    const support::TempDir root("zuvrol-theme");
    fs::create_directories(root.Path("in"));
    fs::create_directories(root.Path("icons"));
    // The last argument replaces a value already in the environment, so cursor themes installed on
    // the machine cannot answer the lookups of this test.
    setenv("XCURSOR_PATH", root.Path("icons").c_str(), 1);
    // Six roles in every format a theme directory takes, named either way.
    PutDrawing("DEFAULT", root.Path("in/DEFAULT.KUR"));
    PutConverted("POINTER", root.Path("in/pointer.png"));
    PutConverted("WAIT", root.Path("in/PROGRESS.CUR"));
    PutConverted("CROSS", root.Path("in/cell"), {"--format", "xcursor"});
    PutDrawing("TEXT", root.Path("in/text.kur"));
    PutDrawing("NOTALLOW", root.Path("in/NotAllow.Kur"));
    // This name stands for no role, so it must cause exactly one skip message in each of the two
    // runs below.
    support::WriteBytes(root.Path("in/notes.txt"), {'x'});
    // The theme the others inherit from, with a pointer they lack.
    PutConverted("EW-SIZE", root.Path("base.kur"));
    // Base holds the single role zoom-in at size 48. That size differs from both sizes used below,
    // so a lookup shows by its width which theme answered.
    auto base =
        Zuvrol({"base.kur", "icons/Base", "--format", "theme", "--role", "zoom-in", "--size", "48"},
               root.path);
    ASSERT_EQ(base.exit_code, 0) << base.err;

    for (int size : {24, 32}) {
        SCOPED_TRACE("S = " + std::to_string(size));
        const std::string theme = "Mine" + std::to_string(size);
        std::vector<std::string> args = {"in",    "icons/" + theme, "--format",
                                         "theme", "--inherits",     "Base"};
        // The first pass leaves the option out, so it also checks that 24 is the default size.
        if (size == 32) args.insert(args.end(), {"--size", "32"});
        const auto run = Zuvrol(args, root.path);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // One line in all: the six drawings must pass without any message, whatever the case of
        // their names and whatever their format.
        EXPECT_EQ(Lines(run.err), 1) << run.err;
        EXPECT_NE(run.err.find("in/notes.txt: skipped"), std::string::npos) << run.err;
        EXPECT_EQ(support::RunCommand({"cat", "icons/" + theme + "/index.theme"}, root.path).out,
                  "[Icon Theme]\nName=" + theme +
                      "\nComment=Mouse pointers drawn with Zuvrol\nInherits=Base\n");

        const char* roles[] = {"default", "pointer", "progress", "cell", "text", "not-allowed"};
        for (int desktop : {24, 32, 48, 64}) {
            SCOPED_TRACE("XCURSOR_SIZE " + std::to_string(desktop));
            const int width = LoadedWidth("default", theme, desktop);
            // A theme holds each pointer at one, two and three times its base size, and libXcursor
            // picks one of them. For base 32 and a desktop size of 48, the sizes 32 and 64 are
            // equally near, so the test accepts any of the three and does not fix the choice.
            EXPECT_TRUE(width == size || width == 2 * size || width == 3 * size) << width;
            for (const char* role : roles) {
                // What matters is that every role gets the same width as the default pointer.
                // Otherwise the pointer would change size as it moves from one kind of place to
                // another.
                EXPECT_EQ(LoadedWidth(role, theme, desktop), width) << role;
                // The lookup by CSS name is dereferenced unchecked, so each entry in roles must be
                // a name that formats knows.
                for (std::string_view alias : formats::RoleAliases(*formats::RoleByCss(role))) {
                    EXPECT_EQ(LoadedWidth(std::string(alias), theme, desktop), width) << alias;
                }
            }
        }
        // The names applications ask for beside the CSS ones.
        for (const char* name :
             {"e29285e634086352946a0e7090d73106", "9d800788f1b08800ae810202380a0822",
              "08e8e1c95fe2fc01f976f1e063a24ccd", "3ecb610c1bf2410f44200f48c40d3599", "half-busy",
              "plus", "left_ptr", "hand2", "xterm", "left_ptr_watch"}) {
            // Asking for 24 gives the smallest image in both themes: 24 itself, or 32 where
            // nothing smaller exists.
            EXPECT_EQ(LoadedWidth(name, theme, 24), size) << name;
        }
        // What the theme lacks comes from Base; what neither has, from none.
        EXPECT_EQ(LoadedWidth("zoom-in", theme, 48), 48);
        // 144 is three times Base's 48, so the larger images are reached through inheritance too.
        EXPECT_EQ(LoadedWidth("zoom-in", theme, 144), 144);
        EXPECT_EQ(LoadedWidth("zoom-out", theme, 24), 0);
        // The inherited pointer is found at lookup time. It must not have been copied or linked
        // into the new theme.
        EXPECT_FALSE(fs::exists(root.Path("icons/" + theme + "/cursors/zoom-in")));
    }
}

TEST(HostThemeTest, NamesThatAreNoRoleAreSkippedAndBadInputMakesNoTheme) {
    const support::TempDir root("zuvrol-theme-bad");
    for (const char* dir : {"mixed", "none", "twice", "large", "out"}) {
        fs::create_directories(root.Path(dir));
    }
    PutDrawing("DEFAULT", root.Path("mixed/DEFAULT.KUR"));
    PutDrawing("DEFAULT", root.Path("mixed/left_ptr.kur"));  // an alias of a role given
    PutDrawing("TEXT", root.Path("mixed/xterm.KUR"));        // an alias: the role text
    support::WriteBytes(root.Path("mixed/README"), {'x'});
    support::WriteBytes(root.Path("mixed/DEFAULT.BAK"), {'x'});
    support::WriteBytes(root.Path("none/notes.txt"), {'x'});
    PutDrawing("DEFAULT", root.Path("twice/DEFAULT.KUR"));
    // Together with DEFAULT.KUR this gives one role two files that differ only in case and format,
    // which is refused outright, unlike an alias.
    PutConverted("DEFAULT", root.Path("twice/default.png"));
    // 30 pixels wide, so it cannot fit a canvas of 24. The refusal must come from the size check
    // and not from a damaged file.
    support::WriteBytes(root.Path("large/POINTER.KUR"),
                        support::KurBytes(support::PatternCursor(30, 20, 0, 0)));

    const auto mixed = Zuvrol({"mixed", "out/Mixed", "--format", "theme"}, root.path);
    ASSERT_EQ(mixed.exit_code, 0) << mixed.err;
    // README, DEFAULT.BAK and left_ptr.kur give one line each. xterm.KUR is an alias as well, but
    // no other file claims the role text, so it is used without a message.
    EXPECT_EQ(Lines(mixed.err), 3) << mixed.err;
    for (const char* file : {"mixed/README: skipped", "mixed/DEFAULT.BAK: skipped",
                             "mixed/left_ptr.kur: skipped, the role default is already given by "
                             "DEFAULT.KUR"}) {
        EXPECT_NE(mixed.err.find(file), std::string::npos) << mixed.err;
    }
    EXPECT_TRUE(fs::is_regular_file(root.Path("out/Mixed/cursors/text")));
    // The image is stored once under the role's CSS name, and the alias is a relative link to it,
    // so the theme directory can be moved as a whole.
    EXPECT_EQ(fs::read_symlink(root.Path("out/Mixed/cursors/xterm")), "text");

    // Entries named for a role that are no file are told why, once each.
    fs::create_directories(root.Path("odd/POINTER.KUR"));
    fs::create_directories(root.Path("odd/subdir"));  // no role: passed over silently
    // Opening a FIFO for reading blocks until something writes to it, so the converter has to look
    // at the kind of entry before it opens it, or this test would hang.
    ASSERT_EQ(mkfifo(root.Path("odd/wait.ani").c_str(), 0600), 0);
    // The target does not exist, so the link has a role's name but no content behind it.
    fs::create_symlink("gone.kur", root.Path("odd/text.kur"));
    PutDrawing("DEFAULT", root.Path("odd/DEFAULT.KUR"));
    const auto odd = Zuvrol({"odd", "out/Odd", "--format", "theme"}, root.path);
    ASSERT_EQ(odd.exit_code, 0) << odd.err;
    // The whole output is compared, which also fixes the order of the messages and shows that
    // subdir is passed over without one.
    EXPECT_EQ(odd.err,
              "zuvrol: odd/POINTER.KUR: skipped, it is a directory, not a cursor file\n"
              "zuvrol: odd/text.kur: skipped, it is a link to nothing\n"
              "zuvrol: odd/wait.ani: skipped, it is a FIFO, not a cursor file\n");
    EXPECT_TRUE(fs::is_regular_file(root.Path("out/Odd/cursors/default")));
    // Removed so that the listing of the out directory after the refusals can expect Mixed alone.
    fs::remove_all(root.Path("out/Odd"));

    // In this table, exit code 2 goes with options that are wrong or do not fit together, and 1
    // with input files or an output name that cannot be used.
    struct Refusal {
        std::vector<std::string> args;
        int exit_code;
        const char* message;
    };
    const Refusal refusals[] = {
        {{"none", "out/None", "--format", "theme"},
         1,
         "zuvrol: none: holds no file named for a pointer role"},
        {{"twice", "out/Twice", "--format", "theme"}, 1, "a second file for the role default"},
        {{"large", "out/Large", "--format", "theme", "--size", "24"},
         1,
         "zuvrol: large/POINTER.KUR: the cursor is 30 x 20 pixels with its hot spot, larger than "
         "the 24 x 24 canvas"},
        {{"large/POINTER.KUR", "out/Large", "--format", "windows", "--size", "24"},
         1,
         "larger than the 24 x 24 canvas"},
        {{"mixed/DEFAULT.KUR", "out/R", "--format", "theme", "--role", "arrow"},
         2,
         "unknown --role 'arrow'"},
        {{"mixed", "out/R", "--format", "theme", "--role", "text"}, 2, "--role names the role"},
        {{"mixed", "out/I", "--format", "theme", "--inherits", "../Adwaita"}, 2, "--inherits"},
        {{"mixed", "out/I", "--format", "theme", "--inherits", "a/b"}, 2, "--inherits"},
        {{"mixed", "out/I", "--format", "theme", "--inherits", ""}, 2, "--inherits"},
        {{"mixed/DEFAULT.KUR", "out/x.cur", "--role", "text"}, 2, "--role and --inherits"},
        {{"mixed", "out/S.png", "--format", "sheet", "--size", "36"}, 2, "--size takes"},
        {{"mixed", "out/Bad\"Name", "--format", "windows"}, 1, "not a name for a Windows"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.args[0] + " -> " + refusal.args[1]);
        const auto run = Zuvrol(refusal.args, root.path);
        EXPECT_EQ(run.exit_code, refusal.exit_code) << run.err;
        EXPECT_NE(run.err.find(refusal.message), std::string::npos) << run.err;
        // These refusals must be a single line. For exit code 2 the number of lines is left open.
        if (refusal.exit_code == 1) {
            EXPECT_EQ(Lines(run.err), 1) << run.err;
        }
    }
    // Every refusal above names a target in this directory, so whatever stands here beside Mixed
    // came from a conversion that should have left nothing.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(root.Path("out"))) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::set<std::string>{"Mixed"}) << "a refused set or a temporary was left";

    // One file is the role asked for (default without --role); a theme at
    // OUT is replaced whole, a directory that is no theme never.
    const auto one = Zuvrol(
        {"mixed/xterm.KUR", "out/Mixed", "--format", "theme", "--role", "pointer"}, root.path);
    ASSERT_EQ(one.exit_code, 0) << one.err;
    EXPECT_TRUE(fs::is_regular_file(root.Path("out/Mixed/cursors/pointer")));
    EXPECT_EQ(fs::read_symlink(root.Path("out/Mixed/cursors/hand2")), "pointer");
    // The earlier theme at this place had a default pointer. That it is gone shows the new theme
    // took its place and was not merged into it.
    EXPECT_FALSE(fs::exists(root.Path("out/Mixed/cursors/default")));
    // Without the option, a single file becomes the default pointer even though its name is an
    // alias of text.
    const auto plain = Zuvrol({"mixed/xterm.KUR", "out/Plain", "--format", "theme"}, root.path);
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_TRUE(fs::is_regular_file(root.Path("out/Plain/cursors/default")));
    fs::create_directory(root.Path("out/Other"));
    // Even an empty directory is refused, since nothing in it marks it as a theme, and the refusal
    // must leave it empty.
    const auto other = Zuvrol({"mixed", "out/Other", "--format", "theme"}, root.path);
    EXPECT_EQ(other.exit_code, 1);
    EXPECT_NE(other.err.find("exists and is not a cursor theme"), std::string::npos) << other.err;
    EXPECT_TRUE(fs::is_empty(root.Path("out/Other")));
}

TEST(HostThemeTest, TheInstalledDebianThemesAreThemeDirectoriesToo) {
    // Their cursors directories name files by CSS name and by every alias,
    // many of them links: each role comes from its own name, the other names
    // are skipped, and every role the theme has is in the new one.
    const support::TempDir root("zuvrol-theme-debian");
    // Counts the themes found on this machine. One is enough for the test to count as run.
    int themes = 0;
    for (const char* theme : {"Adwaita", "DMZ-White", "breeze_cursors"}) {
        const fs::path cursors = fs::path("/usr/share/icons") / theme / "cursors";
        if (!fs::is_directory(cursors)) continue;
        ++themes;
        SCOPED_TRACE(theme);
        const auto run = Zuvrol({cursors.string(), theme, "--format", "theme"}, root.path);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // The number of messages depends on the installed theme, so only their form is checked:
        // each line must report a skip.
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_NE(line.find(": skipped, "), std::string::npos) << line;
        }
        for (const formats::Role& role : formats::Roles()) {
            // A role counts as present if its CSS name or any of its aliases exists. The check
            // follows links, so a link to nothing does not count.
            bool has = fs::exists(cursors / std::string(role.css));
            for (std::string_view alias : formats::RoleAliases(role)) {
                has = has || fs::exists(cursors / std::string(alias));
            }
            // Compared in both directions: a role the source has must be in the new theme, and a
            // role it lacks must not appear there.
            EXPECT_EQ(fs::is_regular_file(
                          root.Path(std::string(theme) + "/cursors/" + std::string(role.css))),
                      has)
                << role.css;
        }
    }
    if (themes == 0) GTEST_SKIP() << "no Debian cursor themes (adwaita-icon-theme and others)";
}

// The sections of an INF file and their lines, checking every line ends
// in CR LF.
std::map<std::string, std::vector<std::string>> ReadInf(const std::string& text) {
    std::map<std::string, std::vector<std::string>> sections;
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "a last line without CR LF";
        // Without this the loop would not end properly: npos + 2 wraps round to 1, and reading
        // would start again near the beginning.
        if (end == std::string::npos) break;
        const std::string line = text.substr(start, end - start);
        // The text was cut at CR LF, so a newline still inside a line must have come without its
        // CR.
        EXPECT_EQ(line.find('\n'), std::string::npos) << "a bare LF in: " << line;
        start = end + 2;
        // Blank lines and comments that start with a semicolon are still checked for their line
        // ending, but not stored.
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            // A repeated section would be merged silently by the map, so it is reported here.
            EXPECT_EQ(sections.count(section), 0u) << section;
            // Indexing creates the entry, so a section without lines is still found when the tests
            // count it.
            sections[section];
        } else {
            sections[section].push_back(line);
        }
    }
    return sections;
}

TEST(HostThemeTest, AWindowsSchemeIsOneSquareCurPerSlotAndAnInfInstallingThem) {
    if (!support::HaveCommand("icotool")) GTEST_SKIP() << "no icotool (package icoutils)";
    const support::TempDir root("zuvrol-scheme");
    fs::create_directories(root.Path("in"));
    for (const char* drawing : {"DEFAULT", "POINTER", "WAIT", "CROSS", "TEXT", "NOTALLOW"}) {
        PutDrawing(drawing, root.Path(std::string("in/") + drawing + ".KUR"));
    }
    // Both fill SizeWE; ew-resize is its first choice.
    PutDrawing("EW-SIZE", root.Path("in/EW-SIZE.KUR"));
    PutDrawing("TEXT", root.Path("in/COL-SIZE.KUR"));
    const auto run = Zuvrol({"in", "My Scheme", "--format", "windows", "--size", "32"}, root.path);
    ASSERT_EQ(run.exit_code, 0) << run.err;

    // In the slots' order: Arrow, Help, AppStarting, Wait, Crosshair, IBeam,
    // NWPen, No, SizeNS, SizeWE, ... Hand.
    const std::vector<std::string> files = {"Arrow", "Wait",   "Crosshair", "IBeam",
                                            "No",    "SizeWE", "Hand"};
    std::set<std::string> expected = {"install.inf"}, found;
    for (const std::string& file : files) expected.insert(file + ".cur");
    for (const auto& entry : fs::directory_iterator(root.Path("My Scheme"))) {
        found.insert(entry.path().filename().string());
    }
    // An exact comparison of sets, so slots without a drawing get no file and nothing else is left
    // in the folder.
    EXPECT_EQ(found, expected);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string listing =
            support::RunCommand({"icotool", "-l", "My Scheme/" + file + ".cur"}, root.path).out;
        // icotool prints one line for each image in the file, so the number of sides collected is
        // the number of images.
        std::istringstream lines(listing);
        std::vector<int> sides;
        for (std::string line; std::getline(lines, line);) {
            int width = 0, height = 0;
            const size_t w = line.find("--width="), h = line.find("--height=");
            ASSERT_NE(w, std::string::npos) << listing;
            // The 8 and 9 are the lengths of "--width=" and "--height=". atoi then reads the
            // digits and stops at the space after them.
            width = std::atoi(line.c_str() + w + 8);
            height = std::atoi(line.c_str() + h + 9);
            EXPECT_EQ(width, height) << line;
            // The CUR and ICO formats are nearly alike, so this checks that the file is marked as
            // a cursor.
            EXPECT_NE(line.find("--cursor --index="), std::string::npos) << line;
            sides.push_back(width);
        }
        // The size asked for, then twice and three times it, in that order within the file.
        EXPECT_EQ(sides, (std::vector<int>{32, 64, 96})) << listing;
    }
    // SizeWE is the ew-resize drawing, not col-resize's.
    const auto ew = Zuvrol({"in/EW-SIZE.KUR", "ew.cur", "--size", "32"}, root.path);
    ASSERT_EQ(ew.exit_code, 0) << ew.err;
    EXPECT_EQ(support::ReadBytes(root.Path("My Scheme/SizeWE.cur")),
              support::ReadBytes(root.Path("ew.cur")));

    const Bytes inf_bytes = support::ReadBytes(root.Path("My Scheme/install.inf"));
    const auto inf = ReadInf(std::string(inf_bytes.begin(), inf_bytes.end()));
    for (const char* section : {"Version", "DefaultInstall", "DestinationDirs", "Scheme.Reg",
                                "Wreg", "Scheme.Cur", "Strings"}) {
        EXPECT_EQ(inf.count(section), 1u) << section;
    }
    // Must hold before the first element is taken below.
    ASSERT_EQ(inf.at("Scheme.Reg").size(), 1u);
    // HKCU,"Control Panel\Cursors\Schemes","%SCHEME_NAME%",,"slot,slot,..."
    const std::string& scheme = inf.at("Scheme.Reg")[0];
    const std::string prefix = "HKCU,\"Control Panel\\Cursors\\Schemes\",\"%SCHEME_NAME%\",,\"";
    ASSERT_EQ(scheme.rfind(prefix, 0), 0u) << scheme;
    ASSERT_EQ(scheme.back(), '"');
    std::vector<std::string> slots;
    // Leaves out the prefix and the closing quote, hence the extra 1, so only the list separated
    // by commas remains. Empty fields between commas are kept, as they hold the place of unfilled
    // slots.
    std::istringstream values(scheme.substr(prefix.size(), scheme.size() - prefix.size() - 1));
    for (std::string value; std::getline(values, value, ',');) slots.push_back(value);
    while (slots.size() < 17) slots.push_back("");  // getline drops a last empty field
    // The padding can only lengthen the list to 17, so this fails only if the scheme names more
    // slots than that.
    ASSERT_EQ(slots.size(), 17u) << scheme;
    std::map<std::string, std::string> strings;
    for (const std::string& line : inf.at("Strings")) {
        const size_t equals = line.find(" = \"");
        ASSERT_NE(equals, std::string::npos) << line;
        // Splits NAME = "VALUE". For Arrow = "Arrow.cur" the match is at 5 and the line has 19
        // characters, so the value starts at 9 and has 19 - 5 - 5 = 9 characters, without the
        // closing quote.
        strings[line.substr(0, equals)] = line.substr(equals + 4, line.size() - equals - 5);
    }
    EXPECT_EQ(strings.at("SCHEME_NAME"), "My Scheme");
    EXPECT_EQ(strings.at("CUR_DIR"), "Cursors\\My Scheme");
    std::vector<std::string> named;
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        // The position in the scheme value is turned straight into the enum, so the order of
        // WindowsRole has to be the order in which the slots are written.
        const std::string slot_name(formats::WindowsRoleName(formats::WindowsRole(slot)));
        if (slots[slot].empty()) continue;
        // In an INF file %10% is the Windows directory and the other two names come from the
        // Strings section, so the Arrow slot leads to Cursors\My Scheme\Arrow.cur below it.
        EXPECT_EQ(slots[slot], "%10%\\%CUR_DIR%\\%" + slot_name + "%");
        EXPECT_EQ(strings.at(slot_name), slot_name + ".cur");
        named.push_back(slot_name);
    }
    // The filled slots must be those with a .cur file, in the same order, so the registry entry
    // points to no file that is absent.
    EXPECT_EQ(named, files);
    std::vector<std::string> copied = inf.at("Scheme.Cur");
    // Takes off the four characters of ".cur", so the names can be compared with the same list.
    for (std::string& file : copied) file = file.substr(0, file.size() - 4);
    EXPECT_EQ(copied, files);
    EXPECT_EQ(inf.at("Wreg").size(), 18u);

    // Made again, the scheme is replaced whole; a folder with some other
    // install.inf (a driver's) is never touched.
    fs::remove(root.Path("in/EW-SIZE.KUR"));
    // The same folder is the target again. It is accepted because it already holds a scheme made
    // by the converter.
    const auto again =
        Zuvrol({"in", "My Scheme", "--format", "windows", "--size", "32"}, root.path);
    ASSERT_EQ(again.exit_code, 0) << again.err;
    // Without ew-resize, SizeWE is col-resize's drawing.
    EXPECT_NE(support::ReadBytes(root.Path("My Scheme/SizeWE.cur")),
              support::ReadBytes(root.Path("ew.cur")));
    // Comparing bytes alone is not enough, since a file that is absent would differ from the
    // reference as well.
    EXPECT_TRUE(fs::exists(root.Path("My Scheme/SizeWE.cur")));
    fs::create_directory(root.Path("Driver"));
    // A folder is not taken for a scheme merely because it holds a file called install.inf.
    support::WriteBytes(root.Path("Driver/install.inf"), {'[', 'V', ']', '\r', '\n'});
    const auto driver = Zuvrol({"in", "Driver", "--format", "windows"}, root.path);
    EXPECT_EQ(driver.exit_code, 1);
    EXPECT_NE(driver.err.find("exists and is not a Windows pointer scheme"), std::string::npos)
        << driver.err;
    // The refusal must come before anything is written, so the file is compared byte for byte.
    EXPECT_EQ(support::ReadBytes(root.Path("Driver/install.inf")),
              (Bytes{'[', 'V', ']', '\r', '\n'}));
}

// An RGBA picture against tests/golden/NAME.png, pixel for pixel; a
// mismatch writes NAME-ACTUAL.png beside it.
void ExpectGolden(const std::string& name, const std::string& actual_path) {
    // Both pictures lie in the source tree and not in the temporary directory, so the actual one
    // outlives the test and can be compared by eye.
    const std::string golden = ZUVROL_SOURCE_DIR "/tests/golden/" + name + ".png";
    const std::string actual_copy = ZUVROL_SOURCE_DIR "/tests/golden/" + name + "-ACTUAL.png";
    const support::PngContents actual = support::ReadRgbaPng(actual_path);
    const bool present = fs::exists(golden);
    EXPECT_TRUE(present) << "no golden image " << golden;
    // Without a golden file the actual picture stands in for it, so nothing absent is read. The
    // test still fails, because the comparison below also requires that the file is present.
    const support::PngContents expected = present ? support::ReadRgbaPng(golden) : actual;
    const bool same = present && actual.width == expected.width &&
                      actual.height == expected.height && actual.rgba == expected.rgba;
    // A copy left by an earlier mismatch is deleted on success, so one that exists belongs to the
    // latest failure.
    if (same) {
        fs::remove(actual_copy);
        return;
    }
    // Without the overwrite option, copy_file reports an error if a copy from an earlier failure
    // is still there.
    fs::copy_file(actual_path, actual_copy, fs::copy_options::overwrite_existing);
    ADD_FAILURE() << name << " differs from its golden image (wrote " << actual_copy << ")";
}

TEST(HostThemeTest, TheSheetAndTheShadowAreTheirGoldenPictures) {
    const support::TempDir root("zuvrol-sheet");
    fs::create_directories(root.Path("in"));
    for (const char* drawing :
         {"DEFAULT", "POINTER", "WAIT", "CROSS", "TEXT", "NOTALLOW", "EW-SIZE"}) {
        PutDrawing(drawing, root.Path(std::string("in/") + drawing + ".KUR"));
    }
    // No size is given, so the golden picture also depends on the default layout of a sheet.
    const auto sheet = Zuvrol({"in", "sheet.png", "--format", "sheet"}, root.path);
    ASSERT_EQ(sheet.exit_code, 0) << sheet.err;
    ExpectGolden("theme_sheet", root.Path("sheet.png"));
    // A single cursor with its shadow at a fixed size, so a fault in the shadow can be told apart
    // from one in the sheet.
    const auto shadow =
        Zuvrol({"in/POINTER.KUR", "shadow.png", "--size", "24", "--shadow"}, root.path);
    ASSERT_EQ(shadow.exit_code, 0) << shadow.err;
    ExpectGolden("pointer_shadow", root.Path("shadow.png"));
    // The same set with shadows has its own golden picture, which covers how the two options work
    // together.
    const auto sheet_shadow =
        Zuvrol({"in", "sheet_shadow.png", "--format", "sheet", "--shadow"}, root.path);
    ASSERT_EQ(sheet_shadow.exit_code, 0) << sheet_shadow.err;
    ExpectGolden("theme_sheet_shadow", root.Path("sheet_shadow.png"));
}

}  // namespace
