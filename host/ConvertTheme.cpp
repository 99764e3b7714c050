// Sets of cursors from files named by their role. Every cursor of a set
// lies on one canvas size S (--size, else the smallest that holds them
// all), so the pointers of a theme follow the desktop's cursor size
// together. A theme or a scheme is built in a hidden directory beside OUT
// and put in place whole; a sheet is one file replaced as any other.
#include "host/ConvertTheme.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "formats/Png.h"
#include "formats/Roles.h"
#include "formats/Sheet.h"
#include "host/ConsoleFont.h"
#include "platform/HostFiles.h"

namespace host {
namespace {

namespace fs = std::filesystem;

struct RoleCursor {
    const formats::Role* role = nullptr;
    std::string file;
    formats::Cursor shape;  // every frame
};

// The first frame at 1x with its hot spot: what the canvas is chosen by
// (the frames of an animation share its size and hot spot).
formats::RgbaImage Drawing(const RoleCursor& cursor, const formats::Palette& palette) {
    return formats::ShapeToImage(formats::FrameImage(cursor.shape, 0), palette);
}

// Why a directory entry named for a role is no cursor file.
std::string NotAFileReason(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory:
            return "it is a directory, not a cursor file";
        case fs::file_type::fifo:
            return "it is a FIFO, not a cursor file";
        case fs::file_type::socket:
            return "it is a socket, not a cursor file";
        case fs::file_type::block:
        case fs::file_type::character:
            return "it is a device, not a cursor file";
        case fs::file_type::not_found:
            return "it is a link to nothing";
        default:
            return "it is not a regular file";
    }
}

void PrintSkipped(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "zuvrol: %s: skipped, %s\n", platform::PrintableText(file).c_str(),
                 platform::PrintableText(why).c_str());
}

// The cursors of a set in the order of the role table. A single file is
// the role asked for; a directory gives every file named for a role, a
// role's own name before its aliases; a second file of the same rank for
// one role is a failure, a second alias for it is skipped.
bool CollectRoles(const SetRequest& request, const formats::Palette& palette,
                  std::vector<RoleCursor>* cursors, ConvertFailure* failure) {
    std::error_code error;
    if (!fs::is_directory(request.in, error)) {
        RoleCursor cursor{formats::RoleByCss(request.role), request.in, {}};
        if (!ImportConvertInput(request.in, palette, request.hot, request.options, &cursor.shape,
                                failure)) {
            return false;
        }
        cursors->push_back(std::move(cursor));
        return true;
    }
    std::vector<fs::path> files;
    std::vector<std::pair<fs::path, std::string>> skipped;
    // Stepped with an error code: the range form would throw on a failed step.
    for (fs::directory_iterator it(request.in, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind;
        if (it->is_regular_file(kind)) {
            files.push_back(it->path());
            continue;
        }
        // Anything else is passed over, told when its name is a role's.
        bool own = false;
        if (formats::RoleOfFileName(it->path().filename().string(), &own) != nullptr) {
            skipped.push_back({it->path(), NotAFileReason(it->status(kind).type())});
        }
    }
    if (error) {
        *failure = {request.in, error.message()};
        return false;
    }
    std::sort(files.begin(), files.end());
    std::vector<const fs::path*> chosen(formats::Roles().size(), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        for (const fs::path& file : files) {
            bool own = false;
            const formats::Role* role = formats::RoleOfFileName(file.filename().string(), &own);
            if (role == nullptr) {
                if (pass == 0) skipped.push_back({file, "its name is no pointer role"});
                continue;
            }
            if (own != (pass == 0)) continue;
            const size_t index = size_t(role - formats::Roles().data());
            if (chosen[index] == nullptr) {
                chosen[index] = &file;
            } else if (own) {
                *failure = {file.string(), "a second file for the role " + std::string(role->css) +
                                               ", beside " + chosen[index]->filename().string()};
                return false;
            } else {
                skipped.push_back({file, "the role " + std::string(role->css) +
                                             " is already given by " +
                                             chosen[index]->filename().string()});
            }
        }
    }
    if (std::none_of(chosen.begin(), chosen.end(),
                     [](const fs::path* p) { return p != nullptr; })) {
        *failure = {request.in,
                    "holds no file named for a pointer role (such as DEFAULT.KUR, "
                    "POINTER.PNG or text.cur; see zuvrol(1))"};
        return false;
    }
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i] == nullptr) continue;
        RoleCursor cursor{&formats::Roles()[i], chosen[i]->string(), {}};
        if (!ImportConvertInput(cursor.file, palette, request.hot, request.options, &cursor.shape,
                                failure)) {
            return false;
        }
        cursors->push_back(std::move(cursor));
    }
    std::sort(skipped.begin(), skipped.end());
    for (const auto& [file, why] : skipped) PrintSkipped(file.string(), why);
    return true;
}

