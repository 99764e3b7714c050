// Indexed PNG files: what is written reads back the same, and a damaged or
// foreign file, or one declaring more pixels than it can hold, is refused
// without a crash.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/IndexedPng.h"
#include "tests/support/Support.h"

namespace {

class PngFiles : public ::testing::Test {
  protected:
    support::TempDir dir_{"zuvrol-png"};
    std::string Path(const char* name) const { return dir_.Path(name); }
};

host::Picture Pattern(int width, int height, int colours) {
    host::Picture image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i)
        image.indices.push_back(uint8_t((i * 7 + i / width) % colours));
    for (int i = 0; i < colours * 3; ++i) image.palette.push_back(uint8_t(i * 37));
    return image;
}

TEST_F(PngFiles, IndicesAndPaletteComeBackUnchanged) {
    for (const host::Picture& image :
         {Pattern(640, 480, 256), Pattern(1, 1, 1), Pattern(3, 5, 2)}) {
        std::string error;
        ASSERT_TRUE(host::WriteIndexedPng(Path("a.png"), image, &error)) << error;
        host::Picture back;
        ASSERT_TRUE(host::ReadIndexedPng(Path("a.png"), &back, &error)) << error;
        EXPECT_EQ(back.width, image.width);
        EXPECT_EQ(back.height, image.height);
        EXPECT_EQ(back.indices, image.indices);
        EXPECT_EQ(back.palette, image.palette);
    }
}

TEST_F(PngFiles, WritingReportsWhatWentWrong) {
    std::string error;
    EXPECT_FALSE(host::WriteIndexedPng(Path("missing/a.png"), Pattern(2, 2, 2), &error));
    EXPECT_NE(error.find("missing/a.png"), std::string::npos) << error;
    host::Picture broken = Pattern(2, 2, 2);
    broken.indices.pop_back();
    EXPECT_FALSE(host::WriteIndexedPng(Path("b.png"), broken, &error));
    EXPECT_FALSE(std::filesystem::exists(Path("b.png")));
}

TEST_F(PngFiles, DamagedFilesAreRefused) {
    std::string error;
    ASSERT_TRUE(host::WriteIndexedPng(Path("good.png"), Pattern(64, 64, 200), &error));
    std::ifstream in(Path("good.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cut after the signature, inside the header, inside the image data;
    // then the same file with its image data overwritten.
    std::string corrupt = bytes;
    for (size_t i = 60; i < corrupt.size() - 20; ++i) corrupt[i] = char(i * 13);
    for (const std::string& damaged :
         {std::string(), bytes.substr(0, 8), bytes.substr(0, 20), bytes.substr(0, bytes.size() / 2),
          std::string("not a png at all"), corrupt}) {
        std::ofstream(Path("bad.png"), std::ios::binary) << damaged;
        host::Picture image;
        EXPECT_FALSE(host::ReadIndexedPng(Path("bad.png"), &image, &error)) << damaged.size();
        EXPECT_TRUE(image.indices.empty());
    }
    host::Picture image;
    EXPECT_FALSE(host::ReadIndexedPng(Path("none.png"), &image, &error));
    // A text chunk declaring more bytes than follow it, found by fuzzing:
    // libpng would allocate the length first.
    EXPECT_FALSE(host::ReadIndexedPng(ZUVROL_SOURCE_DIR
                                      "/tests/fixtures/screenshot_png/text_chunk_past_the_end.png",
                                      &image, &error));
    EXPECT_NE(error.find("a chunk runs past the end of the file"), std::string::npos) << error;
}

// The header of a small file claiming 16384 x 16384 pixels: the rows could
// not fit in the file even at deflate's best ratio, so the reader refuses
// the size before it allocates 256 MB for them.
TEST_F(PngFiles, ASizeTheFileCannotHoldIsRefusedBeforeReadingRows) {
    std::string error;
    ASSERT_TRUE(host::WriteIndexedPng(Path("small.png"), Pattern(4, 4, 2), &error));
    std::ifstream in(Path("small.png"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.substr(12, 4), "IHDR");
    for (const int at : {16, 20}) bytes.replace(size_t(at), 4, std::string("\0\0\x40\0", 4));
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17);
    for (int i = 0; i < 4; ++i) bytes[size_t(29 + i)] = char(crc >> (24 - 8 * i));

    host::Picture image;
    EXPECT_FALSE(host::ReadIndexedPngBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                           bytes.size(), &image, &error));
    EXPECT_NE(error.find("too short for 16384x16384"), std::string::npos) << error;
    EXPECT_TRUE(image.indices.empty());
}

}  // namespace
