// Loading and selecting bitmap fonts.
//
// The reader is written once over a byte source, so that the file reader of
// the program and the in-memory reader of the tests cannot differ: every
// read either delivers all its bytes or fails, and a failure anywhere
// leaves the font without glyphs.
#include "display/Font.h"

#include <cstring>

#include "common/Alloc.h"
#include "display/Text.h"

namespace display {
namespace {

// Reads from an open file under the deferred error rule: after a failure
// the later reads do nothing, and the error is taken once at the end.
struct FileSource {
    storage::FileVar& file;
    bool Read(void* to, uint16_t count) {
        storage::BlockRead(file, to, count);
        return file.error == 0;
    }
    bool Finish() { return storage::IoResult(file) == 0; }
};

struct ByteSource {
    const uint8_t* bytes;
    size_t size;
    size_t position = 0;
    bool failed = false;
    bool Read(void* to, uint16_t count) {
        if (failed || bytes == nullptr || size - position < count) {
            failed = true;
            return false;
        }
        std::memcpy(to, bytes + position, count);
        position += count;
        return true;
    }
    bool Finish() const { return !failed; }
};

template <typename Source>
void ReadFontFrom(BitmapFont& font, Source& source) {
    // A failed read must not leave the metrics of an earlier font behind.
    font = BitmapFont{};
    uint8_t height = 0;
    if (!source.Read(&height, 1)) {
        source.Finish();
        return;
    }
    font.height = height;
    // A height of 0 asks for no glyph bytes at all, which is a font with
    // nothing to draw, not a block of size 0.
    const int32_t glyph_bytes = 256 * int32_t(height);
    uint8_t* glyphs = nullptr;
    common::AllocBlock(glyphs, glyph_bytes);
    if (glyphs == nullptr) {
        source.Finish();
        return;
    }
    uint8_t header[2] = {};
    bool ok = source.Read(header, 2);
    if (ok) {
        font.advance = header[0];
        font.scaleX = uint8_t(header[1] & 0x0F);
        font.scaleY = uint8_t(header[1] >> 4);
        ok = source.Read(glyphs, uint16_t(glyph_bytes));
    }
    if (!source.Finish() || !ok) {
        common::FreeBlock(glyphs);
        return;
    }
    font.glyphs = glyphs;
}

}  // namespace

void ReadFont(BitmapFont& font, storage::FileVar& file) {
    FileSource source{file};
    ReadFontFrom(font, source);
}

void ReadFontBytes(BitmapFont& font, const uint8_t* bytes, size_t size) {
    ByteSource source{bytes, size};
    ReadFontFrom(font, source);
}

void LoadFont(BitmapFont& font, std::string_view file_name) {
    font = BitmapFont{};
    storage::FileVar file;
    storage::AssignFile(file, file_name, storage::FileKind::Byte);
    storage::ResetFile(file, platform::DosOpenMode::Read);
    if (storage::IoResult(file) != 0) return;
    ReadFont(font, file);
    storage::CloseFile(file);
    storage::IoResult(file);
}

void FreeFont(BitmapFont& font) {
    if (font.glyphs == nullptr) return;
    common::FreeBlock(font.glyphs);
    font = BitmapFont{};
}

void SelectFont(const BitmapFont& font, bool apply_metrics) {
    TextState& text = Text();
    text.FontGlyphs = font.glyphs;
    text.FontHeight = font.height;
    if (apply_metrics) {
        SetTextScale(font.scaleX, font.scaleY, font.advance);
        SetTextAlign(0, 2);
    }
}

}  // namespace display
