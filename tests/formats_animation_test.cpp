// Animated Xcursor files: the installed themes' animations imported with
// every frame and delay libXcursor reports for them, and an animation
// exported by the conversion read back by libXcursor frame by frame, and
// animations in the sets of pointers (themes, Windows schemes).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/Formats.h"
#include "support/Cursors.h"
#include "support/Support.h"

// Last: X11's headers define short macro names.
#include <X11/Xcursor/Xcursor.h>

namespace {

namespace fs = std::filesystem;

using support::DefaultPalette;

// The delays of each nominal size's images, in file order, as libXcursor
// reads the file.
std::map<int, std::vector<int>> DelaysBySize(const std::string& path) {
    // An unreadable file gives an empty map, so a caller that asserts three sizes fails there and
    // has nothing to loop over.
    std::map<int, std::vector<int>> sizes;
    XcursorImages* images = XcursorFilenameLoadAllImages(path.c_str());
    if (images == nullptr) return sizes;
    for (int i = 0; i < images->nimage; ++i) {
        // The key is the nominal size, which the frames of one animation share, so three sizes of
        // three frames make three entries of three delays.
        sizes[int(images->images[i]->size)].push_back(int(images->images[i]->delay));
    }
    // The delays are already copied out as plain ints, so nothing in the map refers to the images
    // freed here.
    XcursorImagesDestroy(images);
    return sizes;
}

// The delay the import is expected to give for one stored in a file. Zero is tested first because
// it stands for the default; clamping alone would turn it into the minimum.
int Clamped(int delay) {
    return delay == 0 ? formats::kDefaultDelayMs
                      : std::clamp(delay, formats::kMinDelayMs, formats::kMaxDelayMs);
}

TEST(AnimatedXcursor, TheInstalledThemesAnimationsKeepEveryFrameAndDelay) {
    const fs::path icons = "/usr/share/icons";
    std::error_code error;
    int animated = 0;
    // With the error_code forms a missing directory or a failed step ends the walk without
    // throwing. A machine without the directory therefore reaches the skip below.
    for (fs::recursive_directory_iterator it(icons, error), end; !error && it != end;
         it.increment(error)) {
        // Links are passed over, so a cursor file with several alias names is not imported again
        // under each of them.
        if (it->path().parent_path().filename() != "cursors" || it->is_symlink() ||
            !it->is_regular_file()) {
            continue;
        }
        const std::string path = it->path().string();
        const std::map<int, std::vector<int>> sizes = DelaysBySize(path);
        bool is_animated = false;
        // Several sizes alone do not make an animation: one image at 24 and one at 32 is still,
        // while two images at 24 are animated.
        for (const auto& [size, delays] : sizes) is_animated |= delays.size() > 1;
        if (!is_animated) continue;
        ++animated;
        SCOPED_TRACE(path);
        formats::Cursor cursor;
        std::string reason;
        ASSERT_TRUE(formats::Import(formats::Format::Xcursor, support::ReadBytes(path),
                                    DefaultPalette(), std::nullopt, &cursor, &reason))
            << reason;
        // The frames are those of one nominal size, whole and in order.
        std::vector<int> got;
        for (const formats::CursorFrame& frame : cursor.frames) got.push_back(frame.delay_ms);
        // The test does not assume which nominal size the import picks. The whole clamped list of
        // some size must equal the imported one, in length and order; lists from two sizes mixed
        // together would not do.
        bool matched = false;
        for (const auto& [size, delays] : sizes) {
            std::vector<int> expected;
            for (const int d : delays) expected.push_back(Clamped(d));
            matched |= expected == got;
        }
        EXPECT_TRUE(matched) << got.size() << " frames";
    }
    // Decided after the walk, so that finding nothing to check is reported as a skip and not as a
    // pass.
    if (animated == 0) GTEST_SKIP() << "no animated cursor theme installed";
    RecordProperty("animated_files", animated);
}

// Three steps of an .ANI (delays of 5, 10 and 20 jiffies) to an Xcursor
// file: three frames at each of the canvas's three sizes.
TEST(AnimatedXcursor, AnExportedAnimationIsEveryFrameWithItsDelayAtEverySize) {
    // The output name has no extension to tell the format, so it is given as an option.
    const auto made = support::RunExecutable(
        {"--convert", ZUVROL_SOURCE_DIR "/fuzz/corpus/ani/two_icons_seq_rate.ani", "out",
         "--format", "xcursor"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const std::map<int, std::vector<int>> sizes = DelaysBySize(made.Path("out"));
    ASSERT_EQ(sizes.size(), 3u);
    for (const auto& [size, delays] : sizes) {
        // A jiffy is a sixtieth of a second: 5 are 83.3 ms, 10 are 166.7 and 20 are 333.3, rounded
        // to the nearest millisecond.
        EXPECT_EQ(delays, (std::vector<int>{83, 167, 333})) << size;
    }
    // And back: the same three frames.
    const auto back = support::RunExecutable({"--convert", made.Path("out"), "back.ani"});
    // Rounding does not add up on the way back: 83 ms is 4.98 jiffies, 167 is 10.02 and 333 is
    // 19.98, which round to 5, 10 and 20 again.
    ASSERT_EQ(back.exit_code, 0) << back.err;
    formats::Cursor again, original;
    std::string reason;
    ASSERT_TRUE(formats::Import(formats::Format::Ani, support::ReadBytes(back.Path("back.ani")),
                                DefaultPalette(), std::nullopt, &again, &reason))
        << reason;
    // The source goes through the same import with the same palette, so both sides of the
    // comparison are treated alike.
    ASSERT_TRUE(formats::Import(
        formats::Format::Ani,
        support::ReadBytes(ZUVROL_SOURCE_DIR "/fuzz/corpus/ani/two_icons_seq_rate.ani"),
        DefaultPalette(), std::nullopt, &original, &reason))
        << reason;
    ASSERT_EQ(again.frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again.frames[i].pixels, original.frames[i].pixels) << i;
        EXPECT_EQ(again.frames[i].delay_ms, original.frames[i].delay_ms) << i;
    }
}

// A theme made from the animation: its cursor file holds the same frames.
TEST(AnimatedXcursor, AThemeOfAnAnimationCarriesEveryFrame) {
    const auto made = support::RunExecutable(
        {"--convert", ZUVROL_SOURCE_DIR "/fuzz/corpus/ani/two_icons_seq_rate.ani", "Theme",
         "--format", "theme"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(made.Path("Theme/cursors"))) {
        // The other names in the directory are links to a cursor; counting real files shows that
        // the animation was written once and not split into a file per frame.
        if (entry.is_symlink()) continue;
        ++files;
        const std::map<int, std::vector<int>> sizes = DelaysBySize(entry.path().string());
        EXPECT_EQ(sizes.size(), 3u) << entry.path();
        for (const auto& [size, delays] : sizes) {
            EXPECT_EQ(delays, (std::vector<int>{83, 167, 333})) << size;
        }
    }
    EXPECT_EQ(files, 1);
}

// A theme directory's animation, named either way, is a role with every
// frame; a sheet shows its first frame.
TEST(AnimatedXcursor, AThemeDirectoryTakesAnimationsByTheirRoleName) {
    const std::string ani = ZUVROL_SOURCE_DIR "/fuzz/corpus/ani/two_icons_seq_rate.ani";
    for (const char* name : {"WAIT.ANI", "wait.ani", "Wait.Ani"}) {
        SCOPED_TRACE(name);
        // The callback fills the input directory under the run's own directory, which is where the
        // relative name "in" is looked up.
        const auto made = support::RunExecutable({"--convert", "in", "Theme", "--format", "theme"},
                                                 {}, [&](const std::string& dir) {
                                                     fs::create_directory(dir + "/in");
                                                     fs::copy_file(ani, dir + "/in/" + name);
                                                 });
        ASSERT_EQ(made.exit_code, 0) << made.err;
        // A theme holds all the frames, so there is no notice about keeping just the first one.
        EXPECT_EQ(made.err, "");
        const std::map<int, std::vector<int>> sizes = DelaysBySize(made.Path("Theme/cursors/wait"));
        EXPECT_EQ(sizes.size(), 3u);
        for (const auto& [size, delays] : sizes) {
            EXPECT_EQ(delays, (std::vector<int>{83, 167, 333})) << size;
        }
        // read_symlink gives the link's stored text, so this also checks that the target is a bare
        // name beside the link, which stays valid when the theme is moved.
        EXPECT_EQ(fs::read_symlink(made.Path("Theme/cursors/watch")), "wait");
        const auto sheet = support::RunExecutableAgain(
            made, {"--convert", "in", "sheet.png", "--format", "sheet"});
        EXPECT_EQ(sheet.exit_code, 0) << sheet.err;
        EXPECT_TRUE(fs::is_regular_file(made.Path("sheet.png")));
    }
}

// Reads four bytes, lowest first: 2C 01 00 00 is 300. The caller makes sure that four bytes are
// there. Widening before the shift keeps a high top byte out of the sign bit of an int.
uint32_t Le32(const support::Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// The "icon" chunks of an .ANI's LIST "fram", walked here from the RIFF
// layout rather than by the reader under test; the anih frame count in
// *frames_said.
std::vector<support::Bytes> AniIcons(const support::Bytes& ani, uint32_t* frames_said) {
    std::vector<support::Bytes> icons;
    *frames_said = 0;
    // The length test comes first because the others read the 12 header bytes. The RIFF size
    // leaves out its own id and size field, so a file of 100 bytes must say 92.
    if (ani.size() < 12 || std::string(ani.begin(), ani.begin() + 4) != "RIFF" ||
        std::string(ani.begin() + 8, ani.begin() + 12) != "ACON" ||
        Le32(ani, 4) != ani.size() - 8) {
        ADD_FAILURE() << "no RIFF ACON of its own size";
        return icons;
    }
    for (size_t at = 12; at + 8 <= ani.size();) {
        const std::string id(ani.begin() + long(at), ani.begin() + long(at) + 4);
        const size_t size = Le32(ani, at + 4), data = at + 8;
        // The loop condition keeps data within the file, so this subtraction cannot wrap, however
        // large the stored size is.
        if (size > ani.size() - data) {
            ADD_FAILURE() << id << " runs past the end";
            break;
        }
        // The frame count is the second field of the header, after the structure's own size, hence
        // at least 8 bytes.
        if (id == "anih" && size >= 8) *frames_said = Le32(ani, data + 4);
        if (id == "LIST" && size >= 4 &&
            std::string(ani.begin() + long(data), ani.begin() + long(data) + 4) == "fram") {
            // The list's first four bytes are its type, so its chunks start after them.
            for (size_t in = data + 4; in + 8 <= data + size;) {
                const size_t length = Le32(ani, in + 4);
                EXPECT_EQ(std::string(ani.begin() + long(in), ani.begin() + long(in) + 4), "icon");
                // A frame that overruns its list ends the inner walk; the caller then notices the
                // shortfall in the number of icons.
                if (length > data + size - in - 8) break;
                icons.emplace_back(ani.begin() + long(in) + 8, ani.begin() + long(in + 8 + length));
                in += 8 + length + (length & 1);
            }
        }
        // Chunks start at even offsets, and the padding byte is not part of the stored size: a
        // chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
        at = data + size + (size & 1);
    }
    return icons;
}

// A scheme's animated role is an .ani under its slot's name with every
// frame, each frame a square cursor on the scheme's canvas that icotool
// reads; install.inf names it.
TEST(AnimatedXcursor, AWindowsSchemeKeepsAnAnimatedRoleAsAni) {
    if (!support::HaveCommand("icotool")) GTEST_SKIP() << "no icotool (package icoutils)";
    const std::string ani = ZUVROL_SOURCE_DIR "/fuzz/corpus/ani/two_icons_seq_rate.ani";
    const auto made = support::RunExecutable(
        {"--convert", "in", "Scheme", "--format", "windows", "--size", "32"}, {},
        [&](const std::string& dir) {
            fs::create_directory(dir + "/in");
            fs::copy_file(ani, dir + "/in/WAIT.ANI");
            // A still role beside the animated one shows that the two kinds are written side by
            // side, this one as Arrow.cur.
            support::WriteBytes(dir + "/in/DEFAULT.KUR",
                                support::KurBytes(support::PatternCursor(10, 16, 0, 0)));
        });
    ASSERT_EQ(made.exit_code, 0) << made.err;
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(made.Path("Scheme"))) {
        files.insert(entry.path().filename().string());
    }
    // Comparing the complete set also catches a stray file, such as a still Wait.cur next to the
    // animation.
    EXPECT_EQ(files, (std::set<std::string>{"Arrow.cur", "Wait.ani", "install.inf"}));

    const support::Bytes written = support::ReadBytes(made.Path("Scheme/Wait.ani"));
    formats::Cursor back;
    std::string reason;
    ASSERT_TRUE(formats::Import(formats::Format::Ani, written, DefaultPalette(), std::nullopt,
                                &back, &reason))
        << reason;
    formats::Cursor original;
    ASSERT_TRUE(formats::Import(formats::Format::Ani, support::ReadBytes(ani), DefaultPalette(),
                                std::nullopt, &original, &reason))
        << reason;
    ASSERT_EQ(back.frames.size(), 3u);
    // Trimmed again by the import: the same frames and hot spot.
    EXPECT_EQ(std::make_pair(back.hot_x, back.hot_y),
              std::make_pair(original.hot_x, original.hot_y));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.frames[i].pixels, original.frames[i].pixels) << i;
        EXPECT_EQ(back.frames[i].delay_ms, original.frames[i].delay_ms) << i;
    }
    uint32_t frames_said = 0;
    // The header's count and the icons really found are checked separately, since a reader could
    // accept a file in which they disagree.
    const std::vector<support::Bytes> icons = AniIcons(written, &frames_said);
    EXPECT_EQ(frames_said, 3u);
    ASSERT_EQ(icons.size(), 3u);
    for (size_t i = 0; i < icons.size(); ++i) {
        // An icon chunk holds a complete cursor file, so its bytes can be written out unchanged
        // for icotool to list.
        const std::string icon = made.Path("frame" + std::to_string(i) + ".cur");
        support::WriteBytes(icon, icons[i]);
        const auto listed = support::RunCommand({"icotool", "-l", icon}, made.dir);
        EXPECT_EQ(listed.exit_code, 0) << listed.err;
        EXPECT_NE(listed.out.find("--cursor --index=1 --width=32 --height=32"), std::string::npos)
            << listed.out;
    }

    const support::Bytes inf_bytes = support::ReadBytes(made.Path("Scheme/install.inf"));
    const std::string inf(inf_bytes.begin(), inf_bytes.end());
    // The first text spans several lines, so it checks that both files stand directly under the
    // section heading, in that order and with CRLF line ends.
    for (const char* line : {"\r\n[Scheme.Cur]\r\nArrow.cur\r\nWait.ani\r\n",
                             "\r\nWait = \"Wait.ani\"\r\n", "\"%10%\\%CUR_DIR%\\%Wait%\""}) {
        EXPECT_NE(inf.find(line), std::string::npos) << line << "\n" << inf;
    }
    EXPECT_EQ(inf.find("Wait.cur"), std::string::npos) << inf;
}

// An animation written to a still format keeps its first frame and says
// so on one line; a format of frames, or a still input, says nothing.
TEST(AnimatedXcursor, AStillOutputOfAnAnimationSaysItKeptTheFirstFrame) {
    const std::string ani = ZUVROL_SOURCE_DIR "/fuzz/corpus/ani/two_icons_seq_rate.ani";
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    // The order matters: the last case reads the x.kur that the first one wrote.
    const Case cases[] = {
        {{ani, "x.kur"}, "zuvrol: x.kur: only the first of 3 frames was written\n"},
        {{ani, "X.CUR"}, "zuvrol: X.CUR: only the first of 3 frames was written\n"},
        {{ani, "x.png"}, "zuvrol: x.png: only the first of 3 frames was written\n"},
        {{ani, "x", "--format", "png"}, "zuvrol: x: only the first of 3 frames was written\n"},
        {{ani, "x.ani"}, ""},
        {{ani, "x", "--format", "xcursor"}, ""},
        {{"x.kur", "y.cur"}, ""},
    };
    std::optional<support::RunResult> earlier;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = {"--convert"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The first run makes the directory and the later ones reuse it, which is how an earlier
        // output can serve as input.
        const auto run =
            earlier ? support::RunExecutableAgain(*earlier, args) : support::RunExecutable(args);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        // Compared whole, so a second line or any extra warning fails as well.
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(fs::is_regular_file(run.Path(c.args[1])));
        if (!earlier) earlier = run;
    }
}

}  // namespace
