// Text output: the engine that walks a text with its inline codes, drawing
// or measuring each character cell, and the style stack around it.
//
// Positions are kept in 32 bits while walking: a text of 255 characters
// full of "%%x999" codes runs far beyond the 16-bit screen coordinates, and
// a wrapped coordinate would put ink in the wrong place. Every span is cut
// to the clip rectangle before it reaches the 16-bit raster operations, so
// what is drawn is exactly the clipped part of the unbounded text.
#include "display/Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "common/Alloc.h"
#include "display/Raster.h"
#include "display/Span.h"

namespace display {
namespace {

TextState state;

// The ink runs of one glyph row byte, left to right (bit 7 is column 0):
// at most four runs in eight columns.
struct GlyphRuns {
    uint8_t count = 0;
    uint8_t start[4] = {};
    uint8_t length[4] = {};
};

constexpr std::array<GlyphRuns, 256> MakeRunTable() {
    std::array<GlyphRuns, 256> table{};
    for (int bits = 0; bits < 256; ++bits) {
        GlyphRuns& runs = table[size_t(bits)];
        int column = 0;
        while (column < 8) {
            if (!(bits & (0x80 >> column))) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < 8 && (bits & (0x80 >> column))) ++column;
            runs.start[runs.count] = uint8_t(first);
            runs.length[runs.count] = uint8_t(column - first);
            ++runs.count;
        }
    }
    return table;
}
constexpr std::array<GlyphRuns, 256> kRuns = MakeRunTable();

// The eight pixels of a glyph row byte as a byte mask in memory order (the
// pixel of bit 7 first), so that a row can be painted by one 8-byte write.
constexpr std::array<uint64_t, 256> MakeInkMasks() {
    std::array<uint64_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits) {
        std::array<uint8_t, 8> bytes{};
        for (int column = 0; column < 8; ++column) {
            if (bits & (0x80 >> column)) bytes[size_t(column)] = 0xFF;
        }
        table[size_t(bits)] = std::bit_cast<uint64_t>(bytes);
    }
    return table;
}
constexpr std::array<uint64_t, 256> kInkMask = MakeInkMasks();

int16_t Clamp16(int32_t value) {
    if (value < INT16_MIN) return INT16_MIN;
    if (value > INT16_MAX) return INT16_MAX;
    return int16_t(value);
}

// Exactly three characters forming a signed decimal number ("005", "-20",
// "+7"); anything else is no number.
bool ParseCodeNumber(const char* chars, int32_t& value) {
    int i = 0;
    bool negative = false;
    if (chars[0] == '-' || chars[0] == '+') {
        negative = chars[0] == '-';
        i = 1;
    }
    int32_t n = 0;
    for (; i < 3; ++i) {
        if (chars[i] < '0' || chars[i] > '9') return false;
        n = n * 10 + (chars[i] - '0');
    }
    value = negative ? -n : n;
    return true;
}

int32_t MarkupScaled(int32_t n) { return n * int32_t(state.MarkupScalePercent) / 100; }

// A glyph cell at (x, y) that is wholly visible at scale 1 x 1 is drawn
// by the row writer below.
bool WholeCell(int32_t x, int32_t y) {
    const DisplayState& d = Display();
    return state.TextScaleX == 1 && state.TextScaleY == 1 && x >= d.ClipX1 && x + 7 <= d.ClipX2 &&
           y >= d.ClipY1 && y + state.FontHeight - 1 <= d.ClipY2;
}

// Glyphs of one line waiting to be written by rows: all wholly visible at
// scale 1 x 1, on the same top row, in one mode.
struct GlyphBatch {
    int32_t y = 0;
    DrawMode mode = 0;
    size_t count = 0;
    int32_t x[256];
    const uint8_t* glyph[256];
    uint8_t colour[256];
};

