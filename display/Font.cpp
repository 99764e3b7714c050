// Loading and selecting bitmap fonts.
//
// The reader is written once over a byte source (storage/ReadSource.h), so
// that the file reader of the program and the in-memory reader of the tests
// and the fuzz target cannot differ: every read either delivers all its
// bytes or fails, and a failure anywhere leaves the font without glyphs.
#include "display/Font.h"

#include "common/Alloc.h"
#include "display/Text.h"
#include "storage/ReadSource.h"

namespace display {
namespace {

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
    // A height the rest of the file cannot hold is refused before the glyph
    // block is taken: a short file must not claim 64 KB of the heap for a
    // read that is bound to fail. The metrics are still read, as they are
    // when the glyph read itself comes up short.
    const bool glyphs_fit = source.Remaining() >= 2u + uint32_t(glyph_bytes);
    uint8_t* glyphs = nullptr;
    if (glyphs_fit) {
        common::AllocBlock(glyphs, glyph_bytes);
        if (glyphs == nullptr) {
            source.Finish();
            return;
        }
    }
    uint8_t header[2] = {};
    bool ok = source.Read(header, 2);
    if (ok) {
        font.advance = header[0];
        font.scaleX = uint8_t(header[1] & 0x0F);
        font.scaleY = uint8_t(header[1] >> 4);
        ok = glyphs_fit && source.Read(glyphs, uint16_t(glyph_bytes));
    }
    if (!glyphs_fit) source.Fail();
    if (!source.Finish() || !ok) {
        common::FreeBlock(glyphs);
        return;
    }
    font.glyphs = glyphs;
}

}  // namespace

void ReadFont(BitmapFont& font, storage::FileVar& file) {
    storage::FileSource source{file};
    ReadFontFrom(font, source);
}

void ReadFontBytes(BitmapFont& font, const uint8_t* bytes, size_t size) {
    storage::ByteSource source{bytes, size};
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