// S for the whole set: the size asked for, else the smallest that holds
// every cursor; a cursor that does not fit is the failure, by its file.
bool SetCanvas(const std::vector<RoleCursor>& cursors, const formats::Palette& palette,
               const formats::ExportOptions& options, int* size, ConvertFailure* failure) {
    // The smallest canvas of each cursor holds it, so the largest of them
    // holds them all; only a size asked for needs the check.
    *size = options.size != 0 ? options.size : formats::kCanvasSizes[0];
    for (const RoleCursor& cursor : cursors) {
        const formats::RgbaImage drawing = Drawing(cursor, palette);
        failure->file = cursor.file;
        if (options.size == 0) {
            int own = 0;
            if (!formats::ChooseCanvas(drawing, {}, &own, &failure->reason)) return false;
            *size = std::max(*size, own);
        } else if (drawing.width > *size || drawing.height > *size) {
            formats::RgbaImage unused;
            formats::PlaceOnCanvas(drawing, *size, 1, false, &unused, &failure->reason);
            return false;
        }
    }
    return true;
}

bool Put(const std::string& path, std::string_view bytes, ConvertFailure* failure) {
    const int error = platform::HostWriteNewFile(path, bytes.data(), bytes.size());
    if (error != 0) *failure = {path, std::strerror(error)};
    return error == 0;
}

bool PutCursor(const std::string& path, formats::Format format, const RoleCursor& cursor,
               const formats::Palette& palette, const formats::ExportOptions& options,
               ConvertFailure* failure) {
    formats::Bytes bytes;
    failure->file = cursor.file;
    if (!formats::Export(format, cursor.shape, palette, &bytes, &failure->reason, options)) {
        return false;
    }
    return Put(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, failure);
}

bool FillTheme(const std::string& dir, const std::string& name, const SetRequest& request,
               const std::vector<RoleCursor>& cursors, const formats::Palette& palette,
               const formats::ExportOptions& options, ConvertFailure* failure) {
    if (!Put(dir + "/index.theme", formats::ThemeIndex(name, request.inherits), failure)) {
        return false;
    }
    const std::string cursor_dir = dir + "/cursors";
    if (::mkdir(cursor_dir.c_str(), 0777) != 0) {  // the umask decides
        *failure = {cursor_dir, std::strerror(errno)};
        return false;
    }
    for (const RoleCursor& cursor : cursors) {
        const std::string css(cursor.role->css);
        if (!PutCursor(cursor_dir + "/" + css, formats::Format::Xcursor, cursor, palette, options,
                       failure)) {
            return false;
        }
        for (std::string_view alias : formats::RoleAliases(*cursor.role)) {
            const std::string link = cursor_dir + "/" + std::string(alias);
            if (::symlink(css.c_str(), link.c_str()) != 0) {
                *failure = {link, std::strerror(errno)};
                return false;
            }
        }
    }
    if (const int error = platform::HostFlushDirectory(cursor_dir)) {
        *failure = {cursor_dir, std::strerror(error)};
        return false;
    }
    return true;
}

constexpr const char* kSchemeFirstLine = "; The pointer scheme ";

// A slot's file: an animated role is an .ani (Windows plays it), a still
// one a .cur.
std::string SlotFile(int slot, const RoleCursor& cursor) {
    return std::string(formats::WindowsRoleName(formats::WindowsRole(slot))) +
           (cursor.shape.frames.size() > 1 ? ".ani" : ".cur");
}