// Writes the batch row by row across all its glyphs, so that the banks are
// switched only where the line's rows cross a bank boundary, not twice per
// glyph. Each glyph row becomes one 8-byte masked write of exactly the
// pixels HLine would paint; a row across a bank boundary goes run by run
// through the span writers instead. Pixels that two cells share get their
// writes in glyph order, as glyph by glyph.
void WriteGlyphRows(GlyphBatch& batch) {
    if (batch.count == 0) return;
    DisplayState& w = Display();
    const int32_t rows = state.FontHeight;
    const uint32_t pitch = uint32_t(w.ScreenMaxX) + 1;
    const bool xor_mode = (batch.mode & kDrawXor) != 0;
    const uint32_t first = LinearAddress(batch.x[0], batch.y);
    int32_t leftmost = batch.x[0], rightmost = batch.x[0];
    for (size_t i = 1; i < batch.count; ++i) {
        leftmost = std::min(leftmost, batch.x[i]);
        rightmost = std::max(rightmost, batch.x[i]);
    }
    if (rows > 0) {
        platform::NoteVramWrite(first - uint32_t(batch.x[0] - leftmost),
                                uint32_t(rows - 1) * pitch + uint32_t(rightmost - leftmost) + 8);
    }
    for (int32_t r = 0; r < rows; ++r) {
        const uint32_t row_start = LinearAddress(0, batch.y + r);
        for (size_t i = 0; i < batch.count; ++i) {
            const uint8_t bits = batch.glyph[i][r];
            if (bits == 0) continue;
            const uint32_t linear = row_start + uint32_t(batch.x[i]);
            const uint8_t colour = batch.colour[i];
            if ((linear & 0xFFFF) + 8 <= 0x10000) {
                const auto bank = uint16_t(linear >> 16);
                if (bank != w.CurrentBank) SetWriteBank(bank);
                uint8_t* at = w.write_pointer + (linear & 0xFFFF);
                const uint64_t mask = kInkMask[bits];
                const uint64_t ink = 0x0101010101010101ull * colour;
                uint64_t pixels;
                std::memcpy(&pixels, at, 8);
                pixels = xor_mode ? pixels ^ (ink & mask) : (pixels & ~mask) | (ink & mask);
                std::memcpy(at, &pixels, 8);
                continue;
            }
            const GlyphRuns& runs = kRuns[bits];
            for (int k = 0; k < runs.count; ++k) {
                if (xor_mode) {
                    XorSpan(linear + runs.start[k], runs.length[k], colour);
                } else {
                    FillSpan(linear + runs.start[k], runs.length[k], colour);
                }
            }
        }
    }
    batch.count = 0;
}

// One glyph with its top-left corner at (x, y) under the current scales,
// cut at the clip rectangle. Wholly visible cells at scale 1 x 1 never come
// here: PlaceGlyph gives them to the row writer.
void DrawGlyph(int32_t x, int32_t y, const uint8_t* glyph, uint8_t colour, DrawMode mode) {
    const int32_t sx = state.TextScaleX, sy = state.TextScaleY;
    if (sx == 0 || sy == 0) return;
    const int32_t rows = state.FontHeight;
    const DisplayState& d = Display();
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t top = y + r * sy;
        const int32_t bottom = top + sy - 1;
        if (top > d.ClipY2) break;
        if (bottom < d.ClipY1) continue;
        const GlyphRuns& runs = kRuns[glyph[r]];
        for (int i = 0; i < runs.count; ++i) {
            const int32_t x1 = x + runs.start[i] * sx;
            const int32_t x2 = x1 + runs.length[i] * sx - 1;
            if (x2 < d.ClipX1 || x1 > d.ClipX2) continue;
            const auto left = int16_t(x1 < d.ClipX1 ? d.ClipX1 : x1);
            const auto right = int16_t(x2 > d.ClipX2 ? d.ClipX2 : x2);
            if (sy == 1) {
                HLine(left, right, int16_t(top), colour, mode);
            } else {
                FillBox(left, int16_t(top < d.ClipY1 ? d.ClipY1 : top), right,
                        int16_t(bottom > d.ClipY2 ? d.ClipY2 : bottom), colour, mode);
            }
        }
    }
}

// Where the next glyph goes and in which colour, as the codes move it.
struct TextPen {
    int32_t x = 0, y = 0;
    uint8_t colour = 0;
};

// The style of the call, which the restoring codes go back to.
struct CallStyle {
    int32_t y = 0;
    uint8_t colour = 0;
    uint16_t scaleX = 0, scaleY = 0, advance = 0;
};

