/*
 * Turns the adapter's video memory, text cells and DAC into index pictures, and reports which rows
 * changed since they were last handed on. FrameCheck drives the watch: it picks the graphics or
 * text picture, compares it with a shadow copy and adds the differences to one dirty record, which
 * FrameTakeDirty hands over and clears. FrameInit, FrameShowConsole and the checks share a single
 * file-wide state, so there is one watch per process. Screenshots read the adapter directly and
 * leave that state alone. The fitting and conversion functions at the end keep no state and work
 * on what the caller passes in.
 */
#include "host/Frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/Cursor.h"
#include "host/ConsoleFont.h"
#include "platform/Dac.h"
#include "platform/HostFiles.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"

namespace host {

namespace {

constexpr int kTextColumns = 80, kTextRows = 25;

// The shadow is both the reference for the next comparison and the picture FramePixels hands out.
// The two generation numbers are the last ones seen, so an equal number means no news.
struct FrameState {
    bool valid = false;
    bool text = true;
    bool console = false;  // the text screen shown over a graphics mode
    int width = 0, height = 0;
    uint64_t dac_generation = 0;
    uint64_t text_generation = 0;
    uint64_t compares = 0;
    std::vector<uint8_t> shadow;
    std::vector<uint8_t> text_pixels;
    FrameDirty dirty;
};
FrameState state;

// Text gives 80 * 8 by 25 * 16, so 640 x 400. Callers rely on width * height staying within VRAM,
// because they copy that many bytes from its start.
void PictureSize(const platform::VideoOutput& out, int* width, int* height) {
    if (out.text) {
        *width = kTextColumns * kTextCellWidth;
        *height = kTextRows * kTextCellHeight;
    } else {
        *width = out.width;
        *height = out.height;
    }
    // A profile with a mode larger than VRAM shows only what VRAM holds.
    if (size_t(*width) * size_t(*height) > platform::kVramBytes)
        *height = int(platform::kVramBytes / size_t(*width));
}

// Keeps one span, not a set of rows: marking 3 and then 90 makes 3..90 dirty, unchanged rows
// between them included.
void MarkRow(int y) {
    if (state.dirty.last_row < state.dirty.first_row) {
        state.dirty.first_row = state.dirty.last_row = y;
        return;
    }
    if (y < state.dirty.first_row) state.dirty.first_row = y;
    if (y > state.dirty.last_row) state.dirty.last_row = y;
}

}  // namespace

// Needs room for 256,000 bytes at the target. A cell of 0x1F41 draws character 0x41 in colour 15
// on colour 1.
void RenderTextScreen(uint8_t* pixels) {
    const uint16_t* cells = platform::TextScreen();
    const uint8_t* font = kConsoleFont16;
    const int pitch = kTextColumns * kTextCellWidth;
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const uint16_t cell = cells[row * kTextColumns + column];
            const uint8_t character = uint8_t(cell & 0xFF);
            const uint8_t attribute = uint8_t(cell >> 8);
            const uint8_t foreground = attribute & 0x0F;
            // The mask drops the attribute's top bit, so 0x9F draws the same as 0x1F.
            const uint8_t background = (attribute >> 4) & 0x07;
            uint8_t* cell_pixels = pixels + row * kTextCellHeight * pitch + column * kTextCellWidth;
            for (int y = 0; y < kTextCellHeight; ++y) {
                const uint8_t bits = font[character * kTextCellHeight + y];
                uint8_t* line = cell_pixels + y * pitch;
                for (int x = 0; x < kTextCellWidth; ++x) {
                    line[x] = (bits & (0x80 >> x)) ? foreground : background;
                }
            }
        }
    }
}

void CaptureScreen(Picture* image) {
    const platform::VideoOutput out = platform::CurrentOutput();
    PictureSize(out, &image->width, &image->height);
    image->indices.resize(size_t(image->width) * image->height);
    if (out.text) {
        RenderTextScreen(image->indices.data());
    } else {
        std::memcpy(image->indices.data(), platform::Vram(), image->indices.size());
    }
    const uint8_t* dac = platform::DacTable();
    image->palette.resize(768);
    for (int i = 0; i < 768; ++i) image->palette[i] = formats::Scale6To8(dac[i]);
}

bool WriteScreenshot(const std::string& path, std::string* error) {
    Picture image;
    CaptureScreen(&image);
    return WriteIndexedPng(path, image, error);
}

bool WriteFinalScreenshot(FinalScreenshot& shot) {
    if (shot.path.empty() || shot.written) return true;
    // Set before the attempt, so a failed write is not tried again. Later calls return true, and
    // only the first one reports the failure.
    shot.written = true;
    std::string error;
    if (WriteScreenshot(shot.path, &error)) return true;
    std::fprintf(stderr, "zuvrol: %s\n", platform::PrintableText(error).c_str());
    return false;
}

void FrameInit() { state = FrameState{}; }

// Takes effect at the next FrameCheck, which sees a new picture if a graphics mode was showing and
// no change if the screen was text already.
void FrameShowConsole(bool show) { state.console = show; }

