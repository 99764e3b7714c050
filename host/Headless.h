// The headless host: no window; input from a script, paced like a person
// who waits for the screen; a screenshot when the run ends.
#pragma once

#include <string>

#include "host/Script.h"
#include "platform/Host.h"

namespace host {

// Restores the initial state (no script, no screenshot).
void HeadlessInit();
// Takes the parsed script and the screenshot path and installs the host
// hooks. An empty screenshot path writes none.
void HeadlessStart(Script script, const std::string& screenshot);

// The poll hook: delivers the script's next step when it is due. When the
// script is used up and the program waits, writes the screenshot and ends
// the program through its exit chain with code 0 (1 when a screenshot
// could not be written).
void HeadlessPoll(platform::PollKind kind);
// The exit hook: the screenshot of a program that ended by itself.
void HeadlessAtExit(int code);

// Applies one step to the machine (also used by tests).
bool ApplyStep(const ScriptStep& step, const std::string& file, std::string* error);
// One poll of a script's player, shared by the hosts that play scripts: the
// due step is applied, and a step that fails is reported on stderr and sets
// *failed. True when the script is used up and the program waits.
bool PlayScriptPoll(ScriptPlayer* player, platform::PollKind kind, bool changed, bool* failed);

struct HeadlessStatus {
    size_t steps_applied = 0;
    bool failed = false;  // a screenshot could not be written
};
HeadlessStatus HeadlessInspect();

}  // namespace host
