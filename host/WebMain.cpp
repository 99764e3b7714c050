// zuvrol in a page: the machine set up as the page needs it, the web host
// attached, and the editor started. Drive D: is the browser's storage (the
// home directory, which the page keeps in the browser's database) and the
// program starts in D:\; C: holds the data files, read-only. The settings
// live in the browser's storage too, beside D: rather than in a hidden
// directory on it.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/Editor.h"
#include "host/Script.h"
#include "host/WebHost.h"
#include "platform/Dos.h"
#include "platform/DosFiles.h"
#include "platform/Machine.h"

extern "C" {
// The page's script and the name of its final screenshot, when it gave
// them; malloc'd copies, or null.
char* zuvrol_web_script(void);
char* zuvrol_web_screenshot_name(void);
int zuvrol_web_capture_mouse(void);
// Reads a file of drive D: from the browser's database when it is only
// listed so far (web/drive.js); returns at once otherwise.
void zuvrol_web_fetch(const char* host_path);
}

namespace {

constexpr const char* kDataDirectory = "/zuvrol/data";
constexpr const char* kConfigHome = "/zuvrol/config";  // mounted by the page
constexpr const char* kDataFiles[] = {"vtdflt.fnt", "stdsipka.kur", "Q8TXTCZ.DAT"};

// The data files are the program's own: the editor sees them read-only.
void ProtectDataFiles() {
    for (const char* name : kDataFiles) {
        chmod((std::string(kDataDirectory) + "/" + name).c_str(), 0444);
    }
    chmod(kDataDirectory, 0555);
}

std::string TakeString(char* text) {
    if (text == nullptr) return {};
    std::string out(text);
    std::free(text);
    return out;
}

}  // namespace

int main() {
    host::WebOptions options;
    options.mouse =
        zuvrol_web_capture_mouse() ? host::MouseMode::Relative : host::MouseMode::Absolute;
    if (char* text = zuvrol_web_script(); text != nullptr) {
        std::string message;
        if (!host::ParseScript(TakeString(text), "script", &options.script, &message)) {
            std::fprintf(stderr, "zuvrol: %s\n", message.c_str());
            return 2;
        }
        options.scripted = true;
        options.screenshot = TakeString(zuvrol_web_screenshot_name());
    }
    ProtectDataFiles();
    setenv("XDG_CONFIG_HOME", kConfigHome, 1);
    const char* home = std::getenv("HOME");
    platform::MachineOptions machine;
    machine.drives.push_back({'C', kDataDirectory});
    machine.host_current_directory = home != nullptr ? home : "/home/web_user";
    if (!platform::MachineReset(machine)) {
        std::fprintf(stderr, "zuvrol: the machine could not be set up\n");
        return 2;
    }
    platform::DosSetParameters({});
    const char* const directories[] = {kDataDirectory};
    platform::DosSetDataDirectories(directories, 1);
    platform::DosSetBeforeOpen(zuvrol_web_fetch);
    host::WebStart(std::move(options));
    editor::EditorMain();
}
