#include "host/Start.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/DosFiles.h"
#include "platform/Host.h"

namespace host {
namespace {

void OnSignal(int) { platform::RequestTermination(); }

std::string ExecutableShareDirectory() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return (exe.parent_path().parent_path() / "share" / "zuvrol").string();
}

}  // namespace

void SetDataDirectories() {
    static std::vector<std::string> directories;
    directories = {ZUVROL_BUILD_DATA_DIR, ZUVROL_INSTALL_DATA_DIR};
    const std::string share = ExecutableShareDirectory();
    if (!share.empty()) directories.push_back(share);
    std::vector<const char*> pointers;
    for (const std::string& directory : directories) pointers.push_back(directory.c_str());
    platform::DosSetDataDirectories(pointers.data(), int(pointers.size()));
}

void InstallSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace host