// One step through the text: a code that was consumed, or a glyph to place
// (a character, or the glyph number of "%%z"), and the pen after it.
struct TextStep {
    size_t next = 0;
    bool has_glyph = true;
    int32_t glyph = 0;
};

// The step at p. In kMarkupCodes mode a code changes the pen or the style;
// in the other non-literal mode codes are passed over; a "%%" that starts
// no code is drawn as it stands. Kept out of line, so that the loop over
// plain characters stays small: measuring long texts shows the difference.
[[gnu::noinline]] TextStep ReadTextStep(std::string_view text, size_t p, uint8_t markup,
                                        const CallStyle& call, TextPen& pen) {
    const size_t n = text.size();
    const TextStep plain{p + 1, true, uint8_t(text[p])};
    if (markup == kMarkupLiteral || text[p] != '%' || p + 2 >= n || text[p + 1] != '%') {
        return plain;
    }
    const bool codes = markup == kMarkupCodes;
    const char c = text[p + 2];
    switch (c) {
        case 'b':
        case 'h':
        case 'r':
        case 'v':
        case 'x':
        case 'y':
        case 'z': {
            int32_t value = 0;
            if (p + 5 >= n || !ParseCodeNumber(text.data() + p + 3, value)) return plain;
            if (codes && c == 'z') return {p + 6, true, value};  // drawn in place of the code
            if (codes) {
                switch (c) {
                    case 'b':
                        pen.colour = uint8_t(value);
                        break;
                    case 'x':
                        pen.x += MarkupScaled(value);
                        break;
                    case 'y':
                        pen.y += MarkupScaled(value);
                        break;
                    case 'r':
                        state.TextAdvance = uint16_t(MarkupScaled(value));
                        break;
                    case 'h':
                        state.TextScaleX = uint16_t(MarkupScaled(value));
                        break;
                    case 'v':
                        state.TextScaleY = uint16_t(MarkupScaled(value));
                        break;
                }
            }
            return {p + 6, false, 0};
        }
        case 'B':
        case 'H':
        case 'R':
        case 'V':
        case 'Y':
        case '0':
            if (codes) {
                if (c == 'B' || c == '0') pen.colour = call.colour;
                if (c == 'Y' || c == '0') pen.y = call.y;
                if (c == 'R' || c == '0') state.TextAdvance = call.advance;
                if (c == 'H' || c == '0') state.TextScaleX = call.scaleX;
                if (c == 'V' || c == '0') state.TextScaleY = call.scaleY;
            }
            return {p + 3, false, 0};
        default:
            return plain;
    }
}

// Draws one glyph: wholly visible cells join the line's batch (flushed
// when the line changes or the batch is full), others are drawn at once.
void PlaceGlyph(GlyphBatch& batch, const TextPen& pen, int32_t glyph, DrawMode mode) {
    if (glyph < 0 || glyph > 255) return;
    const uint8_t* bits = state.FontGlyphs + size_t(glyph) * state.FontHeight;
    if (!WholeCell(pen.x, pen.y)) {
        WriteGlyphRows(batch);
        DrawGlyph(pen.x, pen.y, bits, pen.colour, mode);
        return;
    }
    if (batch.count > 0 && (batch.y != pen.y || batch.count == 256)) WriteGlyphRows(batch);
    batch.y = pen.y;
    batch.mode = mode;
    batch.x[batch.count] = pen.x;
    batch.glyph[batch.count] = bits;
    batch.colour[batch.count] = pen.colour;
    ++batch.count;
}

// The box around every cell measured so far.
struct MeasuredBox {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    bool seen = false;
    // The cell with its top-left corner at (x, y).
    void Add(int32_t x, int32_t y) {
        const int32_t cell_right = x + 8 * int32_t(state.TextScaleX) - 1;
        const int32_t cell_bottom = y + int32_t(state.TextScaleY) * int32_t(state.FontHeight) - 1;
        if (!seen) {
            left = x, right = cell_right, top = y, bottom = cell_bottom;
            seen = true;
            return;
        }
        if (x < left) left = x;
        if (cell_right > right) right = cell_right;
        if (y < top) top = y;
        if (cell_bottom > bottom) bottom = cell_bottom;
    }
};

