// The writes the display unit announces (platform::NoteVramWrite) are what
// the hosts look at instead of comparing whole pictures, so every drawing
// operation must announce at least every byte it changes, across bank
// boundaries and on the second page too; and the pointer's hide and show
// around a drawing must leave nothing to look at when they cancel out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Font.h"
#include "display/ImageBlock.h"
#include "display/Lines.h"
#include "display/Raster.h"
#include "display/Text.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Pointer.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "platform/MouseDriver.h"
#include "platform/VideoMemory.h"
#include "support/Units.h"

namespace {

// Compares the damage the drawing and pointer code announces with the bytes that really change in
// video memory. The base fixture paints a pattern on both pages and empties the damage record; a
// test then acts and takes the damage as one half-open range, first up to but not including end. A
// take also empties the record, so taking just before an action leaves that action's damage on its
// own. The pointer tests settle the pointer's damage before taking it, and a host hook looks at
// the drawing state in the middle of a show.
constexpr size_t kBytes = 2 * 640 * 480;  // both pages

class Damage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(support::StartGraphics(platform::MachineOptions{}));
        // Neighbouring bytes differ by 7 and the row number is added on top, so a drawing in one
        // colour meets bytes it changes. Byte 65,580 (x 300, row 102) gets 154, for example, and
        // the first case below turns it into 1.
        for (size_t i = 0; i < kBytes; ++i) platform::Vram()[i] = uint8_t(i * 7 + i / 640);
        platform::TakeVramDamage();
    }
};

struct DrawCase {
    const char* name;
    std::function<void()> draw;
};

TEST_F(Damage, EveryChangedByteIsAnnounced) {
    // Static, like the font below, so that the lambdas in the table can use it without capturing.
    // Every fifth byte is 0, which gives the transparent put holes to skip; the others run from
    // 201 to 249.
    static uint8_t block[40 * 30];
    for (size_t i = 0; i < sizeof block; ++i) block[i] = uint8_t(i % 5 == 0 ? 0 : 200 + i % 50);
    static display::BitmapFont font;
    // The header of a font file: height 8, advance 8, both scales 1. The 256 glyphs of 8 bytes
    // each must follow in full, or the reader loads none.
    std::vector<uint8_t> bytes = {8, 8, 0x11};
    for (int c = 0; c < 256; ++c) {
        for (int r = 0; r < 8; ++r) bytes.push_back(uint8_t(c * 37 + r * 101 + 1));
    }
    display::ReadFontBytes(font, bytes.data(), bytes.size());
    // Row 102 starts at 65,280: the cases below cross the first bank boundary.
    const DrawCase cases[] = {
        {"pixel", [] { display::PutPixelRaw(300, 102, 1, display::kDrawCopy); }},
        {"xor pixel", [] { display::PutPixelRaw(300, 102, 1, display::kDrawXor); }},
        {"horizontal line", [] { display::HLine(10, 630, 102, 3, display::kDrawCopy); }},
        {"xor line", [] { display::HLine(10, 630, 101, 3, display::kDrawXor); }},
        {"vertical line", [] { display::VLine(255, 0, 479, 4, display::kDrawCopy); }},
        {"xor vertical line", [] { display::VLine(256, 90, 110, 4, display::kDrawXor); }},
        {"narrow box", [] { display::FillBox(250, 95, 262, 110, 5, display::kDrawCopy); }},
        {"full-width box", [] { display::FillBox(0, 100, 639, 104, 5, display::kDrawCopy); }},
        {"xor box", [] { display::FillBox(250, 95, 262, 110, 5, display::kDrawXor); }},
        {"sloped line", [] { display::Line(0, 0, 639, 479, 6, display::kDrawCopy, 0xFFFF); }},
        {"image", [] { display::PutImage(250, 90, 40, 30, block); }},
        {"transparent image", [] { display::PutImageTransparent(-5, 95, 40, 30, block); }},
        {"text",
         [] {
             display::SelectFont(font, true);
             display::DrawText(200, 98, 9, display::kDrawCopy, "Zuvrol draws text");
         }},
        {"scaled text",
         [] {
             display::SelectFont(font, true);
             // The text scale is display state that outlives the case, so it goes back to 1 by 1
             // before the lambda returns.
             display::SetTextScale(2, 3, 0);
             display::DrawText(100, 96, 9, display::kDrawXor, "AB");
             display::SetTextScale(1, 1, 0);
         }},
        {"second page",
         [] {
             // The second page starts at byte 307,200, which is why the snapshot covers kBytes and
             // not one screen. The second toggle restores the drawing page.
             display::ToggleDrawPage();
             display::FillBox(0, 0, 20, 20, 7, display::kDrawCopy);
             display::ToggleDrawPage();
         }},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case draws on what the earlier ones left, so the snapshot has to be taken anew
        // every time round.
        const std::vector<uint8_t> before(platform::Vram(), platform::Vram() + kBytes);
        platform::TakeVramDamage();
        c.draw();
        const platform::VramDamage damage = platform::TakeVramDamage();
        size_t changed = 0;
        for (size_t i = 0; i < kBytes; ++i) {
            // An unchanged byte inside the range is accepted: the range may be wider than the
            // change, but it must not miss any of it.
            if (platform::Vram()[i] == before[i]) continue;
            ++changed;
            ASSERT_TRUE(i >= damage.first && i < damage.end)
                << "byte " << i << " changed outside [" << damage.first << ", " << damage.end
                << ")";
        }
        // A drawing that changed nothing would pass the loop above without testing anything.
        EXPECT_GT(changed, 0u);
    }
    display::FreeFont(font);
}

