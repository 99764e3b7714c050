// The test seams of the SDL host. ZUVROL_SDL_EVENTS plays a script in the
// headless format by pushing each step as the SDL events a person's input
// would cause, into the host's own queue, so the real event path handles
// them; ZUVROL_SDL_QUICK_CLICKS and ZUVROL_SDL_CLOSE change how clicks and
// the end of the script are pushed. ZUVROL_SDL_FRAMES keeps every presented
// picture and a log of presents and applied steps. Sdl.cpp reads the
// variables and decides when each of these runs.
#include "host/SdlSeams.h"

#include <cstdio>
#include <string>

#include "formats/Cursor.h"
#include "host/Frame.h"
#include "host/IndexedPng.h"
#include "host/Keys.h"
#include "host/Script.h"
#include "host/SdlApi.h"
#include "host/SdlInternal.h"
#include "platform/Cp852.h"
#include "platform/Dac.h"
#include "platform/HostFiles.h"
#include "platform/KeyboardBios.h"

namespace host::sdl {

// The frame log of the test seam: every presented picture as an indexed PNG,
// and a line per present and per applied script step in log.txt, so a test
// can tell which frame was the first one shown after a step.
void LogLine(const std::string& line) {
    if (std::FILE* log = std::fopen((state.frame_log + "/log.txt").c_str(), "a")) {
        std::fprintf(log, "%s\n", line.c_str());
        std::fclose(log);
    }
}

void LogFrame() {
    Picture image;
    image.width = FrameWidth();
    image.height = FrameHeight();
    image.indices.assign(FramePixels(), FramePixels() + size_t(image.width) * image.height);
    const uint8_t* dac = platform::DacTable();
    image.palette.resize(768);
    for (int i = 0; i < 768; ++i) image.palette[i] = formats::Scale6To8(dac[i]);
    const std::string name = "frame-" + std::to_string(state.counters.presents) + ".png";
    std::string error;
    if (!WriteIndexedPng(state.frame_log + "/" + name, image, &error)) {
        std::fprintf(stderr, "zuvrol: %s\n", platform::PrintableText(error).c_str());
        state.failed = true;
    }
    LogLine("present " + std::to_string(state.counters.presents));
}

namespace {

// The test seam: the script's next step as the SDL events a person's input
// would cause.
void PushEvent(SDL_Event* event) {
    event->common.timestamp = SDL_GetTicks();
    SDL_PushEvent(event);
}

void PushMouseMotion(int x, int y, int dx, int dy) {
    SDL_Event event = {};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(state.window);
    event.motion.state = state.events.buttons;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    state.events.window_x = x;
    state.events.window_y = y;
    PushEvent(&event);
}

void PushKey(SDL_Scancode scancode, uint16_t mod, bool down) {
    SDL_Event event = {};
    event.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(state.window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = mod;
    PushEvent(&event);
}

void PushText(char32_t code) {
    SDL_Event event = {};
    event.text.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(state.window);
    std::string utf8;
    platform::EncodeUtf8(code, utf8);
    SDL_strlcpy(event.text.text, utf8.c_str(), sizeof event.text.text);
    PushEvent(&event);
}

void PushButton(uint16_t bit, bool down) {
    EventScript& events = state.events;
    const uint8_t button = bit == 1   ? SDL_BUTTON_LEFT
                           : bit == 2 ? SDL_BUTTON_RIGHT
                                      : SDL_BUTTON_MIDDLE;
    if (down) {
        events.buttons |= SDL_BUTTON(button);
    } else {
        events.buttons &= ~SDL_BUTTON(button);
    }
    SDL_Event event = {};
    event.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(state.window);
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = events.window_x;
    event.button.y = events.window_y;
    PushEvent(&event);
}

uint16_t SdlModifier(uint16_t shift_flag) {
    if (shift_flag == platform::kShiftLeft) return KMOD_LSHIFT;
    if (shift_flag == platform::kCtrl) return KMOD_LCTRL;
    return KMOD_LALT;
}

SDL_Scancode ModifierScancode(uint16_t shift_flag) {
    if (shift_flag == platform::kShiftLeft) return SDL_SCANCODE_LSHIFT;
    if (shift_flag == platform::kCtrl) return SDL_SCANCODE_LCTRL;
    return SDL_SCANCODE_LALT;
}

}  // namespace

// What closing the only window causes: its close event, then the request
// to quit.
void PushWindowClose() {
    state.events.closed = true;
    SDL_Event event = {};
    event.window.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(state.window);
    PushEvent(&event);
    event = {};
    event.quit.type = SDL_QUIT;
    PushEvent(&event);
}

// ZUVROL_SDL_QUICK_CLICKS: when step begins a "click" line, pushes the
// whole click at once, its place carried only by the button events, and
// takes the line's other steps. False when step begins no click.
bool PushQuickClick(const ScriptStep& step) {
    EventScript& events = state.events;
    const std::vector<ScriptStep>& steps = events.script.steps;
    size_t next = events.player.next;  // the step after this one
    const ScriptStep* press = &step;
    if (step.kind == StepKind::Move) {
        if (next >= steps.size()) return false;
        press = &steps[next++];
    }
    if (press->kind != StepKind::Press || press->line != step.line || next >= steps.size())
        return false;
    const ScriptStep& release = steps[next];
    if (release.kind != StepKind::Release || release.line != step.line ||
        release.bits != press->bits)
        return false;
    if (step.kind == StepKind::Move) {
        PictureToWindow(step.x, step.y, &events.window_x, &events.window_y);
    }
    PushButton(press->bits, true);
    PushButton(press->bits, false);
    events.player.next = next + 1;
    return true;
}

void PushStep(const ScriptStep& step) {
    EventScript& events = state.events;
    switch (step.kind) {
        case StepKind::Move: {
            int x = 0, y = 0;
            PictureToWindow(step.x, step.y, &x, &y);
            PushMouseMotion(x, y, x - events.window_x, y - events.window_y);
            break;
        }
        case StepKind::Motion:
            PushMouseMotion(events.window_x, events.window_y, step.x, step.y);
            break;
        case StepKind::Press:
        case StepKind::Release:
            PushButton(step.bits, step.kind == StepKind::Press);
            break;
        case StepKind::Key: {
            uint16_t mod = events.modifiers;
            if (step.key.modifiers & kWithShift) mod |= KMOD_LSHIFT;
            if (step.key.modifiers & kWithCtrl) mod |= KMOD_LCTRL;
            if (step.key.modifiers & kWithAlt) mod |= KMOD_LALT;
            SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
            bool text = false;
            if (step.key.named >= 0) {
                scancode = NamedKeySdlScancode(step.key.named);
            } else {
                bool shifted = false;
                scancode = CharacterSdlScancode(step.key.character, &shifted);
                if (shifted) mod |= KMOD_LSHIFT;
                text = (mod & (KMOD_CTRL | KMOD_ALT)) == 0;
            }
            if (scancode != SDL_SCANCODE_UNKNOWN) PushKey(scancode, mod, true);
            if (text) PushText(step.key.character);
            if (scancode != SDL_SCANCODE_UNKNOWN) PushKey(scancode, mod, false);
            break;
        }
        case StepKind::Hold:
        case StepKind::Unhold: {
            const uint16_t mod = SdlModifier(step.bits);
            if (step.kind == StepKind::Hold) {
                events.modifiers |= mod;
            } else {
                events.modifiers &= uint16_t(~mod);
            }
            SDL_SetModState(SDL_Keymod(events.modifiers));
            PushKey(ModifierScancode(step.bits), events.modifiers, step.kind == StepKind::Hold);
            break;
        }
        case StepKind::Shot: {
            std::string error;
            if (!WriteScreenshot(step.path, &error)) {
                std::fprintf(stderr, "zuvrol: %s:%d: %s\n",
                             platform::PrintableText(events.script.file).c_str(), step.line,
                             platform::PrintableText(error).c_str());
                state.failed = true;
            }
            break;
        }
        case StepKind::Idle:
            break;
    }
}

}  // namespace host::sdl
