// Besides the seams described in Sdl.h, two more serve the tests:
// ZUVROL_SDL_FRAMES=DIR writes every presented picture as DIR/frame-N.png
// and logs "present N", "step LINE" (a script step applied) and "compare N"
// (a frame check compared rows of the picture) in order to
// DIR/log.txt; ZUVROL_SDL_CLOSE=1 closes the window, as a person would, when
// the event script is used up, instead of ending the run directly;
// ZUVROL_SDL_QUICK_CLICKS=1 pushes each "click" line of the event script as
// its press and its release together, both at the click's place and with no
// motion before them, as a quick click or a tool such as xdotool queues them.
// This file reads the variables and decides when a seam acts; the events
// pushed for a script step and the frame log are in SdlSeams.cpp.
#include "host/Sdl.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/Frame.h"
#include "host/Keys.h"
#include "host/PollStep.h"
#include "host/Script.h"
#include "host/SdlApi.h"
#include "host/SdlInternal.h"
#include "host/SdlPresent.h"
#include "host/SdlSeams.h"
#include "platform/Cp852.h"
#include "platform/Dos.h"
#include "platform/KeyboardBios.h"
#include "platform/MouseDriver.h"
#include "platform/VideoBios.h"
#include "platform/VideoMemory.h"

namespace host {

namespace sdl {
SdlState state;

bool PictureToWindow(int x, int y, int* window_x, int* window_y) {
    if (state.picture_width == 0) return false;
    const PictureRect& p = state.place;
    *window_x = p.x + x * p.scale + p.scale / 2;
    *window_y = p.y + y * p.scale + p.scale / 2;
    return true;
}

bool WindowToPicture(int window_x, int window_y, int* x, int* y) {
    if (state.picture_width == 0) return false;
    const PictureRect& p = state.place;
    // Floor division, so a point left of or above the picture clamps to 0.
    const auto cell = [&](int v, int origin) {
        const int d = v - origin;
        return d >= 0 ? d / p.scale : -1;
    };
    *x = SDL_clamp(cell(window_x, p.x), 0, state.picture_width - 1);
    *y = SDL_clamp(cell(window_y, p.y), 0, state.picture_height - 1);
    return true;
}
}  // namespace sdl

using sdl::LogFrame;
using sdl::LogLine;
using sdl::Present;
using sdl::PushQuickClick;
using sdl::PushStep;
using sdl::PushWindowClose;
using sdl::SdlState;
using sdl::state;

namespace {

constexpr const char* kTitle = "Zuvrol";
constexpr const char* kCapturedTitle = "Zuvrol - Ctrl+F10 releases the mouse";
// The longest sleep of an idle poll. Events end it at once; it only bounds
// how late a termination request from a signal is noticed.
constexpr int kIdleWaitMs = 100;

uint64_t NowUs() {
    static const uint64_t frequency = SDL_GetPerformanceFrequency();
    return SDL_GetPerformanceCounter() * 1000000u / frequency;
}
uint64_t NowMs() { return NowUs() / 1000; }

void SetCapture(bool captured) {
    if (captured == state.captured) return;
    state.captured = captured;
    // Relative mode hides the host pointer and keeps it in the window. A
    // video driver without it still gets relative motion in the events.
    SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(captured ? SDL_DISABLE : SDL_ENABLE);
    SDL_SetWindowTitle(state.window, captured ? kCapturedTitle : kTitle);
}

void ReleaseEverything() {
    SetCapture(false);
    ReleaseAll(&state.program_buttons);
}

uint16_t ButtonBit(uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 4;
        default:
            return 0;
    }
}

void SetShiftFlags(uint16_t mod) {
    uint16_t flags = 0;
    if (mod & KMOD_LSHIFT) flags |= platform::kShiftLeft;
    if (mod & KMOD_RSHIFT) flags |= platform::kShiftRight;
    if (mod & KMOD_CTRL) flags |= platform::kCtrl;
    if (mod & KMOD_ALT) flags |= platform::kAlt;
    platform::KeyboardHostSetShift(flags);
}

uint8_t KeyModifiers(uint16_t mod) {
    uint8_t modifiers = 0;
    if (mod & KMOD_SHIFT) modifiers |= kWithShift;
    if (mod & KMOD_CTRL) modifiers |= kWithCtrl;
    if (mod & KMOD_ALT) modifiers |= kWithAlt;
    return modifiers;
}

void HandleKeyDown(const SDL_KeyboardEvent& key) {
    SetShiftFlags(key.keysym.mod);
    const SDL_Scancode scancode = key.keysym.scancode;
    // Host keys: full screen and releasing the mouse.
    if (scancode == SDL_SCANCODE_F11) {
        if (key.repeat == 0) {
            state.fullscreen = !state.fullscreen;
            SDL_SetWindowFullscreen(state.window,
                                    state.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            // Without a window manager no size event may follow; the next
            // present places the picture by the surface's size itself.
            state.poll.need_present = true;
        }
        return;
    }
    if (scancode == SDL_SCANCODE_F10 && (key.keysym.mod & KMOD_CTRL)) {
        SetCapture(false);
        return;
    }
    const SDL_Keycode symbol = key.keysym.sym;
    const char letter = (symbol >= 'a' && symbol <= 'z') ? char(symbol) : 0;
    // AltGr (right Alt) types characters on most layouts; those come through
    // the text event, so it does not count as Alt for a character key.
    uint16_t mod = key.keysym.mod;
    KeyStroke stroke;
    bool wants_text = false;
    if (!SdlKeyStroke(scancode, letter, KeyModifiers(mod & ~KMOD_RALT), (mod & KMOD_NUM) != 0,
                      &stroke, &wants_text)) {
        return;
    }
    if (wants_text) {
        state.text_scan_code = stroke.scan_code;
        return;
    }
    platform::BiosStoreKeystroke(stroke.character, stroke.scan_code);
}

void HandleText(const char* text) {
    // Ctrl and left Alt combinations were delivered by the key press.
    if (SDL_GetModState() & (KMOD_CTRL | KMOD_LALT)) return;
    const std::string_view utf8(text);
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code = 0;
        uint8_t byte = 0;
        if (!platform::DecodeUtf8(utf8, &pos, &code)) continue;
        if (!platform::UnicodeToCp852(code, &byte) || byte < 0x20) continue;
        platform::BiosStoreKeystroke(byte, byte < 0x80 ? state.text_scan_code : 0);
        state.text_scan_code = 0;
    }
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleaseEverything();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            platform::RequestTermination();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            state.poll.need_present = true;
            break;
        default:
            break;
    }
}