// The INF that installs a scheme: the files copied to
// %SystemRoot%\Cursors\NAME, the scheme registered under its name with
// its seventeen slots in the order Windows keeps them (empty for a slot the
// set does not fill), and every slot set as the current pointers.
std::string SchemeInf(const std::string& name, const std::vector<const RoleCursor*>& slots) {
    std::string inf;
    auto line = [&](const std::string& text) { inf += text + "\r\n"; };
    auto file = [&](int slot) {
        return std::string(formats::WindowsRoleName(formats::WindowsRole(slot)));
    };
    // Where Windows finds a filled slot's file once the scheme is installed.
    auto installed = [&](int slot) { return "%10%\\%CUR_DIR%\\%" + file(slot) + "%"; };
    line(kSchemeFirstLine + name + ", made with Zuvrol.");
    line("; To install it, right-click this file and choose Install.");
    line("[Version]");
    line("signature=\"$CHICAGO$\"");
    line("");
    line("[DefaultInstall]");
    line("CopyFiles = Scheme.Cur");
    line("AddReg    = Scheme.Reg, Wreg");
    line("");
    line("[DestinationDirs]");
    line("Scheme.Cur = 10,\"%CUR_DIR%\"");
    line("");
    std::string scheme;
    for (int slot = 0; slot < formats::kWindowsRoles; ++slot) {
        if (slot != 0) scheme += ",";
        if (slots[size_t(slot)] != nullptr) scheme += installed(slot);
    }
    line("[Scheme.Reg]");
    line("HKCU,\"Control Panel\\Cursors\\Schemes\",\"%SCHEME_NAME%\",,\"" + scheme + "\"");
    line("");
    line("[Wreg]");
    line("HKCU,\"Control Panel\\Cursors\",,0x00000000,\"%SCHEME_NAME%\"");
    for (int slot = 0; slot < formats::kWindowsRoles; ++slot) {
        const std::string value = slots[size_t(slot)] != nullptr ? installed(slot) : "";
        line("HKCU,\"Control Panel\\Cursors\"," + file(slot) + ",0x00020000,\"" + value + "\"");
    }
    line("");
    line("[Scheme.Cur]");
    for (int slot = 0; slot < formats::kWindowsRoles; ++slot) {
        if (slots[size_t(slot)] != nullptr) line(SlotFile(slot, *slots[size_t(slot)]));
    }
    line("");
    line("[Strings]");
    line("CUR_DIR = \"Cursors\\" + name + "\"");
    line("SCHEME_NAME = \"" + name + "\"");
    for (int slot = 0; slot < formats::kWindowsRoles; ++slot) {
        if (slots[size_t(slot)] != nullptr) {
            line(file(slot) + " = \"" + SlotFile(slot, *slots[size_t(slot)]) + "\"");
        }
    }
    return inf;
}

// The last part of a directory's path, "x" for both x and x/.
std::string DirectoryName(const std::string& path) {
    fs::path target = fs::path(path).lexically_normal();
    if (!target.has_filename()) target = target.parent_path();
    return target.filename().string();
}

// A scheme's name is a folder name under Windows and a quoted INF string:
// printable ASCII without the characters either gives a meaning.
bool SchemeNameOk(const std::string& name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.back() == '.') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && std::strchr("\"%\\/:*?<>|;", c) == nullptr;
    });
}

bool FillScheme(const std::string& dir, const std::string& name,
                const std::vector<RoleCursor>& cursors, const formats::Palette& palette,
                const formats::ExportOptions& options, ConvertFailure* failure) {
    std::vector<const RoleCursor*> slots(formats::kWindowsRoles, nullptr);
    for (int slot = 0; slot < formats::kWindowsRoles; ++slot) {
        for (const formats::Role* role : formats::WindowsCandidates(formats::WindowsRole(slot))) {
            const auto found = std::find_if(cursors.begin(), cursors.end(),
                                            [&](const RoleCursor& c) { return c.role == role; });
            if (found != cursors.end()) {
                slots[size_t(slot)] = &*found;
                break;
            }
        }
    }
    for (int slot = 0; slot < formats::kWindowsRoles; ++slot) {
        if (slots[size_t(slot)] == nullptr) continue;
        const RoleCursor& cursor = *slots[size_t(slot)];
        bool put = false;
        if (cursor.shape.frames.size() > 1) {
            // Windows stretches a pointer to its square size: every frame
            // on the scheme's canvas, as the .cur files are at 1x.
            RoleCursor square = cursor;
            square.shape = formats::CursorOnCanvas(cursor.shape, options.size);
            put = PutCursor(dir + "/" + SlotFile(slot, cursor), formats::Format::Ani, square,
                            palette, options, failure);
        } else {
            put = PutCursor(dir + "/" + SlotFile(slot, cursor), formats::Format::Cur, cursor,
                            palette, options, failure);
        }
        if (!put) {
            return false;
        }
    }
    if (std::none_of(slots.begin(), slots.end(),
                     [](const RoleCursor* c) { return c != nullptr; })) {
        *failure = {cursors.front().file, "no role of the set has a place in a Windows scheme"};
        return false;
    }
    if (!Put(dir + "/install.inf", SchemeInf(name, slots), failure)) return false;
    if (const int error = platform::HostFlushDirectory(dir)) {
        *failure = {dir, std::strerror(error)};
        return false;
    }
    return true;
}