// The engine of drawing (draw = true) and measuring (draw = false, which
// fills TextExtent).
void RenderText(int32_t x, int32_t y, uint8_t colour, DrawMode mode, std::string_view text,
                bool draw) {
    if (text.size() > 255) text = text.substr(0, 255);
    const DisplayState& d = Display();
    if (draw) {
        if (text.empty() || state.FontGlyphs == nullptr) return;
        if (d.ClipX2 < x + 8 * int32_t(state.TextScaleX) - 1 || y > d.ClipY2) return;
    } else if (text.empty()) {
        state.TextExtent = {0, Clamp16(TextHeight()), 0, 0};
        return;
    }
    const uint8_t markup = state.TextMarkupMode;
    const CallStyle call{y, colour, state.TextScaleX, state.TextScaleY, state.TextAdvance};
    // The pen is kept in locals: most texts have no code, and the loop over
    // their characters is the whole cost of measuring them.
    int32_t pen_x = x, pen_y = y;
    uint8_t pen_colour = colour;
    MeasuredBox box{x, x, y, y, false};
    // Wholly visible glyphs are written a line at a time (WriteGlyphRows).
    static GlyphBatch batch;
    batch.count = 0;
    size_t p = 0;
    while (p < text.size()) {
        // Most characters are plain; only a "%" may start a code.
        int32_t glyph = uint8_t(text[p]);
        if (text[p] == '%' && markup != kMarkupLiteral) {
            TextPen pen{pen_x, pen_y, pen_colour};
            const TextStep step = ReadTextStep(text, p, markup, call, pen);
            pen_x = pen.x, pen_y = pen.y, pen_colour = pen.colour;
            p = step.next;
            if (!step.has_glyph) continue;
            glyph = step.glyph;
        } else {
            ++p;
        }
        if (draw) {
            PlaceGlyph(batch, {pen_x, pen_y, pen_colour}, glyph, mode);
        } else {
            box.Add(pen_x, pen_y);
        }
        pen_x += state.TextAdvance;
        if (draw && pen_x > d.ClipX2) break;
    }
    if (draw) WriteGlyphRows(batch);
    if (!draw) {
        state.TextExtent = {Clamp16(box.right - box.left + 1), Clamp16(box.bottom - box.top + 1),
                            Clamp16(box.left - x), Clamp16(box.top - y)};
    }
    if (markup == kMarkupCodes) {
        state.TextScaleX = call.scaleX;
        state.TextScaleY = call.scaleY;
        state.TextAdvance = call.advance;
    }
}

// The shift from the anchor to the top-left start of the text. Measures
// the text (leaving its box in TextExtent) unless the anchor is already the
// top-left corner; returns whether it measured.
bool TextAlignOffset(std::string_view text, int32_t& dx, int32_t& dy) {
    dx = dy = 0;
    if (state.TextAlignH == kAlignLeft && state.TextAlignV == kAlignTop) return false;
    RenderText(0, 0, 0, 0, text, false);
    const int32_t w = state.TextExtent.ExtentWidth, h = state.TextExtent.ExtentHeight;
    if (state.TextAlignH == kAlignCentre) dx = w / 2;
    if (state.TextAlignH == kAlignRight) dx = w;
    if (state.TextAlignV == kAlignBottom) dy = h;
    if (state.TextAlignV == kAlignMiddle) dy = h / 2;
    return true;
}

// Puts a remembered style back into the record: a stack entry (which keeps
// bytes) or a style saved at full width when a push was skipped; both
// records name their fields alike.
template <typename Style>
void RestoreStyle(const Style& style) {
    state.FontHeight = style.font_height;
    state.FontGlyphs = style.font_glyphs;
    state.TextScaleX = style.scaleX;
    state.TextScaleY = style.scaleY;
    state.TextAdvance = style.advance;
    state.TextAlignH = style.align_h;
    state.TextAlignV = style.align_v;
}

}  // namespace

TextState& Text() { return state; }

void ResetTextState() { state = TextState{}; }

