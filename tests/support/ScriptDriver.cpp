/*
 * Plays a parsed script into the program from inside its own input polls. DriveScript fills the
 * one static driver and installs DriverPoll as the poll hook; from then on each poll lets the
 * script player choose between waiting, applying one step and ending the process. Since the state
 * is shared, one script is active at a time.
 */
#include "tests/support/ScriptDriver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "host/Frame.h"
#include "host/Headless.h"
#include "host/Script.h"
#include "platform/Host.h"
#include "platform/KeyboardBios.h"

namespace support {
namespace {

struct Driver {
    host::Script script;
    host::ScriptPlayer player;
    BeforeLine before_line;
    int last_line = 0;  // of the step applied last
    bool active = false;
};
Driver driver;

void DriverPoll(platform::PollKind kind) {
    if (!driver.active) return;
    const bool changed = host::FrameCheck();
    host::FrameTakeDirty();
    const host::ScriptStep* step = nullptr;
    switch (host::ScriptPlayerPoll(&driver.player, kind, changed, platform::KeyboardBufferedCount(),
                                   &step)) {
        case host::PlayerAction::None:
            return;
        case host::PlayerAction::Apply: {
            if (driver.before_line && step->line != driver.last_line)
                driver.before_line(step->line);
            driver.last_line = step->line;
            std::string error;
            if (!host::ApplyStep(*step, driver.script.file, &error)) {
                std::fprintf(stderr, "script step failed: %s\n", error.c_str());
                std::fflush(stderr);
                // _exit ends the process from within the poll without running destructors or exit
                // handlers, hence the explicit flush.
                _exit(3);
            }
            return;
        }
        case host::PlayerAction::Finished: {
            const auto& steps = driver.script.steps;
            std::fprintf(stderr,
                         "the script is used up (last line %d) but the program still waits "
                         "for input\n",
                         steps.empty() ? 0 : steps.back().line);
            std::fflush(stderr);
            _exit(3);
        }
    }
}

}  // namespace

bool DriveScript(std::string_view script, BeforeLine before_line) {
    driver = Driver{};
    std::string message;
    const bool parsed = host::ParseScript(script, "script", &driver.script, &message);
    if (!parsed) {
        ADD_FAILURE() << message;
        driver.script.steps.clear();
    }
    // Must follow the reset above, which clears the player; the pointer stays good because the
    // driver is static.
    driver.player.script = &driver.script;
    driver.before_line = std::move(before_line);
    driver.active = true;
    host::FrameInit();
    host::FrameCheck();
    host::FrameTakeDirty();
    // Reads the hooks and changes only poll, so the exit hook survives.
    platform::HostHooks hooks = platform::GetHostHooks();
    hooks.poll = DriverPoll;
    platform::SetHostHooks(hooks);
    return parsed;
}

size_t ScriptStepsLeft() {
    return driver.active ? driver.script.steps.size() - driver.player.next : 0;
}

void StopScript() {
    driver.active = false;
    platform::HostHooks hooks = platform::GetHostHooks();
    hooks.poll = nullptr;
    platform::SetHostHooks(hooks);
}

}  // namespace support