// An install.inf is also what a driver's folder holds: only one that
// begins as SchemeInf's does is taken for a scheme that may be replaced.
// An index.theme is any theme's.
bool MarkerIsOurs(const fs::path& marker) {
    if (marker.filename() != "install.inf") return true;
    formats::Bytes bytes;
    std::string reason;
    if (!ReadConvertInput(marker.string(), &bytes, &reason)) return false;
    const std::string text(bytes.begin(), bytes.end());
    return text.rfind(kSchemeFirstLine, 0) == 0 &&
           text.find(", made with Zuvrol.\r\n") != std::string::npos;
}

// The set is built in a hidden directory beside OUT and put in place
// whole: a set of the same kind already at OUT (it holds `marker`, and a
// scheme's install.inf is one this program wrote) is
// exchanged with it in one step; anything else at OUT is left alone.
template <typename Fill>
bool PutDirectoryInPlace(const std::string& out, const char* marker, const char* kind, Fill fill,
                         ConvertFailure* failure) {
    failure->file = out;
    fs::path target = fs::path(out).lexically_normal();
    if (!target.has_filename()) target = target.parent_path();
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        failure->reason = std::string("not a name for a ") + kind;
        return false;
    }
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code error;
    const bool exists = fs::exists(fs::symlink_status(target, error));
    if (exists && (!fs::is_directory(fs::symlink_status(target, error)) ||
                   !fs::exists(fs::symlink_status(target / marker, error)) ||
                   !MarkerIsOurs(target / marker))) {
        failure->reason = std::string("exists and is not a ") + kind;
        return false;
    }
    std::string temp;
    if (const int failed =
            platform::HostMakeReplacementDirectory((parent / name).string(), &temp)) {
        failure->reason = std::strerror(failed);
        return false;
    }
    if (!fill(temp, name)) {
        // A file of the hidden directory is told by OUT's name: the
        // temporary is gone when the message is read.
        if (failure->file.rfind(temp, 0) == 0) failure->file = out;
        platform::HostDropReplacementDirectory(temp);
        return false;
    }
    if (const int failed = platform::HostReplaceDirectory(temp, target.string())) {
        *failure = {out, std::strerror(failed)};
        return false;
    }
    return true;
}

bool WriteSheet(const std::string& out, const std::vector<RoleCursor>& cursors, int size,
                const formats::Palette& palette, const formats::ExportOptions& options,
                ConvertFailure* failure) {
    std::vector<formats::SheetEntry> entries;
    for (const RoleCursor& cursor : cursors) {
        formats::SheetEntry entry{cursor.role->css, {}};
        failure->file = cursor.file;
        if (!formats::PlaceOnCanvas(Drawing(cursor, palette), size, 1, options.shadow,
                                    &entry.canvas, &failure->reason)) {
            return false;
        }
        entries.push_back(std::move(entry));
    }
    formats::RgbaImage sheet = formats::DrawSheet(entries, kConsoleFont16);
    formats::Bytes bytes;
    failure->file = out;
    if (!formats::EncodePng(sheet, &bytes, &failure->reason)) return false;
    return WriteConvertOutput(out, bytes, &failure->reason);
}

}  // namespace

bool WriteCursorSet(const SetRequest& request, const formats::Palette& palette,
                    ConvertFailure* failure) {
    if (request.kind == CursorSet::Windows && !SchemeNameOk(DirectoryName(request.out))) {
        *failure = {request.out,
                    "not a name for a Windows pointer scheme (printable ASCII without "
                    "\" % \\ / : * ? < > | ;, no space or dot at the end)"};
        return false;
    }
    std::vector<RoleCursor> cursors;
    int size = 0;
    if (!CollectRoles(request, palette, &cursors, failure) ||
        !SetCanvas(cursors, palette, request.options, &size, failure)) {
        return false;
    }
    formats::ExportOptions options = request.options;
    options.size = size;
    switch (request.kind) {
        case CursorSet::Theme:
            return PutDirectoryInPlace(
                request.out, "index.theme", "cursor theme",
                [&](const std::string& dir, const std::string& name) {
                    return FillTheme(dir, name, request, cursors, palette, options, failure);
                },
                failure);
        case CursorSet::Windows:
            return PutDirectoryInPlace(
                request.out, "install.inf", "Windows pointer scheme",
                [&](const std::string& dir, const std::string& scheme) {
                    return FillScheme(dir, scheme, cursors, palette, options, failure);
                },
                failure);
        case CursorSet::Sheet:
            return WriteSheet(request.out, cursors, size, palette, options, failure);
    }
    return false;
}

}  // namespace host