namespace {

// Whether the picture is new: the first check, another size, or the text
// screen shown or left.
bool IsNewPicture(bool text, int width, int height) {
    return !state.valid || width != state.width || height != state.height || text != state.text;
}

// Starts the shadow over for a new picture; all of it is dirty.
void StartNewPicture(bool text, int width, int height) {
    state.valid = true;
    state.text = text;
    state.width = width;
    state.height = height;
    state.shadow.assign(size_t(width) * height, 0);
    state.dirty.resized = true;
    state.dirty.palette = true;
    state.dirty.first_row = 0;
    state.dirty.last_row = height - 1;
    // Recording both generations here keeps FrameCheck from reporting the same change again.
    state.dac_generation = platform::DacGeneration();
    state.text_generation = platform::TextScreenGeneration();
}

// Copies the rows first..last of the picture that differ from the shadow
// into it and marks them dirty; true when any did.
bool TakeChangedRows(const uint8_t* source, int first, int last) {
    ++state.compares;
    const int width = state.width;
    bool any = false;
    for (int y = first; y <= last; ++y) {
        const size_t offset = size_t(y) * width;
        if (std::memcmp(source + offset, state.shadow.data() + offset, size_t(width)) != 0) {
            std::memcpy(state.shadow.data() + offset, source + offset, size_t(width));
            MarkRow(y);
            any = true;
        }
    }
    return any;
}

}  // namespace

bool FrameCheck() {
    // While the pointer is being shown the picture is not finished; what
    // was written so far waits for the next check.
    if (platform::PointerDrawing()) return platform::VramDamaged();
    platform::SettlePointerDamage();
    // Taken even when text is showing, where it goes unused. Nothing is lost, since the return to
    // graphics counts as a new picture and copies every row.
    const platform::VramDamage damage = platform::TakeVramDamage();
    platform::VideoOutput out = platform::CurrentOutput();
    out.text = out.text || state.console;
    int width = 0, height = 0;
    PictureSize(out, &width, &height);
    // Must be decided before StartNewPicture overwrites the size and kind it compares against.
    const bool whole = IsNewPicture(out.text, width, height);
    if (whole) StartNewPicture(out.text, width, height);
    bool changed = whole;
    bool render_text = whole;
    if (platform::DacGeneration() != state.dac_generation) {
        state.dac_generation = platform::DacGeneration();
        state.dirty.palette = true;
        changed = true;
    }
    const uint8_t* source = platform::Vram();
    int first = 0, last = height - 1;
    if (out.text) {
        if (platform::TextScreenGeneration() != state.text_generation) {
            state.text_generation = platform::TextScreenGeneration();
            // Rewritten text counts as a change even if its pixels come out equal; the dirty rows
            // then stay as they were.
            changed = true;
            render_text = true;
        }
        if (!render_text) return changed;
        state.text_pixels.resize(state.shadow.size());
        RenderTextScreen(state.text_pixels.data());
        source = state.text_pixels.data();
    } else if (!whole) {
        // Only the rows the program wrote can differ from the shadow.
        if (damage.empty() || width <= 0) return changed;
        // The damage is a byte range whose end is exclusive. At width 320, bytes 640 up to 960
        // give 640 / 320 = 2 and 959 / 320 = 2, so row 2 alone; without the - 1, row 3 would be
        // compared too.
        first = int(damage.first / uint32_t(width));
        last = std::min(int((damage.end - 1) / uint32_t(width)), height - 1);
        // Writes wholly below the visible picture end up here.
        if (first > last) return changed;
    }
    if (whole) {
        std::memcpy(state.shadow.data(), source, state.shadow.size());
        return true;
    }
    const bool any = TakeChangedRows(source, first, last);
    return changed || any;
}

uint64_t FrameCompares() { return state.compares; }

// A 320 x 200 picture in 1000 x 700 gets scale min(3, 3) = 3, so 960 x 600 at (20, 50). If the
// output is smaller than the picture, the scale stays 1 and the offsets go negative, so the caller
// has to clip.
PictureRect FitPicture(int out_width, int out_height, int width, int height) {
    PictureRect rect;
    if (width <= 0 || height <= 0) return rect;
    rect.scale = std::max(1, std::min(out_width / width, out_height / height));
    rect.width = width * rect.scale;
    rect.height = height * rect.scale;
    rect.x = (out_width - rect.width) / 2;
    rect.y = (out_height - rect.height) / 2;
    return rect;
}

FrameDirty FrameTakeDirty() {
    const FrameDirty dirty = state.dirty;
    state.dirty = FrameDirty{};
    return dirty;
}

// The pointer holds only until a check finds a new picture, which may reallocate the shadow.
const uint8_t* FramePixels() { return state.shadow.data(); }
int FrameWidth() { return state.width; }
int FrameHeight() { return state.height; }

void BuildPaletteTable(const uint8_t* dac, uint32_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        uint32_t rgb = 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            rgb |= uint32_t(formats::Scale6To8(dac[3 * i + c])) << (16 - 8 * c);
        table[i] = rgb;
    }
}

// Row first lands at the start of out, not at its own position in the picture. The table needs all
// 256 entries because indices are not checked, and out must not overlap the inputs.
void ConvertRows(const uint8_t* pixels, int width, int first, int last, const uint32_t* table,
                 uint32_t* out, int out_pitch_pixels) {
    for (int y = first; y <= last; ++y) {
        // Neither the picture nor the table can change under the stores,
        // which lets the compiler keep the loop as tight as a bare lookup.
        const uint8_t* __restrict in = pixels + size_t(y) * width;
        const uint32_t* __restrict colours = table;
        uint32_t* __restrict line = out + size_t(y - first) * out_pitch_pixels;
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            line[x] = colours[in[x]];
            line[x + 1] = colours[in[x + 1]];
            line[x + 2] = colours[in[x + 2]];
            line[x + 3] = colours[in[x + 3]];
        }
        // Finishes widths that are no multiple of 4: at width 10 the loop above stops at 8 and
        // this one does the last two.
        for (; x < width; ++x) line[x] = colours[in[x]];
    }
}

}  // namespace host
