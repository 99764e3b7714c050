// The headless input script's parser on any text: it either gives steps
// that all come from lines of the text, or an error naming a line of it.
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    host::Script script;
    std::string message;
    int lines = 1;
    for (const char c : text) lines += c == '\n';
    if (host::ParseScript(text, "fuzz", &script, &message)) {
        for (const host::ScriptStep& step : script.steps) {
            if (step.line < 1 || step.line > lines) std::abort();
        }
    } else if (message.rfind("fuzz:", 0) != 0) {
        std::abort();
    }
    return 0;
}
