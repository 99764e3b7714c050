// zuvrol-editor: sets up the emulated PC from the command line, attaches the
// window or the headless script player, and starts the editor. The launcher,
// zuvrol, starts it for everything but a conversion (host/Launcher.cpp).
#include <cstdio>
#include <string>

#include "editor/Editor.h"
#include "host/Headless.h"
#include "host/Options.h"
#include "host/Script.h"
#include "host/Sdl.h"
#include "host/Start.h"
#include "host/Version.h"
#include "platform/Dos.h"
#include "platform/DosFiles.h"
#include "platform/HostFiles.h"
#include "platform/Machine.h"

int main(int argc, char** argv) {
    host::HostOptions options;
    std::string message;
    switch (host::ParseCommandLine(argc, argv, &options, &message)) {
        case host::ParseOutcome::Help:
            std::fputs(message.c_str(), stdout);
            return 0;
        case host::ParseOutcome::Version:
            std::printf("zuvrol %s\n", host::VersionText());
            return 0;
        case host::ParseOutcome::Error:
            std::fprintf(stderr, "%s\n", message.c_str());
            return 2;
        case host::ParseOutcome::Run:
            break;
    }
    // The whole script is read before the program starts, so a mistake in
    // it costs no run.
    host::Script script;
    if (options.headless && !options.script.empty() &&
        !host::LoadScript(options.script, &script, &message)) {
        std::fprintf(stderr, "zuvrol: %s\n", platform::PrintableText(message).c_str());
        return 2;
    }
    if (!platform::MachineReset(options.machine)) {
        std::fprintf(stderr, "zuvrol: the machine could not be set up\n");
        return 2;
    }
    if (!options.machine.portable && platform::DosConfigDirectory().empty()) {
        std::fprintf(stderr,
                     "zuvrol: no home directory is known (HOME is not set and the password "
                     "database has none); settings will not be kept\n");
    }
    platform::DosSetParameters(host::DosParameters(options.parameters));
    host::SetDataDirectories();
    host::ReportMissingDataFiles();
    if (options.headless) {
        host::HeadlessStart(std::move(script), options.screenshot);
    } else if (const int code = host::SdlStart(options, &message); code != 0) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return code;
    }
    host::InstallSignalHandlers();
    editor::EditorMain();
}
