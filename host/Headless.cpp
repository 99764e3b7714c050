#include "host/Headless.h"

#include <unistd.h>

#include <cstdio>

#include "host/Frame.h"
#include "platform/Dos.h"
#include "platform/HostFiles.h"
#include "platform/KeyboardBios.h"
#include "platform/MouseDriver.h"

namespace host {
namespace {

struct HeadlessState {
    Script script;
    ScriptPlayer player;
    FinalScreenshot screenshot;
    uint16_t held_shift = 0;
    uint16_t key_shift = 0;  // the modifiers of the last key line, down until the next step
    HeadlessStatus status;
};
HeadlessState state;

void WriteFinalScreenshot() {
    if (!host::WriteFinalScreenshot(state.screenshot)) state.status.failed = true;
}

// The shift flags of a key line's modifiers.
uint16_t ShiftFlagsOf(uint8_t modifiers) {
    uint16_t flags = 0;
    if (modifiers & kWithShift) flags |= platform::kShiftLeft;
    if (modifiers & kWithCtrl) flags |= platform::kCtrl;
    if (modifiers & kWithAlt) flags |= platform::kAlt;
    return flags;
}

}  // namespace

void HeadlessInit() { state = HeadlessState{}; }

void HeadlessStart(Script script, const std::string& screenshot) {
    HeadlessInit();
    state.script = std::move(script);
    state.player.script = &state.script;
    state.screenshot.path = screenshot;
    // The picture at the start is the reference for the first poll, so the
    // first step waits for 16 quiet polls, not 17.
    FrameInit();
    FrameCheck();
    FrameTakeDirty();
    platform::HostHooks hooks;
    hooks.poll = HeadlessPoll;
    hooks.at_exit = HeadlessAtExit;
    platform::SetHostHooks(hooks);
}

bool ApplyStep(const ScriptStep& step, const std::string& file, std::string* error) {
    // A person lets go of a key's modifiers only after the program has
    // taken the key, and the next step comes only then; a program that
    // looks at the shift flags as it reads "key Ctrl+Shift+Z" sees them down.
    if (state.key_shift != 0) {
        state.key_shift = 0;
        platform::KeyboardHostSetShift(state.held_shift);
    }
    switch (step.kind) {
        case StepKind::Move:
            platform::MouseHostMoveTo(step.x, step.y);
            break;
        case StepKind::Motion:
            platform::MouseHostMotion(step.x, step.y);
            break;
        case StepKind::Press:
        case StepKind::Release:
            platform::MouseHostButton(step.bits, step.kind == StepKind::Press);
            break;
        case StepKind::Key:
            // The pacing waits for an empty buffer, so a keystroke is dropped
            // only after 1,000 polls of a program that reads no keys.
            state.key_shift = ShiftFlagsOf(step.key.modifiers);
            if (state.key_shift != 0) {
                platform::KeyboardHostSetShift(state.held_shift | state.key_shift);
            }
            platform::BiosStoreKeystroke(step.stroke.character, step.stroke.scan_code);
            break;
        case StepKind::Hold:
        case StepKind::Unhold:
            if (step.kind == StepKind::Hold) {
                state.held_shift |= step.bits;
            } else {
                state.held_shift &= uint16_t(~step.bits);
            }
            platform::KeyboardHostSetShift(state.held_shift);
            break;
        case StepKind::Shot:
            if (!WriteScreenshot(step.path, error)) {
                *error = file + ":" + std::to_string(step.line) + ": " + *error;
                return false;
            }
            break;
        case StepKind::Idle:
            break;
    }
    return true;
}

bool PlayScriptPoll(ScriptPlayer* player, platform::PollKind kind, bool changed, bool* failed) {
    const ScriptStep* step = nullptr;
    switch (ScriptPlayerPoll(player, kind, changed, platform::KeyboardBufferedCount(), &step)) {
        case PlayerAction::None:
            return false;
        case PlayerAction::Apply: {
            std::string error;
            if (!ApplyStep(*step, player->script->file, &error)) {
                std::fprintf(stderr, "zuvrol: %s\n", platform::PrintableText(error).c_str());
                *failed = true;
            }
            return false;
        }
        case PlayerAction::Finished:
            break;
    }
    return true;
}

void HeadlessPoll(platform::PollKind kind) {
    const bool changed = FrameCheck();
    FrameTakeDirty();
    if (!PlayScriptPoll(&state.player, kind, changed, &state.status.failed)) return;
    // The picture is taken before the exit chain, which may switch the
    // adapter back to text mode.
    WriteFinalScreenshot();
    platform::DosTerminate(state.status.failed ? 1 : 0);
}

void HeadlessAtExit(int code) {
    WriteFinalScreenshot();
    if (state.status.failed && code == 0) {
        // A run whose screenshot is missing must not look like a success.
        std::fflush(nullptr);
        _exit(1);
    }
}

HeadlessStatus HeadlessInspect() {
    HeadlessStatus status = state.status;
    status.steps_applied = state.player.next;
    return status;
}

}  // namespace host
