// The import of Windows animated cursors on any bytes: it refuses them with
// a reason, or gives 1 to 64 frames the editor can load, each with a delay
// of 10 to 10,000 ms, and writing those frames and reading them back gives
// the same indices, hot spot and delays.
#include <algorithm>
#include <cstdlib>

#include "formats/Ani.h"
#include "fuzz/ImportCheck.h"

namespace {

bool Loadable(const formats::Cursor& c) {
    if (c.width < 1 || c.width > formats::kMaxCursorSide || c.height < 1 ||
        c.height > formats::kMaxCursorSide || c.hot_x < -128 || c.hot_x > 127 || c.hot_y < -128 ||
        c.hot_y > 127 || c.frames.empty() || c.frames.size() > size_t(formats::kMaxFrames)) {
        return false;
    }
    return std::all_of(c.frames.begin(), c.frames.end(), [&](const formats::CursorFrame& f) {
        return f.pixels.size() == size_t(c.width) * size_t(c.height) &&
               f.delay_ms >= formats::kMinDelayMs && f.delay_ms <= formats::kMaxDelayMs;
    });
}

bool Same(const formats::Cursor& a, const formats::Cursor& b) {
    if (a.width != b.width || a.height != b.height || a.hot_x != b.hot_x || a.hot_y != b.hot_y ||
        a.frames.size() != b.frames.size()) {
        return false;
    }
    for (size_t i = 0; i < a.frames.size(); ++i) {
        if (a.frames[i].pixels != b.frames[i].pixels ||
            a.frames[i].delay_ms != b.frames[i].delay_ms) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const formats::Palette& palette = fuzz::PowerOnPalette();
    formats::Cursor cursor;
    std::string reason;
    if (!formats::ImportAni({data, size}, palette, std::nullopt, formats::kDefaultImportSize,
                            &cursor, &reason)) {
        if (reason.empty()) std::abort();
        return 0;
    }
    if (!Loadable(cursor)) std::abort();
    // Frames cut to the union of their drawn cells, as F2 would save them.
    formats::Cursor trimmed = cursor;
    if (!formats::TrimCursor(&trimmed)) std::abort();
    formats::Bytes again;
    formats::Cursor back;
    if (!formats::ExportAni(trimmed, palette, &again, &reason) ||
        !formats::ImportAni(again, palette, std::nullopt, formats::kDefaultImportSize, &back,
                            &reason) ||
        !Same(back, trimmed)) {
        std::abort();
    }
    return 0;
}