TEST_F(Damage, RepaintingABoxUnchangedAnnouncesNothing) {
    display::FillBoxRaw(11, 11, 19, 19, 15);
    EXPECT_FALSE(platform::TakeVramDamage().empty());
    // Every byte of the box already holds 15, so this fill changes none. The take in the check
    // above has emptied the record, so anything found now would come from this second fill.
    display::FillBoxRaw(11, 11, 19, 19, 15);
    EXPECT_TRUE(platform::TakeVramDamage().empty());
}

// The pointer's writes: what a host sees after each sequence, and whether
// the picture was unfinished at the mouse read inside the show.
class PointerDamage : public Damage {
  protected:
    // The pointer is placed before it is shown, so it first appears at 55, 55. Settling and taking
    // at the end drops the damage of that first painting, and each test starts with an empty
    // record.
    void SetUp() override {
        Damage::SetUp();
        input::MouseStartup();
        shape = {16, 16, 0, 0, static_cast<uint8_t*>(platform::HeapAlloc(256))};
        // Every third byte is 0, and as a row has 16 bytes the zeros shift from row to row:
        // columns 0, 3, 6 in the first, 2, 5, 8 in the second.
        for (int i = 0; i < 256; ++i) shape.image[i] = uint8_t(i % 3 == 0 ? 0 : 16);
        input::SetPointerShape(shape);
        platform::MouseHostMoveTo(55, 55);
        input::ShowPointer();
        platform::SettlePointerDamage();
        platform::TakeVramDamage();
    }
    // What a host's check would take now.
    static platform::VramDamage HostTakes() {
        // Settling has to come first: damage settled after the take would be left for the host's
        // next check.
        platform::SettlePointerDamage();
        return platform::TakeVramDamage();
    }
    input::CursorShape shape;
};

bool drawing_at_read = false;
void NoteDrawing(platform::PollKind kind) {
    // Other kinds of poll are ignored. Each mouse read overwrites the flag, so the test sees the
    // state at the latest one.
    if (kind == platform::PollKind::MouseState) drawing_at_read = platform::PointerDrawing();
}

TEST_F(PointerDamage, AHideAndShowInPlaceCancelOut) {
    drawing_at_read = false;
    platform::SetHostHooks({NoteDrawing, nullptr});
    input::HidePointer();
    display::FillBoxRaw(51, 51, 59, 59, 15);
    platform::TakeVramDamage();  // the first paint of the cell
    input::HidePointer();
    input::ShowPointer();
    EXPECT_TRUE(drawing_at_read) << "the mouse read inside the show saw a finished picture";
    platform::SetHostHooks({});
    // Paint the same colour again between hide and show: nothing to see.
    input::HidePointer();
    // The box already has colour 15 from the first fill, so this one changes nothing, and any
    // damage found below would come from the pointer's own erasing and redrawing.
    display::FillBoxRaw(51, 51, 59, 59, 15);
    input::ShowPointer();
    EXPECT_TRUE(HostTakes().empty());
    EXPECT_FALSE(platform::PointerDrawing());
}

TEST_F(PointerDamage, EveryRealChangeIsSeen) {
    const uint32_t row55 = 55 * 640;
    struct Case {
        const char* name;
        std::function<void(input::CursorShape&)> act;
    };
    const Case cases[] = {
        {"a new colour under the pointer",
         [](input::CursorShape&) {
             input::HidePointer();
             display::FillBoxRaw(51, 51, 59, 59, 40);
             input::ShowPointer();
         }},
        {"a hide the host sees before the show",
         [](input::CursorShape&) {
             input::HidePointer();
             // The host has now seen the picture without the pointer. The show must therefore be
             // announced, even though it brings back the picture from before the hide.
             HostTakes();
             input::ShowPointer();
         }},
        {"a pointer that stays hidden", [](input::CursorShape&) { input::HidePointer(); }},
        {"a move",
         [](input::CursorShape&) {
             platform::MouseHostMoveTo(57, 56);
             input::PollMouse();
         }},
        {"the mouse moved during the show",
         [](input::CursorShape&) {
             input::HidePointer();
             platform::MouseHostMoveTo(55, 55);
             // The pointer still stands at its old place in the program's view; the mouse read
             // inside ShowPointer is what finds 60, 58.
             platform::MouseHostMoveTo(60, 58);
             input::ShowPointer();
         }},
        {"another shape in the same place",
         [](input::CursorShape& s) {
             // The image is rewritten in its own buffer, so the place and size stay the same and
             // just the bytes differ.
             for (int i = 0; i < 256; ++i) s.image[i] = uint8_t(i % 2 == 0 ? 0 : 17);
             input::SetPointerShape(s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings every case back to a visible pointer at 55, 55, also after the one that leaves it
        // hidden. The poll lets the pointer follow the mouse, and the take drops the damage of
        // this preparation.
        platform::MouseHostMoveTo(55, 55);
        input::ShowPointer();
        input::PollMouse();
        HostTakes();
        c.act(shape);
        const platform::VramDamage damage = HostTakes();
        EXPECT_FALSE(damage.empty());
        // The damage must reach back to the pointer's old place at byte 35,255. After the move to
        // 57, 56, a range covering the new place alone would start at 35,897 and fail.
        EXPECT_LE(damage.first, row55 + 55);
    }
}

}  // namespace