// The pointer follows the host's (absolute mode) or moves by the captured
// mouse's motion in mickeys.
void HandleMotion(const SDL_MouseMotionEvent& motion) {
    if (state.mouse_mode == MouseMode::Absolute) {
        int x = 0, y = 0;
        if (!sdl::WindowToPicture(motion.x, motion.y, &x, &y)) return;
        platform::MouseHostMoveTo(x, y);
        NoteMouseInput(state.poll);
    } else if (state.captured) {
        platform::MouseHostMotion(motion.xrel, motion.yrel);
        NoteMouseInput(state.poll);
    }
}

// A press into a window that has not captured the mouse captures it and
// is kept from the program, with its release.
void HandleButton(const SDL_MouseButtonEvent& button, bool down) {
    const uint16_t bit = ButtonBit(button.button);
    if (bit == 0) return;
    if (state.mouse_mode == MouseMode::Relative && !state.captured) {
        if (down) {
            SetCapture(true);
            state.swallowed_buttons |= uint8_t(bit);
        }
        return;
    }
    if (!down && (state.swallowed_buttons & bit)) {
        state.swallowed_buttons &= uint8_t(~bit);
        return;
    }
    // A following pointer takes the click's own place: the pointer may
    // have entered the window without any motion the host saw.
    int x = 0, y = 0;
    if (state.mouse_mode == MouseMode::Absolute &&
        sdl::WindowToPicture(button.x, button.y, &x, &y)) {
        platform::MouseHostMoveTo(x, y);
    }
    if (down) {
        state.program_buttons |= bit;
    } else {
        state.program_buttons &= uint16_t(~bit);
    }
    DeliverButton(state.poll, bit, down);
}

