// What the page asks of the program's side besides input: exports of a
// cursor file of drive D: (.CUR through the interchange library, and the
// true-colour image the page's PNG encoder takes), the picture now, and
// whether the program waits. The colours are the adapter's current ones,
// as the editor's own export takes them.
#include "host/WebFiles.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>

#include "formats/Formats.h"
#include "host/Frame.h"
#include "host/WebImport.h"
#include "host/WebInternal.h"
#include "platform/Dac.h"
#include "platform/KeyboardBios.h"
#include "platform/VideoMemory.h"

extern "C" {
// format: 0 .CUR bytes; 1 an RGBA image of width x height with its hot spot.
void zuvrol_web_exported(int format, const uint8_t* bytes, int size, int width, int height,
                         int hot_x, int hot_y);
void zuvrol_web_export_failed(const char* reason);
}

namespace host::web {
namespace {

enum class ExportKind { Cur = 0, Rgba = 1 };

bool Export(const std::string& path, ExportKind kind, std::string* reason) {
    formats::Bytes bytes;
    if (!ReadPageFile(path, &bytes, reason)) return false;
    const std::optional<formats::Format> format = formats::DetectFormat(bytes, path);
    if (!format) {
        *reason = "it is not a cursor file (.KUR, .CUR, .ICO, .ANI or Xcursor)";
        return false;
    }
    formats::Palette palette;
    std::copy_n(platform::DacTable(), palette.size(), palette.begin());
    formats::IndexedImage shape;
    if (!formats::Import(*format, bytes, palette, std::nullopt, &shape, reason)) return false;
    if (kind == ExportKind::Cur) {
        formats::Bytes out;
        if (!formats::Export(formats::Format::Cur, shape, palette, &out, reason)) return false;
        zuvrol_web_exported(0, out.data(), int(out.size()), shape.width, shape.height, shape.hot_x,
                            shape.hot_y);
        return true;
    }
    const formats::RgbaImage image = formats::ShapeToImage(shape, palette);
    zuvrol_web_exported(1, image.rgba.data(), int(image.rgba.size()), image.width, image.height,
                        image.hot_x, image.hot_y);
    return true;
}

}  // namespace
}  // namespace host::web

// The file's host path, and 0 for .CUR or 1 for the image of a PNG.
extern "C" EMSCRIPTEN_KEEPALIVE void zuvrol_web_export(const char* path, int kind) {
    std::string reason;
    if (kind != 0 && kind != 1) return;
    if (!host::web::Export(path, host::web::ExportKind(kind), &reason)) {
        zuvrol_web_export_failed(reason.c_str());
    }
}

// The visible picture now, reported as the screenshot "capture".
extern "C" EMSCRIPTEN_KEEPALIVE void zuvrol_web_capture() {
    host::Picture image;
    host::CaptureScreen(&image);
    zuvrol_web_shot("capture", image.width, image.height, image.indices.data(),
                    image.palette.data());
}

// True when the program waits for input with everything delivered: the
// page's events taken, the keyboard buffer empty, the picture finished (not
// inside the pointer's drawing) and quiet for as many polls as a script
// waits.
extern "C" EMSCRIPTEN_KEEPALIVE int zuvrol_web_idle() {
    const host::web::WebState& state = host::web::state;
    return !state.ended && state.events.empty() && !state.poll.need_present &&
           !platform::PointerDrawing() && platform::KeyboardBufferedCount() == 0 &&
           state.poll.quiet_polls >= host::kQuietPolls;
}
