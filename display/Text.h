// Text output with bitmap fonts: drawing, measuring and aligning texts,
// inline codes, and a stack of saved text styles.
//
// Text is drawn without a background: only the ink of the glyphs is
// painted, copied or combined by XOR. Inline codes start with "%%":
//   %%bNNN colour    %%xNNN / %%yNNN move the pen    %%rNNN advance
//   %%hNNN / %%vNNN horizontal / vertical scale      %%zNNN draw glyph NNN
//   %%B %%Y %%R %%H %%V restore one of them, %%0 all of them
// NNN is exactly three characters forming a signed decimal number ("005",
// "-20"); anything else after "%%" is drawn as it stands. Codes never
// outlast the call that carries them.
#pragma once

#include <cstdint>
#include <string_view>

#include "display/Display.h"
#include "display/Raster.h"

namespace display {

// The box of the last measured text, relative to its anchor.
struct TextExtentBox {
    int16_t ExtentWidth = 0;
    int16_t ExtentHeight = 0;
    int16_t ExtentOffsetX = 0;
    int16_t ExtentOffsetY = 0;
};

// One saved state of PushTextStyle. Scales and the advance are kept as
// bytes, as the style stack has always kept them.
struct TextStyle {
    uint8_t font_height = 0;
    const uint8_t* font_glyphs = nullptr;
    uint8_t scaleX = 0;
    uint8_t scaleY = 0;
    uint8_t advance = 0;
    uint8_t align_h = 0;
    uint8_t align_v = 0;
    TextStyle* next = nullptr;  // the entry below
};

// TextMarkupMode values.
inline constexpr uint8_t kMarkupCodes = 1;    // codes act
inline constexpr uint8_t kMarkupLiteral = 2;  // every character drawn as it stands
inline constexpr uint8_t kMarkupStrip = 3;    // codes removed without effect

// TextAlignH: anchor at the left edge, centre or right edge; TextAlignV:
// anchor at the bottom, centre or top.
inline constexpr uint8_t kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2;
inline constexpr uint8_t kAlignBottom = 0, kAlignMiddle = 1, kAlignTop = 2;

struct TextState {
    uint16_t TextScaleX = 1;
    uint16_t TextScaleY = 1;
    uint16_t TextAdvance = 8;
    uint8_t TextAlignH = kAlignLeft;
    uint8_t TextAlignV = kAlignTop;
    TextExtentBox TextExtent;
    uint16_t FontHeight = 0;
    const uint8_t* FontGlyphs = nullptr;
    uint8_t TextMarkupMode = kMarkupCodes;
    uint16_t MarkupScalePercent = 100;
    TextStyle* TextStyleStack = nullptr;  // top entry
};

// The unit's text state, read directly by the toolkit after MeasureText.
TextState& Text();
// Restores the initial text state. The style stack is forgotten, not
// freed: this runs at start-up, when the heap itself is new.
void ResetTextState();

// Sets each of TextScaleX, TextScaleY, TextAdvance whose argument is not 0.
void SetTextScale(uint8_t scaleX, uint8_t scaleY, uint8_t advance);
void SetTextAlign(uint8_t horizontal, uint8_t vertical);

// Saves font, scales, advance and alignment; silently skipped when the
// heap cannot hold the entry.
void PushTextStyle();
// Restores the top entry and removes it; nothing when the stack is empty.
void PopTextStyle();
// Restores the top entry and keeps it.
void PeekTextStyle();

// The caller's style kept around a passage drawn in another one. Where
// PushTextStyle finds no heap for its entry, the record keeps the style
// itself, and restoring puts back exactly that without touching the stack,
// whose entries then all belong to the caller.
struct SavedTextStyle {
    bool pushed = false;  // the style went onto the stack
    uint16_t font_height = 0;
    const uint8_t* font_glyphs = nullptr;
    uint16_t scaleX = 1;
    uint16_t scaleY = 1;
    uint16_t advance = 8;
    uint8_t align_h = kAlignLeft;
    uint8_t align_v = kAlignTop;
};
// Pushes the current style, and remembers it in case the push is skipped.
SavedTextStyle SaveTextStyle();
// Puts the saved style back and keeps it saved (PeekTextStyle when pushed).
void PeekSavedTextStyle(const SavedTextStyle& saved);
// Puts the saved style back and ends the saving (PopTextStyle when pushed).
void RestoreSavedTextStyle(const SavedTextStyle& saved);

// Draws the text (at most its first 255 characters) aligned on (x, y).
void DrawText(int16_t x, int16_t y, uint8_t colour, DrawMode mode, std::string_view text);
// Fills TextExtent for the text at the anchor (0, 0) under the current
// alignment: DrawText at (x, y) then covers x + ExtentOffsetX .. x +
// ExtentOffsetX + ExtentWidth - 1, and likewise in y. Allocates nothing.
void MeasureText(std::string_view text);
// 0 for n = 0, else 8 x TextScaleX + (n - 1) x TextAdvance.
int32_t TextWidthOfChars(uint8_t n);
// TextScaleY x FontHeight.
int32_t TextHeight();
// Draws the text on a box of back_colour reaching 2 pixels left and right
// and 1 pixel above and below it, for values that change in place. Does
// not hide the pointer; callers do.
void DrawTextField(int16_t x, int16_t y, uint8_t text_colour, uint8_t back_colour,
                   std::string_view text);

}  // namespace display
