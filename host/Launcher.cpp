// zuvrol: the command people type. A conversion (--convert) runs here, in a
// small program that links the formats and nothing of the window, so a
// script converting many cursors pays for no display libraries. Everything
// else is the editor, a program of its own (zuvrol-editor, beside this one
// in the build tree, in libexec/zuvrol once installed), which replaces this
// process with the same arguments: same process, same exit code, same
// signals.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/Convert.h"
#include "platform/HostFiles.h"

namespace {

constexpr const char* kEditorName = "zuvrol-editor";

std::string EditorExecutable() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return kEditorName;
    const std::filesystem::path beside = exe.parent_path() / kEditorName;
    if (::access(beside.c_str(), X_OK) == 0) return beside.string();
    return (exe.parent_path() / ZUVROL_EDITOR_FROM_BIN / kEditorName).lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
    // Ignored here, it stays ignored in the editor this process becomes.
    platform::IgnoreFileSizeSignal();
    if (host::WantsConvert(argc, argv)) return host::RunConvert(argc, argv);
    const std::string editor = EditorExecutable();
    ::execv(editor.c_str(), argv);
    std::fprintf(stderr, "zuvrol: cannot start the editor %s: %s\n",
                 platform::PrintableText(editor).c_str(), std::strerror(errno));
    return 2;
}
