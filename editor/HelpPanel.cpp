// The help panel: one line of text per command, in the default font, in
// the panel colour 7; then the name box, outlined and lettered in colour 9.
#include "editor/HelpPanel.h"

#include <cstdint>
#include <string_view>

#include "display/Display.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Pointer.h"
#include "platform/Cp852.h"

namespace editor {
namespace {

using platform::operator""_cp852;

constexpr uint8_t kPanelColour = 7;
constexpr uint8_t kNameBoxColour = 9;

struct PanelLine {
    int16_t x, y;
    std::string_view text;
};

// Bytes 18h..1Bh are the code page's arrow glyphs: 1Ah points right,
// towards the preview, and the four of the hot-spot line are left, right,
// up and down.
constexpr auto kPreview = "N: Náhled \x1A"_cp852;
constexpr auto kChooseFile = "Enter: vybrat jiný"_cp852;
constexpr auto kSave = "F2: Ulož"_cp852;
constexpr auto kLoad = "F3: Načti"_cp852;
constexpr auto kLeftButton = "levé myšítko:"_cp852;
constexpr auto kDrawing = "kreslení"_cp852;
constexpr auto kRightButton = "pravé myšítko:"_cp852;
constexpr auto kErasing = "mazání"_cp852;
constexpr auto kPen = "B: barva pera"_cp852;
constexpr auto kBackground = "P: barva pozadí"_cp852;
constexpr auto kPalette = "A: výběr palety"_cp852;
constexpr auto kHotSpot = "\x1B\x1A\x18\x19: aktivní bod"_cp852;
constexpr auto kTest = "T: test kurzoru"_cp852;
constexpr auto kSaved = "(uloženého)"_cp852;
constexpr auto kMouse = "M: nastavení myši"_cp852;
constexpr auto kEnd = "Esc: konec"_cp852;

constexpr PanelLine kPanel[] = {
    {490, 10, kPreview},  {490, 50, "Soubor:"},     {490, 70, kChooseFile},
    {490, 90, kSave},     {490, 100, kLoad},        {490, 120, kLeftButton},
    {560, 130, kDrawing}, {490, 140, kRightButton}, {560, 150, kErasing},
    {490, 170, kPen},     {490, 180, kBackground},  {490, 190, kPalette},
    {490, 200, kHotSpot}, {490, 220, kTest},        {500, 230, kSaved},
    {490, 250, kMouse},   {490, 270, kEnd},
};

}  // namespace

void DrawHelpPanel() {
    const bool shown = input::PointerShown();
    input::HidePointer();
    for (const PanelLine& line : kPanel) {
        display::DrawText(line.x, line.y, kPanelColour, display::kDrawCopy, line.text);
    }
    display::Rectangle(552, 451, 639, 479, kNameBoxColour, display::kDrawCopy);
    display::DrawText(561, 456, kNameBoxColour, display::kDrawCopy, "Varnothel");
    display::DrawText(572, 466, kNameBoxColour, display::kDrawCopy, "Zuvrol");
    if (shown) input::ShowPointer();
}

}  // namespace editor
