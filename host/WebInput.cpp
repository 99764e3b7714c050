// The page's input: mouse, keyboard and focus events of the canvas through
// emscripten's html5.h, queued for the next poll (WebHost.cpp takes them).
//
// Keys: a DOM key event names its physical key by `code` (the USB usage the
// window's SDL scan codes are numbered by) and what it types by `key`. The
// key goes through the window's table (SdlKeyStroke); a character key takes
// its character from `key`, so a Czech layout types ě š č ř ž ý á í é on the
// digit row. The browser's own shortcuts (BrowserKey) are left to it: they
// are neither taken nor prevented, so the page can always be reloaded,
// searched, zoomed, left and inspected; the keys reach the editor only
// while the canvas has the focus, and F6 or a click outside gives the focus
// back to the page (web/page.js), so the canvas is no keyboard trap. Keys
// the browser keeps whatever a page does (Ctrl+W, Ctrl+T, Ctrl+N, and Esc
// while the mouse is captured) never reach the page at all.
#include "host/WebInput.h"

#include <emscripten/html5.h>

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "host/WebInternal.h"
#include "platform/Cp852.h"
#include "platform/KeyboardBios.h"

namespace host::web {
namespace {

constexpr const char* kCanvas = "#canvas";

struct DomCode {
    const char* code;
    SDL_Scancode scancode;
};

// The DOM codes of the keys the window's table knows, with the SDL scan
// code of the same physical key.
constexpr DomCode kDomCodes[] = {
    {"KeyA", SDL_SCANCODE_A},
    {"KeyB", SDL_SCANCODE_B},
    {"KeyC", SDL_SCANCODE_C},
    {"KeyD", SDL_SCANCODE_D},
    {"KeyE", SDL_SCANCODE_E},
    {"KeyF", SDL_SCANCODE_F},
    {"KeyG", SDL_SCANCODE_G},
    {"KeyH", SDL_SCANCODE_H},
    {"KeyI", SDL_SCANCODE_I},
    {"KeyJ", SDL_SCANCODE_J},
    {"KeyK", SDL_SCANCODE_K},
    {"KeyL", SDL_SCANCODE_L},
    {"KeyM", SDL_SCANCODE_M},
    {"KeyN", SDL_SCANCODE_N},
    {"KeyO", SDL_SCANCODE_O},
    {"KeyP", SDL_SCANCODE_P},
    {"KeyQ", SDL_SCANCODE_Q},
    {"KeyR", SDL_SCANCODE_R},
    {"KeyS", SDL_SCANCODE_S},
    {"KeyT", SDL_SCANCODE_T},
    {"KeyU", SDL_SCANCODE_U},
    {"KeyV", SDL_SCANCODE_V},
    {"KeyW", SDL_SCANCODE_W},
    {"KeyX", SDL_SCANCODE_X},
    {"KeyY", SDL_SCANCODE_Y},
    {"KeyZ", SDL_SCANCODE_Z},
    {"Digit1", SDL_SCANCODE_1},
    {"Digit2", SDL_SCANCODE_2},
    {"Digit3", SDL_SCANCODE_3},
    {"Digit4", SDL_SCANCODE_4},
    {"Digit5", SDL_SCANCODE_5},
    {"Digit6", SDL_SCANCODE_6},
    {"Digit7", SDL_SCANCODE_7},
    {"Digit8", SDL_SCANCODE_8},
    {"Digit9", SDL_SCANCODE_9},
    {"Digit0", SDL_SCANCODE_0},
    {"Enter", SDL_SCANCODE_RETURN},
    {"Escape", SDL_SCANCODE_ESCAPE},
    {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Tab", SDL_SCANCODE_TAB},
    {"Space", SDL_SCANCODE_SPACE},
    {"Minus", SDL_SCANCODE_MINUS},
    {"Equal", SDL_SCANCODE_EQUALS},
    {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
    {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"Semicolon", SDL_SCANCODE_SEMICOLON},
    {"Quote", SDL_SCANCODE_APOSTROPHE},
    {"Backquote", SDL_SCANCODE_GRAVE},
    {"Comma", SDL_SCANCODE_COMMA},
    {"Period", SDL_SCANCODE_PERIOD},
    {"Slash", SDL_SCANCODE_SLASH},
    {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
    {"F1", SDL_SCANCODE_F1},
    {"F2", SDL_SCANCODE_F2},
    {"F3", SDL_SCANCODE_F3},
    {"F4", SDL_SCANCODE_F4},
    {"F5", SDL_SCANCODE_F5},
    {"F6", SDL_SCANCODE_F6},
    {"F7", SDL_SCANCODE_F7},
    {"F8", SDL_SCANCODE_F8},
    {"F9", SDL_SCANCODE_F9},
    {"F10", SDL_SCANCODE_F10},
    {"F11", SDL_SCANCODE_F11},
    {"F12", SDL_SCANCODE_F12},
    {"Insert", SDL_SCANCODE_INSERT},
    {"Home", SDL_SCANCODE_HOME},
    {"PageUp", SDL_SCANCODE_PAGEUP},
    {"Delete", SDL_SCANCODE_DELETE},
    {"End", SDL_SCANCODE_END},
    {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"ArrowRight", SDL_SCANCODE_RIGHT},
    {"ArrowLeft", SDL_SCANCODE_LEFT},
    {"ArrowDown", SDL_SCANCODE_DOWN},
    {"ArrowUp", SDL_SCANCODE_UP},
    {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
    {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
    {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
    {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
    {"Numpad1", SDL_SCANCODE_KP_1},
    {"Numpad2", SDL_SCANCODE_KP_2},
    {"Numpad3", SDL_SCANCODE_KP_3},
    {"Numpad4", SDL_SCANCODE_KP_4},
    {"Numpad5", SDL_SCANCODE_KP_5},
    {"Numpad6", SDL_SCANCODE_KP_6},
    {"Numpad7", SDL_SCANCODE_KP_7},
    {"Numpad8", SDL_SCANCODE_KP_8},
    {"Numpad9", SDL_SCANCODE_KP_9},
    {"Numpad0", SDL_SCANCODE_KP_0},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
    {"ContextMenu", SDL_SCANCODE_APPLICATION},
};

SDL_Scancode ScancodeOfDomCode(std::string_view code) {
    for (const DomCode& entry : kDomCodes) {
        if (code == entry.code) return entry.scancode;
    }
    return SDL_SCANCODE_UNKNOWN;
}

void Push(const Event& event) {
    state.events.push_back(event);
    zuvrol_web_wake();
}

void PushShift(const EmscriptenKeyboardEvent& key) {
    uint16_t flags = 0;
    if (state.left_shift) flags |= platform::kShiftLeft;
    if (state.right_shift) flags |= platform::kShiftRight;
    // A Shift released outside the page is noticed by the next event.
    if (!key.shiftKey) {
        state.left_shift = state.right_shift = false;
        flags &= uint16_t(~(platform::kShiftLeft | platform::kShiftRight));
    }
    if (key.ctrlKey) flags |= platform::kCtrl;
    if (key.altKey) flags |= platform::kAlt;
    Event event;
    event.kind = EventKind::Shift;
    event.bits = flags;
    Push(event);
}

// The one character a key event types, or 0 ("Shift", "Dead", "F5").
char32_t TypedCharacter(const char* key) {
    const std::string_view text(key);
    size_t pos = 0;
    char32_t code = 0;
    if (!platform::DecodeUtf8(text, &pos, &code) || pos != text.size()) return 0;
    return code;
}

bool IsOneOf(std::string_view code, std::initializer_list<std::string_view> codes) {
    for (const std::string_view entry : codes) {
        if (code == entry) return true;
    }
    return false;
}

// The browser's own keys: reload, find, zoom, the address bar, bookmarks,
// printing, the page's source, tabs and windows, the developer tools, back
// and forward, full screen. Ctrl with Alt is AltGr, which types.
bool BrowserKey(std::string_view code, const EmscriptenKeyboardEvent& key) {
    if (IsOneOf(code, {"F5", "F11", "F12", "BrowserBack", "BrowserForward", "BrowserRefresh"})) {
        return true;
    }
    if (key.ctrlKey && !key.altKey) {
        return IsOneOf(code,
                       {"KeyR",  "KeyF",      "KeyG",           "KeyL",   "KeyD",    "KeyP",
                        "KeyS",  "KeyU",      "KeyH",           "KeyJ",   "KeyO",    "KeyW",
                        "KeyT",  "KeyN",      "KeyQ",           "Digit0", "Numpad0", "Minus",
                        "Equal", "NumpadAdd", "NumpadSubtract", "Tab",    "PageUp",  "PageDown"}) ||
               (key.shiftKey && IsOneOf(code, {"KeyI", "KeyC", "KeyK", "KeyM", "Delete"}));
    }
    if (key.altKey && !key.ctrlKey) return IsOneOf(code, {"ArrowLeft", "ArrowRight", "Home"});
    return false;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* key, void*) {
    const std::string_view code(key->code);
    if (BrowserKey(code, *key)) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (code == "ShiftLeft") state.left_shift = down;
    if (code == "ShiftRight") state.right_shift = down;
    PushShift(*key);
    if (!down) return EM_TRUE;
    const SDL_Scancode scancode = ScancodeOfDomCode(code);
    if (scancode == SDL_SCANCODE_UNKNOWN) return EM_FALSE;
    const char32_t typed = TypedCharacter(key->key);
    // AltGr types characters; browsers report it as Ctrl+Alt on some
    // systems, so a character key with both types its character.
    const bool alt_gr = key->ctrlKey && key->altKey && typed >= 0x20;
    uint8_t modifiers = 0;
    if (key->shiftKey) modifiers |= kWithShift;
    if (key->ctrlKey && !alt_gr) modifiers |= kWithCtrl;
    if (key->altKey && !alt_gr) modifiers |= kWithAlt;
    // Ctrl+Z is Ctrl+Z on a German or Czech layout too: the letter the
    // layout puts on the key decides.
    char letter = 0;
    if (typed < 0x80) {
        const char c = char(typed);
        if (c >= 'a' && c <= 'z') letter = c;
        if (c >= 'A' && c <= 'Z') letter = char(c - 'A' + 'a');
    }
    // With Num Lock a number pad key types its digit.
    const bool num_lock = code.rfind("Numpad", 0) == 0 && typed != 0;
    KeyStroke stroke;
    bool wants_text = false;
    if (!SdlKeyStroke(scancode, letter, modifiers, num_lock, &stroke, &wants_text)) {
        return EM_TRUE;
    }
    if (wants_text) {
        uint8_t byte = 0;
        if (typed == 0 || !platform::UnicodeToCp852(typed, &byte) || byte < 0x20) return EM_TRUE;
        stroke.character = byte;
        if (byte >= 0x80) stroke.scan_code = 0;
    }
    Event event;
    event.kind = EventKind::Keystroke;
    event.stroke = stroke;
    Push(event);
    return EM_TRUE;
}

uint16_t ButtonBit(unsigned short button) {
    switch (button) {
        case 0:
            return 1;
        case 2:
            return 2;
        case 1:
            return 4;
        default:
            return 0;
    }
}

// The canvas's CSS pixels to picture pixels, whatever its magnification.
bool PicturePoint(const EmscriptenMouseEvent& mouse, int* x, int* y) {
    if (state.width <= 0 || state.height <= 0) return false;
    double css_width = 0, css_height = 0;
    if (emscripten_get_element_css_size(kCanvas, &css_width, &css_height) !=
            EMSCRIPTEN_RESULT_SUCCESS ||
        css_width <= 0 || css_height <= 0) {
        return false;
    }
    const int px = int(double(mouse.targetX) * state.width / css_width);
    const int py = int(double(mouse.targetY) * state.height / css_height);
    *x = px < 0 ? 0 : px >= state.width ? state.width - 1 : px;
    *y = py < 0 ? 0 : py >= state.height ? state.height - 1 : py;
    return true;
}

// The document's own word on the lock: its change event may come after the
// first motion under the lock.
bool PointerLocked() {
    EmscriptenPointerlockChangeEvent status;
    return emscripten_get_pointerlock_status(&status) == EMSCRIPTEN_RESULT_SUCCESS &&
           status.isActive;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* mouse, void*) {
    const bool capture = state.options.mouse == MouseMode::Relative;
    if (capture) state.captured = PointerLocked();
    Event event;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (capture) {
            if (!state.captured) return EM_FALSE;
            event.kind = EventKind::Motion;
            event.x = int(mouse->movementX);
            event.y = int(mouse->movementY);
        } else {
            if (!PicturePoint(*mouse, &event.x, &event.y)) return EM_FALSE;
            event.kind = EventKind::MoveTo;
        }
        Push(event);
        return EM_TRUE;
    }
    const uint16_t bit = ButtonBit(mouse->button);
    if (bit == 0) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    if (capture && !state.captured) {
        if (down) {
            emscripten_request_pointerlock(kCanvas, EM_TRUE);
            state.swallowed_buttons |= uint8_t(bit);
        }
        return EM_TRUE;
    }
    if (!down && (state.swallowed_buttons & bit)) {
        state.swallowed_buttons &= uint8_t(~bit);
        return EM_TRUE;
    }
    if (!down && !(state.program_buttons & bit)) return EM_TRUE;
    // A following pointer takes the click's own place (a release comes
    // from the window, which may be outside the canvas).
    if (!capture && down) {
        Event move;
        move.kind = EventKind::MoveTo;
        if (PicturePoint(*mouse, &move.x, &move.y)) Push(move);
    }
    if (down) {
        state.program_buttons |= bit;
    } else {
        state.program_buttons &= uint16_t(~bit);
    }
    event.kind = EventKind::Button;
    event.bits = bit;
    event.down = down;
    Push(event);
    return EM_TRUE;
}

void ReleaseEverything() {
    state.left_shift = state.right_shift = false;
    state.swallowed_buttons = 0;
    Event event;
    event.kind = EventKind::Release;
    Push(event);
}

EM_BOOL OnPointerLock(int, const EmscriptenPointerlockChangeEvent* change, void*) {
    state.captured = change->isActive != 0;
    zuvrol_web_captured(state.captured ? 1 : 0);
    if (!state.captured) ReleaseEverything();
    return EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void*) {
    if (state.captured) emscripten_exit_pointerlock();
    ReleaseEverything();
    return EM_FALSE;
}

}  // namespace

void RemoveInputHandlers() { emscripten_html5_remove_all_event_listeners(); }

void InstallInputHandlers() {
    emscripten_set_keydown_callback(kCanvas, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(kCanvas, nullptr, EM_TRUE, OnKey);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    // A release outside the canvas still ends the press.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE,
                                              OnPointerLock);
    emscripten_set_blur_callback(kCanvas, nullptr, EM_TRUE, OnBlur);
}

}  // namespace host::web
