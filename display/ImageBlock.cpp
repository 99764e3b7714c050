// Image blocks between memory and the banked frame buffer. These run on
// every pointer movement, so each row costs a bank test, at most one bank
// switch inside it, and a copy (PutImageTransparent tests every byte, eight
// at a time).
#include "display/ImageBlock.h"

#include <algorithm>
#include <cstring>

#include "display/Display.h"
#include "display/Span.h"

namespace display {
namespace {

// A put block after clipping: where it lands, what is left of it, and where
// its first visible source byte is. Source rows always advance by the full
// block width.
struct ClippedBlock {
    int32_t x = 0, y = 0, width = 0, height = 0;
    const uint8_t* first = nullptr;
    uint32_t source_stride = 0;
};

// Computed in 32 bits, so no corner or size overflows 16-bit arithmetic.
bool ClipBlock(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* pixels,
               ClippedBlock* out) {
    const DisplayState& s = Display();
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    if (x > s.ClipX2 || y > s.ClipY2) return false;
    int32_t skip_left = 0, skip_top = 0;
    if (x < s.ClipX1) {
        if (x + width <= s.ClipX1) return false;
        skip_left = s.ClipX1 - x;
        width -= skip_left;
        x = s.ClipX1;
    }
    if (y < s.ClipY1) {
        if (y + height <= s.ClipY1) return false;
        skip_top = s.ClipY1 - y;
        height -= skip_top;
        y = s.ClipY1;
    }
    out->source_stride = uint32_t(width + skip_left);
    out->first = pixels + size_t(out->source_stride) * size_t(skip_top) + size_t(skip_left);
    if (x + width - 1 > s.ClipX2) width = s.ClipX2 - x + 1;
    if (y + height - 1 > s.ClipY2) height = s.ClipY2 - y + 1;
    out->x = x;
    out->y = y;
    out->width = width;
    out->height = height;
    return width > 0 && height > 0;
}

// One address computation for the block; per row only the bank test of
// WritePointerAt and, across a bank boundary, the split of WriteSpan.
template <typename Copy>
void PutRows(const ClippedBlock& block, Copy copy) {
    DisplayState& s = Display();
    const uint32_t stride = uint32_t(s.ScreenMaxX) + 1;
    const uint32_t width = uint32_t(block.width);
    uint32_t linear = LinearAddress(block.x, block.y);
    const uint8_t* source = block.first;
    platform::NoteVramWrite(linear, uint32_t(block.height - 1) * stride + width);
    if (width == stride && block.source_stride == width) {
        // Whole rows, back to back on the screen and in the block: one run
        // of bytes, copied a bank at a time (the banks are chosen in the
        // same order and number as row by row).
        uint32_t left = width * uint32_t(block.height);
        while (left > 0) {
            const auto bank = uint16_t(linear >> 16);
            if (bank != s.CurrentBank) SetWriteBank(bank);
            const uint32_t piece = std::min(left, 0x10000 - (linear & 0xFFFF));
            copy(s.write_pointer + (linear & 0xFFFF), source, piece);
            source += piece;
            linear += piece;
            left -= piece;
        }
        return;
    }
    for (int32_t row = 0; row < block.height; ++row) {
        const auto bank = uint16_t(linear >> 16);
        if (bank != s.CurrentBank) SetWriteBank(bank);
        const uint32_t offset = linear & 0xFFFF;
        if (offset + width <= 0x10000) {
            copy(s.write_pointer + offset, source, width);
        } else {
            const uint32_t head = 0x10000 - offset;
            copy(s.write_pointer + offset, source, head);
            SetWriteBank(uint16_t(s.CurrentBank + 1));
            copy(s.write_pointer, source + head, width - head);
        }
        source += block.source_stride;
        linear += stride;
    }
}

}  // namespace

ZUVROL_ROW_COPIES void PutImage(int16_t x, int16_t y, uint16_t width, uint16_t height,
                                const uint8_t* pixels) {
    ClippedBlock block;
    if (!ClipBlock(x, y, width, height, pixels, &block)) return;
    PutRows(block, CopyBytes);
}

void PutImageTransparent(int16_t x, int16_t y, uint16_t width, uint16_t height,
                         const uint8_t* pixels) {
    ClippedBlock block;
    if (!ClipBlock(x, y, width, height, pixels, &block)) return;
    PutRows(block, CopyOpaqueBytes);
}

ZUVROL_ROW_COPIES void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer) {
    DisplayState& s = Display();
    if (buffer == nullptr) return;
    // Callers keep the rectangle inside the screen; one that is not would
    // read outside video memory or overrun the buffer, so it is refused.
    if (x1 < 0 || y1 < 0 || x1 > x2 || y1 > y2 || x2 > s.ScreenMaxX || y2 > s.ScreenMaxY) return;

    const bool shared_window = s.ReadWindow == s.WriteWindow;
    uint16_t read_bank = shared_window ? s.CurrentBank : GetReadBank();
    const uint32_t stride = uint32_t(s.ScreenMaxX) + 1;
    const uint32_t width = uint32_t(x2 - x1 + 1);
    uint32_t linear = LinearAddress(x1, y1);
    if (width == stride) {
        // Whole rows: one run of bytes, read a bank at a time.
        uint32_t left = width * uint32_t(y2 - y1 + 1);
        while (left > 0) {
            const auto bank = uint16_t(linear >> 16);
            if (bank != read_bank) {
                SetReadBank(bank);
                read_bank = bank;
            }
            const uint32_t piece = std::min(left, 0x10000 - (linear & 0xFFFF));
            CopyBytes(buffer, s.read_pointer + (linear & 0xFFFF), piece);
            buffer += piece;
            linear += piece;
            left -= piece;
        }
        if (shared_window) s.CurrentBank = read_bank;
        return;
    }
    for (int32_t y = y1; y <= y2; ++y, linear += stride, buffer += width) {
        const auto bank = uint16_t(linear >> 16);
        if (bank != read_bank) {
            SetReadBank(bank);
            read_bank = bank;
        }
        const uint32_t offset = linear & 0xFFFF;
        if (offset + width <= 0x10000) {
            CopyBytes(buffer, s.read_pointer + offset, width);
            continue;
        }
        const uint32_t head = 0x10000 - offset;
        CopyBytes(buffer, s.read_pointer + offset, head);
        ++read_bank;
        SetReadBank(read_bank);
        CopyBytes(buffer + head, s.read_pointer, width - head);
    }
    // The shared window now shows the last bank read.
    if (shared_window) s.CurrentBank = read_bank;
}

}  // namespace display
