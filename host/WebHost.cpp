// The web host's poll: input, frames, the script player and the yield to
// the browser. See WebHost.h.
#include "host/WebHost.h"

#include <emscripten/emscripten.h>

#include "host/Frame.h"
#include "host/Headless.h"
#include "host/PollStep.h"
#include "host/WebImport.h"
#include "host/WebInput.h"
#include "host/WebInternal.h"
#include "platform/Dac.h"
#include "platform/Dos.h"
#include "platform/KeyboardBios.h"
#include "platform/MouseDriver.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"

namespace host {

namespace web {
WebState state;
}  // namespace web

using web::state;

namespace {

// The longest sleep of a waiting program. Input ends it at once; it bounds
// how late the program notices the passing of time.
constexpr int kIdleWaitMs = 100;
// A script runs as fast as the program answers, returning to the browser
// at most this often so that the page still draws and answers.
constexpr double kScriptYieldMs = 10;
// A program that has more to do (input to answer, a frame to finish) goes
// on without returning to the browser for this long: the browser hands
// over the motions of the mouse at the start of its frame and paints the
// frame when the task ends, so a reaction that waited for another task
// would be painted a frame later.
constexpr double kBusyYieldMs = 4;

double NowMs() { return emscripten_get_now(); }
uint64_t NowUs() { return uint64_t(emscripten_get_now() * 1000.0); }

void ApplyEvent(const web::Event& event) {
    switch (event.kind) {
        case web::EventKind::MoveTo:
            platform::MouseHostMoveTo(event.x, event.y);
            break;
        case web::EventKind::Motion:
            platform::MouseHostMotion(event.x, event.y);
            break;
        case web::EventKind::Button:
            DeliverButton(state.poll, event.bits, event.down);
            return;
        case web::EventKind::Keystroke:
            platform::BiosStoreKeystroke(event.stroke.character, event.stroke.scan_code);
            return;
        case web::EventKind::Shift:
            platform::KeyboardHostSetShift(event.bits);
            return;
        case web::EventKind::Release:
            ReleaseAll(&state.program_buttons);
            return;
    }
    NoteMouseInput(state.poll);
}

// Keys are handed over one at a time, each once the program waits again
// with the one before taken (as the script player paces them): a page may
// deliver a burst of typed keys at once, and the program empties the
// type-ahead buffer after some keys, which would lose the rest of the
// burst. The shift flags that follow a key wait with it.
bool TakeEvents(platform::PollKind kind) {
    bool got = false;
    while (!ButtonUnread(state.poll) && !state.events.empty()) {
        const web::Event event = state.events.front();
        const bool key = event.kind == web::EventKind::Keystroke;
        const bool waiting =
            kind == platform::PollKind::RawKey || state.poll.quiet_polls >= kQuietPolls;
        if (key && (platform::KeyboardBufferedCount() > 0 || !waiting)) break;
        state.events.pop_front();
        ApplyEvent(event);
        got = true;
        if (key) break;
    }
    if (got) NoteInputTaken(state.poll);
    return got || ButtonUnread(state.poll);
}

void Present() {
    const FrameDirty dirty = FrameTakeDirty();
    const int width = FrameWidth(), height = FrameHeight();
    bool palette = dirty.palette;
    int first = dirty.first_row, last = dirty.last_row;
    if (width != state.width || height != state.height) {
        state.width = width;
        state.height = height;
        state.pixels.assign(size_t(width) * height, 0);
        palette = true;
    }
    if (palette) {
        // The window's table is 0xAARRGGBB; the canvas takes its bytes in
        // the order R, G, B, A, which a little-endian word holds as 0xAABBGGRR.
        BuildPaletteTable(platform::DacTable(), state.palette);
        for (uint32_t& colour : state.palette) {
            colour = (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
        }
        first = 0;
        last = height - 1;
    }
    if (last >= first && width > 0) {
        const double started = NowMs();
        ConvertRows(FramePixels(), width, first, last, state.palette,
                    state.pixels.data() + size_t(first) * width, width);
        zuvrol_web_present(state.pixels.data(), width, height, first, last, NowMs() - started);
        state.counters.rows_converted += uint64_t(last - first + 1);
    }
    ++state.counters.presents;
    state.poll.need_present = false;
}

void PresentNow(uint64_t now_us) {
    Present();
    NotePresented(state.poll, now_us);
}

void WriteFinalScreenshot() {
    if (!host::WriteFinalScreenshot(state.screenshot)) state.failed = true;
}

}  // namespace

void WebStart(WebOptions options) {
    state = web::WebState{};
    HeadlessInit();
    state.options = std::move(options);
    state.player.script = &state.options.script;
    FrameInit();
    if (state.options.scripted) {
        state.screenshot.path = state.options.screenshot;
        // As in the headless host, the picture at the start is the reference
        // for the first poll.
        FrameCheck();
    }
    platform::HostHooks hooks;
    hooks.poll = WebPoll;
    hooks.at_exit = WebAtExit;
    hooks.files_changed = WebFilesChanged;
    // A scripted run counts polls for its clock, as the headless one does.
    if (!state.options.scripted) hooks.clock_ms = [] { return NowUs() / 1000; };
    platform::SetHostHooks(hooks);
    // A scripted run takes no input from the page, so it runs alike on
    // every machine.
    if (!state.options.scripted) web::InstallInputHandlers();
}

void WebPoll(platform::PollKind kind) {
    const bool changed =
        PollCheckFrame(state.poll, !state.options.scripted && ConsoleOverGraphics(kind));
    const uint64_t now = NowUs();
    if (PresentDue(state.poll, now)) PresentNow(now);
    if (state.options.scripted) {
        // The headless player, poll for poll, so a script gives in the page
        // the frames it gives natively.
        if (PlayScriptPoll(&state.player, kind, changed, &state.failed)) {
            WriteFinalScreenshot();
            platform::DosTerminate(state.failed ? 1 : 0);
        }
        if (NowMs() - state.last_yield_ms >= kScriptYieldMs) {
            if (state.poll.need_present && !platform::PointerDrawing()) PresentNow(NowUs());
            ++state.counters.yields;
            zuvrol_web_wait(0);
            state.last_yield_ms = NowMs();
        }
        return;
    }
    web::RunPageRequests();
    const bool got = TakeEvents(kind);
    const int sleep_ms = got ? 0 : PollSleepMs(state.poll, NowUs(), kIdleWaitMs);
    if (sleep_ms == 0 && NowMs() - state.last_yield_ms < kBusyYieldMs) {
        EndPoll(state.poll, kind);
        return;
    }
    if (sleep_ms > 0) {
        ++state.counters.waits;
    } else {
        ++state.counters.yields;
    }
    zuvrol_web_wait(sleep_ms);
    state.last_yield_ms = NowMs();
    TakeEvents(kind);
    EndPoll(state.poll, kind);
}

void WebAtExit(int code) {
    if (!state.options.scripted) web::RemoveInputHandlers();
    WriteFinalScreenshot();
    // The last picture (the text screen the exit chain leaves) is shown.
    FrameShowConsole(false);
    FrameCheck();
    Present();
    state.ended = true;
    zuvrol_web_ended(state.failed && code == 0 ? 1 : code);
}

void WebFilesChanged() { zuvrol_web_files_changed(); }

WebStats WebInspect() { return state.counters; }

}  // namespace host

// The page's "capture the mouse" switch.
extern "C" EMSCRIPTEN_KEEPALIVE void zuvrol_web_set_capture(int capture) {
    host::state.options.mouse = capture ? host::MouseMode::Relative : host::MouseMode::Absolute;
}