void SetTextScale(uint8_t scaleX, uint8_t scaleY, uint8_t advance) {
    if (scaleX != 0) state.TextScaleX = scaleX;
    if (scaleY != 0) state.TextScaleY = scaleY;
    if (advance != 0) state.TextAdvance = advance;
}

void SetTextAlign(uint8_t horizontal, uint8_t vertical) {
    state.TextAlignH = horizontal;
    state.TextAlignV = vertical;
}

void PushTextStyle() {
    TextStyle* entry = nullptr;
    common::AllocBlock(entry, int32_t(sizeof(TextStyle)));
    if (entry == nullptr) return;
    *entry =
        TextStyle{uint8_t(state.FontHeight), state.FontGlyphs,           uint8_t(state.TextScaleX),
                  uint8_t(state.TextScaleY), uint8_t(state.TextAdvance), state.TextAlignH,
                  state.TextAlignV,          state.TextStyleStack};
    state.TextStyleStack = entry;
}

void PopTextStyle() {
    TextStyle* top = state.TextStyleStack;
    if (top == nullptr) return;
    RestoreStyle(*top);
    state.TextStyleStack = top->next;
    common::FreeBlock(top);
}

void PeekTextStyle() {
    if (state.TextStyleStack != nullptr) RestoreStyle(*state.TextStyleStack);
}

SavedTextStyle SaveTextStyle() {
    SavedTextStyle saved;
    saved.font_height = state.FontHeight;
    saved.font_glyphs = state.FontGlyphs;
    saved.scaleX = state.TextScaleX;
    saved.scaleY = state.TextScaleY;
    saved.advance = state.TextAdvance;
    saved.align_h = state.TextAlignH;
    saved.align_v = state.TextAlignV;
    TextStyle* const top = state.TextStyleStack;
    PushTextStyle();
    saved.pushed = state.TextStyleStack != top;
    return saved;
}

void PeekSavedTextStyle(const SavedTextStyle& saved) {
    if (saved.pushed) {
        PeekTextStyle();
    } else {
        RestoreStyle(saved);
    }
}

void RestoreSavedTextStyle(const SavedTextStyle& saved) {
    if (saved.pushed) {
        PopTextStyle();
    } else {
        RestoreStyle(saved);
    }
}

void DrawText(int16_t x, int16_t y, uint8_t colour, DrawMode mode, std::string_view text) {
    int32_t dx = 0, dy = 0;
    TextAlignOffset(text, dx, dy);
    RenderText(int32_t(x) - dx, int32_t(y) - dy, colour, mode, text, true);
}

void MeasureText(std::string_view text) {
    int32_t dx = 0, dy = 0;
    // The alignment's measurement is the very one wanted here; only the
    // top-left anchor skips it.
    if (!TextAlignOffset(text, dx, dy)) RenderText(0, 0, 0, 0, text, false);
    state.TextExtent.ExtentOffsetX = Clamp16(state.TextExtent.ExtentOffsetX - dx);
    state.TextExtent.ExtentOffsetY = Clamp16(state.TextExtent.ExtentOffsetY - dy);
}

int32_t TextWidthOfChars(uint8_t n) {
    if (n == 0) return 0;
    return 8 * int32_t(state.TextScaleX) + (int32_t(n) - 1) * int32_t(state.TextAdvance);
}

int32_t TextHeight() { return int32_t(state.TextScaleY) * int32_t(state.FontHeight); }

void DrawTextField(int16_t x, int16_t y, uint8_t text_colour, uint8_t back_colour,
                   std::string_view text) {
    MeasureText(text);
    const int32_t w = state.TextExtent.ExtentWidth;
    int32_t h = state.TextExtent.ExtentHeight;
    const int32_t left = int32_t(x) + state.TextExtent.ExtentOffsetX;
    const int32_t top = int32_t(y) + state.TextExtent.ExtentOffsetY;
    if (h == 0) h = TextHeight();
    FillBox(Clamp16(left - 2), Clamp16(top - 1), Clamp16(left + w + 1), Clamp16(top + h),
            back_colour, kDrawCopy);
    DrawText(x, y, text_colour, kDrawCopy, text);
}

}  // namespace display
