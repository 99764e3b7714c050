// Bitmap fonts: the reader on every truncation of a font file, implausible
// heights, files on the emulated drives, and the generated fonts rendered
// code by code against the console fonts they were made from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/Alloc.h"
#include "display/Display.h"
#include "display/Font.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "host/ConsoleFont.h"
#include "input/Keyboard.h"
#include "platform/Cp852.h"
#include "platform/DosFiles.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "platform/VideoMemory.h"
#include "tests/support/Support.h"
#include "tools/PsfFont.h"

namespace {

using namespace display;

// A font file of height h whose glyph bytes all differ from their
// neighbours, so a shifted read shows.
std::vector<uint8_t> FontFileBytes(uint8_t h, uint8_t advance = 9, uint8_t scales = 0x32) {
    std::vector<uint8_t> bytes = {h, advance, scales};
    for (int i = 0; i < 256 * h; ++i) bytes.push_back(uint8_t(i * 37 + 11));
    return bytes;
}

class FontTest : public testing::Test {
  protected:
    void SetUp() override { Boot(platform::MachineOptions{}); }
    void Boot(platform::MachineOptions options) {
        ASSERT_TRUE(platform::MachineReset(options));
        input::KeyboardInit();
        DisplayInit();
    }
};

TEST_F(FontTest, ReadsAWholeFileAndIgnoresWhatFollows) {
    std::vector<uint8_t> bytes = FontFileBytes(3);
    bytes.push_back(0xEE);
    BitmapFont font;
    ReadFontBytes(font, bytes.data(), bytes.size());
    ASSERT_NE(font.glyphs, nullptr);
    EXPECT_EQ(font.height, 3);
    EXPECT_EQ(font.advance, 9);
    EXPECT_EQ(font.scaleX, 2);
    EXPECT_EQ(font.scaleY, 3);
    EXPECT_EQ(std::memcmp(font.glyphs, bytes.data() + 3, 256 * 3), 0);
    FreeFont(font);
    EXPECT_EQ(font.glyphs, nullptr);
    EXPECT_EQ(font.height, 0);
    FreeFont(font);  // a second release does nothing
}

TEST_F(FontTest, EveryTruncationLoadsNoGlyphsAndLeaksNothing) {
    const std::vector<uint8_t> bytes = FontFileBytes(2);
    const size_t free_before = platform::HeapMemAvail();
    for (size_t size = 0; size < bytes.size(); ++size) {
        // Copy the prefix to a block of exactly its size, so reading one byte
        // too far is a fault the sanitizers see.
        std::unique_ptr<uint8_t[]> prefix(new uint8_t[size ? size : 1]);
        std::memcpy(prefix.get(), bytes.data(), size);
        BitmapFont font;
        font.advance = 77;  // a stale value must not survive
        platform::HeapResetPeak();
        const size_t used_before = platform::HeapPeakUsed();
        ReadFontBytes(font, prefix.get(), size);
        EXPECT_EQ(font.glyphs, nullptr) << "size " << size;
        // A file too short for its glyphs never gets their block.
        EXPECT_EQ(platform::HeapPeakUsed(), used_before) << "size " << size;
        EXPECT_EQ(font.height, size == 0 ? 0 : 2) << "size " << size;
        EXPECT_EQ(font.advance, size >= 3 ? 9 : 0) << "size " << size;
    }
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
}

TEST_F(FontTest, HeightsZeroAndTwoHundredFiftyFive) {
    const std::vector<uint8_t> zero = {0, 8, 0x11};
    BitmapFont font;
    ReadFontBytes(font, zero.data(), zero.size());
    EXPECT_EQ(font.glyphs, nullptr);
    EXPECT_EQ(font.height, 0);

    const std::vector<uint8_t> tall = FontFileBytes(255);
    ReadFontBytes(font, tall.data(), tall.size());
    ASSERT_NE(font.glyphs, nullptr);
    EXPECT_EQ(font.glyphs[256 * 255 - 1], tall.back());
    FreeFont(font);

    // A header claiming 255 rows over a short file.
    ReadFontBytes(font, tall.data(), 1000);
    EXPECT_EQ(font.glyphs, nullptr);
    EXPECT_EQ(font.height, 255);
}

TEST_F(FontTest, TooLittleHeapLeavesTheFontEmpty) {
    platform::MachineOptions options;
    options.heap_bytes = 32u << 10;
    Boot(options);
    const std::vector<uint8_t> tall = FontFileBytes(255);
    BitmapFont font;
    ReadFontBytes(font, tall.data(), tall.size());
    EXPECT_EQ(font.glyphs, nullptr);
    const std::vector<uint8_t> small = FontFileBytes(8);
    ReadFontBytes(font, small.data(), small.size());
    EXPECT_NE(font.glyphs, nullptr);
    FreeFont(font);
}

// Files on the emulated drive: the directory is the DOS current directory.
class FontFileTest : public FontTest {
  protected:
    void SetUp() override {
        platform::MachineOptions options;
        options.host_current_directory = dir_;
        options.portable = true;
        Boot(options);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes, size_t size) {
        std::ofstream(dir_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(size));
    }
    support::TempDir temp_{"zuvrol-font"};
    const std::string dir_ = temp_.path;
};

TEST_F(FontFileTest, LoadFontSwallowsEveryFailure) {
    const std::vector<uint8_t> bytes = FontFileBytes(8);
    Write("EMPTY.FNT", bytes, 0);
    Write("ONE.FNT", bytes, 1);
    Write("HALF.FNT", bytes, bytes.size() / 2);
    Write("SHORT.FNT", bytes, bytes.size() - 1);
    Write("WHOLE.FNT", bytes, bytes.size());
    std::filesystem::create_directory(dir_ + "/SUB.FNT");
    struct Case {
        const char* name;
        bool loads;
    };
    const Case cases[] = {{"EMPTY.FNT", false}, {"ONE.FNT", false},     {"HALF.FNT", false},
                          {"SHORT.FNT", false}, {"MISSING.FNT", false}, {"SUB.FNT", false},
                          {"whole.fnt", true}};
    const size_t free_before = platform::HeapMemAvail();
    for (const Case& c : cases) {
        BitmapFont font;
        platform::HeapResetPeak();
        const size_t used_before = platform::HeapPeakUsed();
        LoadFont(font, c.name);
        EXPECT_EQ(font.glyphs != nullptr, c.loads) << c.name;
        // Only a file that holds the glyphs gets their block.
        EXPECT_EQ(platform::HeapPeakUsed() > used_before, c.loads) << c.name;
        if (c.loads) {
            EXPECT_EQ(std::memcmp(font.glyphs, bytes.data() + 3, 256 * 8), 0);
        }
        FreeFont(font);
    }
    EXPECT_EQ(platform::HeapMemAvail(), free_before);
}

// Draws every code of a font in a 32 x 8 grid and checks every pixel of
// every cell against the glyph the console font has for the code's
// Unicode character. Bytes the console font lacks must still have ink.
void ExpectGlyphsMatch(const uint8_t* glyphs, uint32_t height, const std::string& psf_name,
                       bool through_screen) {
    tools::PsfFont psf;
    std::string error;
    ASSERT_TRUE(tools::ReadPsf("/usr/share/consolefonts/" + psf_name, psf, error)) << error;
    ASSERT_EQ(psf.height, height);
    int compared = 0;
    for (int code = 0; code < 256; ++code) {
        const int cell_x = (code % 32) * 8, cell_y = (code / 32) * int(height);
        auto ink = [&](uint32_t row, int column) {
            if (!through_screen) return (glyphs[code * height + row] & (0x80 >> column)) != 0;
            return platform::Vram()[size_t(cell_y + int(row)) * 640 + size_t(cell_x + column)] ==
                   15;
        };
        const uint8_t* source = tools::PsfGlyph(psf, platform::Cp852GlyphUnicode(uint8_t(code)));
        bool any_ink = false;
        for (uint32_t row = 0; row < height; ++row) {
            for (int column = 0; column < 8; ++column) {
                any_ink = any_ink || ink(row, column);
                if (source == nullptr) continue;
                const bool want = (source[row] & (0x80 >> column)) != 0;
                ASSERT_EQ(ink(row, column), want)
                    << psf_name << " code " << code << " row " << row << " column " << column;
            }
        }
        compared += source != nullptr;
        const bool blank = code == 0 || code == 0x20 || code == 0xFF;
        EXPECT_EQ(any_ink, !blank) << psf_name << " code " << code;
    }
    EXPECT_GE(compared, 230);
}

TEST_F(FontTest, DefaultFontHasTheConsoleGlyphOfEveryCode) {
    platform::MachineOptions options;
    // The data files are found where the build puts them.
    const char* data[] = {ZUVROL_BUILD_DATA_DIR};
    platform::DosSetDataDirectories(data, 1);
    Boot(options);
    SetGraphicsMode(0x101);
    BitmapFont font;
    LoadFont(font, "vtdflt.fnt");
    ASSERT_NE(font.glyphs, nullptr);
    EXPECT_EQ(font.height, 8);
    EXPECT_EQ(font.advance, 8);
    EXPECT_EQ(font.scaleX, 1);
    EXPECT_EQ(font.scaleY, 1);
    SelectFont(font, true);
    // Literal mode, so that "%" is a character like any other.
    Text().TextMarkupMode = kMarkupLiteral;
    for (int code = 0; code < 256; ++code) {
        const char c = char(code);
        DrawText(int16_t((code % 32) * 8), int16_t((code / 32) * 8), 15, kDrawCopy, {&c, 1});
    }
    ExpectGlyphsMatch(font.glyphs, 8, "Uni2-VGA8.psf.gz", true);
    FreeFont(font);
}

TEST(ConsoleFont, HasTheConsoleGlyphOfEveryCode) {
    ExpectGlyphsMatch(host::kConsoleFont16, 16, "Uni2-VGA16.psf.gz", false);
}

}  // namespace