void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            platform::RequestTermination();
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
            HandleKeyDown(event.key);
            break;
        case SDL_KEYUP:
            SetShiftFlags(event.key.keysym.mod);
            break;
        case SDL_TEXTINPUT:
            HandleText(event.text.text);
            break;
        case SDL_MOUSEMOTION:
            HandleMotion(event.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        default:
            break;
    }
}

void WriteFinalScreenshot() {
    if (!host::WriteFinalScreenshot(state.screenshot)) state.failed = true;
}

}  // namespace

namespace {

// The test seams read from the environment: the host's statistics, an
// event script and its ending, quick clicks and the frame log. False, with
// the message, when the event script cannot be read.
bool ReadTestSeams(std::string* message) {
    const char* stats = std::getenv("ZUVROL_HOST_STATS");
    state.stats = stats != nullptr && std::string(stats) == "1";
    if (const char* events = std::getenv("ZUVROL_SDL_EVENTS"); events != nullptr && *events) {
        if (!LoadScript(events, &state.events.script, message)) return false;
        state.events.active = true;
        state.events.player.script = &state.events.script;
    }
    if (const char* close = std::getenv("ZUVROL_SDL_CLOSE"); close != nullptr) {
        state.events.close_at_end = std::string(close) == "1";
    }
    if (const char* quick = std::getenv("ZUVROL_SDL_QUICK_CLICKS"); quick != nullptr) {
        state.events.quick_clicks = std::string(quick) == "1";
    }
    if (const char* frames = std::getenv("ZUVROL_SDL_FRAMES"); frames != nullptr && *frames) {
        state.frame_log = frames;
    }
    return true;
}

std::string CannotOpen(const std::string& reason) {
    return "zuvrol: cannot open a window: " + reason +
           "\nRun zuvrol --headless to use it without a display.";
}

// Starts SDL's video. False, with the message, when it cannot start or has
// only a driver that shows nobody anything.
bool StartVideo(std::string* message) {
    // The host installs its own SIGINT and SIGTERM handlers, which end the
    // program through its exit chain.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Captured motion reaches the mouse driver as the device's mickeys, not
    // scaled by the window's magnification, so the program's speed settings act.
    SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *message = CannotOpen(SDL_GetError());
        return false;
    }
    // Without a display SDL falls back on its offscreen driver, which shows
    // nobody anything: a person would face a program that runs unseen. Only
    // a driver asked for by name (the tests ask for offscreen) is taken.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (wanted == nullptr || *wanted == 0) &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        *message =
            "zuvrol: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)."
            "\nRun zuvrol --headless to use it without a display.";
        return false;
    }
    // On X11 the window surface is a shared-memory image the X server
    // copies from; SDL would otherwise put a texture and an OpenGL context
    // behind it, which without a GPU is Mesa's software rasteriser and its
    // threads for every frame. Other drivers (Wayland) have no surface of
    // their own and keep SDL's choice.
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return true;
}

}  // namespace

int SdlStart(const HostOptions& options, std::string* message) {
    state = SdlState{};
    state.mouse_mode = options.mouse;
    state.screenshot.path = options.screenshot;
    if (!ReadTestSeams(message)) return 2;
    std::string unloaded;
    if (!sdl::LoadSdl(&unloaded)) {
        *message = CannotOpen(unloaded);
        return 1;
    }
    if (!StartVideo(message)) return 1;
    state.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    640 * options.scale, 480 * options.scale, SDL_WINDOW_RESIZABLE);
    if (state.window != nullptr && SDL_GetWindowSurface(state.window) == nullptr) {
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
    }
    if (state.window == nullptr) {
        *message = CannotOpen(SDL_GetError());
        SDL_Quit();
        return 1;
    }
    FrameInit();
    platform::HostHooks hooks;
    hooks.poll = SdlPoll;
    hooks.at_exit = SdlAtExit;
    hooks.clock_ms = NowMs;
    platform::SetHostHooks(hooks);
    return 0;
}

