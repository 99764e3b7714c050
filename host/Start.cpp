#include "host/Start.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/DosFiles.h"
#include "platform/Host.h"
#include "platform/HostFiles.h"

namespace host {
namespace {

void OnSignal(int) { platform::RequestTermination(); }

// Where the data files of this executable are: the build tree's data
// directory for the executable the build made, else the installed data
// directory relative to the executable's own (../share/zuvrol), so an
// installation works at any prefix and after its tree has been moved.
std::string ExecutableDataDirectory() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path build = std::filesystem::weakly_canonical(ZUVROL_BINARY_DIR, error);
    if (!error && exe.parent_path() == build) return ZUVROL_BUILD_DATA_DIR;
    return (exe.parent_path() / ZUVROL_DATA_FROM_BIN).lexically_normal().string();
}

}  // namespace

void SetDataDirectories() {
    const std::string directory = ExecutableDataDirectory();
    const char* pointers[] = {directory.c_str()};
    platform::DosSetDataDirectories(pointers, directory.empty() ? 0 : 1);
}

void ReportMissingDataFiles() {
    for (const platform::DosMissingDataFile& file : platform::DosMissingDataFiles()) {
        std::string places;
        for (const std::string& place : file.searched)
            places += (places.empty() ? "" : ", ") + place;
        std::fprintf(stderr, "zuvrol: the data file %s is missing (looked in %s)\n",
                     platform::PrintableText(file.name).c_str(),
                     platform::PrintableText(places).c_str());
    }
}

void InstallSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    platform::IgnoreFileSizeSignal();
}

}  // namespace host
