// The page's input (WebInput.cpp): its mouse, keyboard and focus events
// become the host's queued events. Only host/Web*.cpp include this.
#pragma once

namespace host::web {

// Installs the handlers of the page's mouse, keyboard and focus events.
void InstallInputHandlers();
// At the end: every key and click belongs to the page again.
void RemoveInputHandlers();

}  // namespace host::web