namespace {

bool TakeEvents() {
    SDL_Event event;
    bool got = false;
    while (!ButtonUnread(state.poll) && SDL_PollEvent(&event)) {
        HandleEvent(event);
        got = true;
    }
    if (got) NoteInputTaken(state.poll);
    return got || ButtonUnread(state.poll);
}

// Sleeps until an event comes or the time is up.
void WaitForEvents(int timeout_ms) {
    ++state.counters.waits;
    // Waits without taking the event, so that TakeEvents applies its rule.
    if (SDL_WaitEventTimeout(nullptr, timeout_ms)) TakeEvents();
}

// Checks the frame at a poll; true when the picture changed.
bool CheckFrame(platform::PollKind kind) {
    const uint64_t compares = FrameCompares();
    const bool changed = PollCheckFrame(state.poll, ConsoleOverGraphics(kind));
    if (FrameCompares() != compares) {
        ++state.counters.compares;
        if (!state.frame_log.empty()) LogLine("compare " + std::to_string(state.counters.compares));
    }
    return changed;
}

void PresentWhenDue() {
    const uint64_t now = NowUs();
    if (!PresentDue(state.poll, now)) return;
    Present();
    NotePresented(state.poll, now);
}

// The next line of an event script (ZUVROL_SDL_EVENTS), when one is due.
// A person answers what the screen shows, so no step is due while a frame
// waits to be presented: such a poll is not quiet, but it counts toward the
// player's limit for a program that keeps drawing.
void PlayEvents(platform::PollKind kind, bool changed) {
    ScriptPlayer& player = state.events.player;
    const ScriptStep* step = nullptr;
    PlayerAction action = PlayerAction::None;
    if (state.poll.need_present) {
        player.quiet_polls = 0;
        ++player.polls_since_step;
    } else {
        action = ScriptPlayerPoll(&player, kind, changed, platform::KeyboardBufferedCount(), &step);
    }
    switch (action) {
        case PlayerAction::None:
            break;
        case PlayerAction::Apply:
            if (!state.frame_log.empty()) LogLine("step " + std::to_string(step->line));
            if (!state.events.quick_clicks || !PushQuickClick(*step)) PushStep(*step);
            break;
        case PlayerAction::Finished:
            if (state.events.close_at_end) {
                if (!state.events.closed) PushWindowClose();
                break;
            }
            WriteFinalScreenshot();
            platform::DosTerminate(state.failed ? 1 : 0);
    }
}

}  // namespace

void SdlPoll(platform::PollKind kind) {
    const bool changed = CheckFrame(kind);
    PresentWhenDue();
    if (state.events.active) PlayEvents(kind, changed);
    const bool got = TakeEvents();
    // A script runs as fast as the program answers; a person's program
    // sleeps once it waits with nothing pending.
    if (!got && !state.events.active) {
        const int sleep_ms = PollSleepMs(state.poll, NowUs(), kIdleWaitMs);
        if (sleep_ms > 0) WaitForEvents(sleep_ms);
    }
    EndPoll(state.poll, kind);
}

void SdlAtExit(int code) {
    WriteFinalScreenshot();
    if (state.stats) {
        std::fprintf(stderr,
                     "zuvrol host: presents %llu, compares %llu, uploads %llu, rows %llu, "
                     "waits %llu\n",
                     static_cast<unsigned long long>(state.counters.presents),
                     static_cast<unsigned long long>(state.counters.compares),
                     static_cast<unsigned long long>(state.counters.uploads),
                     static_cast<unsigned long long>(state.counters.rows_uploaded),
                     static_cast<unsigned long long>(state.counters.waits));
    }
    if (state.staging != nullptr) SDL_FreeSurface(state.staging);
    if (state.window != nullptr) SDL_DestroyWindow(state.window);
    state.staging = nullptr;
    state.surface = nullptr;
    state.window = nullptr;
    SDL_Quit();
    if (state.failed && code == 0) {
        std::fflush(nullptr);
        _exit(1);
    }
}

SdlStats SdlInspect() { return state.counters; }

}  // namespace host
