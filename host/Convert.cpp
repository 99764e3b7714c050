// The conversion command. It reads whole host files, hands their bytes to
// the formats library, and puts what comes back in place so that nothing is
// left half-written: a file through a temporary file renamed over the
// target, a theme as a complete directory renamed into place.
#include "host/Convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "formats/Formats.h"
#include "platform/Dac.h"
#include "platform/HostFiles.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// No cursor, palette or Xcursor file comes near this; a larger input is not
// read into memory at all.
constexpr off_t kMaxInputBytes = 16 << 20;

enum class OutFormat : uint8_t { Kur, Ani, Cur, Png, Xcursor, Theme };

struct Failure {
    std::string file, reason;
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool ReadHostFile(const std::string& path, formats::Bytes* bytes, std::string* reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        *reason = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        *reason = "is a directory";
        ok = false;
    } else if (st.st_size > kMaxInputBytes) {
        *reason = "larger than 16 MB, which no cursor file is";
        ok = false;
    }
    if (ok) {
        bytes->resize(size_t(st.st_size));
        size_t done = 0;
        while (ok && done < bytes->size()) {
            const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                *reason = n < 0 ? std::strerror(errno) : "the file shrank while it was read";
                ok = false;
            } else {
                done += size_t(n);
            }
        }
    }
    ::close(fd);
    return ok;
}

bool WriteHostFile(const std::string& path, const formats::Bytes& bytes, std::string* reason) {
    const int error = platform::HostReplaceFile(path, bytes.data(), bytes.size());
    struct stat link {};
    const bool is_link = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (error == 0) return true;
    if (is_link && (error == ENOENT || error == ELOOP)) {
        *reason = "a link that leads to no file; not replaced";
    } else if (is_link && error == EACCES && link.st_uid != ::geteuid() && link.st_uid != 0) {
        *reason = "a link of another user; not followed";
    } else {
        *reason = std::strerror(error);
    }
    return false;
}

bool ParseHotSpot(const std::string& text, formats::HotSpot* hot) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    auto parse = [](const std::string& part, int* value) {
        if (part.empty() || part.size() > 4) return false;
        size_t used = 0;
        const int v = std::stoi(part, &used);  // digits only below, so no throw
        if (used != part.size() || v < -128 || v > 127) return false;
        *value = v;
        return true;
    };
    const std::string x = text.substr(0, comma), y = text.substr(comma + 1);
    auto digits = [](const std::string& part) {
        const size_t start = !part.empty() && (part[0] == '-' || part[0] == '+') ? 1 : 0;
        return part.size() > start &&
               std::all_of(part.begin() + std::ptrdiff_t(start), part.end(),
                           [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    return digits(x) && digits(y) && parse(x, &hot->x) && parse(y, &hot->y);
}

std::optional<OutFormat> FormatByName(const std::string& name) {
    if (name == "kur") return OutFormat::Kur;
    if (name == "ani") return OutFormat::Ani;
    if (name == "cur") return OutFormat::Cur;
    if (name == "png") return OutFormat::Png;
    if (name == "xcursor") return OutFormat::Xcursor;
    if (name == "theme") return OutFormat::Theme;
    return std::nullopt;
}

std::optional<OutFormat> FormatByExtension(const std::string& path) {
    switch (formats::FormatFromName(path).value_or(formats::Format::Xcursor)) {
        case formats::Format::Kur:
            return OutFormat::Kur;
        case formats::Format::Ani:
            return OutFormat::Ani;
        case formats::Format::Cur:
            return OutFormat::Cur;
        case formats::Format::Png:
            return OutFormat::Png;
        default:
            return std::nullopt;
    }
}

formats::Format ShapeFormat(OutFormat format) {
    switch (format) {
        case OutFormat::Kur:
            return formats::Format::Kur;
        case OutFormat::Ani:
            return formats::Format::Ani;
        case OutFormat::Cur:
            return formats::Format::Cur;
        case OutFormat::Png:
            return formats::Format::Png;
        default:
            return formats::Format::Xcursor;
    }
}

bool ImportFile(const std::string& path, const formats::Palette& palette,
                const std::optional<formats::HotSpot>& hot, formats::Cursor* shape,
                Failure* failure) {
    formats::Bytes bytes;
    failure->file = path;
    if (!ReadHostFile(path, &bytes, &failure->reason)) return false;
    const std::optional<formats::Format> format = formats::DetectFormat(bytes, path);
    if (!format) {
        failure->reason = "not a PNG, CUR, ICO, ANI, Xcursor or .KUR file";
        return false;
    }
    return formats::Import(*format, bytes, palette, hot, shape, &failure->reason);
}

// The cursors of a theme: one input file is left_ptr; a directory gives
// every .KUR in it, named by its lower-case base name.
bool CollectThemeCursors(const std::string& in, const formats::Palette& palette,
                         const std::optional<formats::HotSpot>& hot,
                         std::map<std::string, formats::Cursor>* cursors, Failure* failure) {
    std::error_code error;
    if (!fs::is_directory(in, error)) {
        return ImportFile(in, palette, hot, &(*cursors)["left_ptr"], failure);
    }
    std::vector<fs::path> files;
    // Stepped with an error code: the range form would throw on a failed step.
    for (fs::directory_iterator it(in, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (formats::FormatFromName(it->path().filename().string()) == formats::Format::Kur &&
            it->is_regular_file(kind)) {
            files.push_back(it->path());
        }
    }
    if (error) {
        *failure = {in, error.message()};
        return false;
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        *failure = {in, "the directory holds no .KUR file"};
        return false;
    }
    for (const fs::path& file : files) {
        const std::string name = Lower(file.stem().string());
        if (cursors->count(name) != 0) {
            *failure = {file.string(), "a second cursor named " + name};
            return false;
        }
        formats::Bytes bytes;
        failure->file = file.string();
        if (!ReadHostFile(file.string(), &bytes, &failure->reason) ||
            !formats::Import(formats::Format::Kur, bytes, palette, hot, &(*cursors)[name],
                             &failure->reason)) {
            return false;
        }
    }
    return true;
}

// Fills a fresh directory with the theme; false with errno's text.
bool FillTheme(const std::string& dir, const std::string& theme_name,
               const std::map<std::string, formats::Cursor>& cursors,
               const formats::Palette& palette, Failure* failure) {
    auto put = [&](const std::string& path, const void* data, size_t size) {
        const int error = platform::HostWriteNewFile(path, data, size);
        if (error) failure->reason = std::strerror(error);
        return error == 0;
    };
    const std::string index = formats::ThemeIndex(theme_name);
    if (!put(dir + "/index.theme", index.data(), index.size())) return false;
    const std::string cursor_dir = dir + "/cursors";
    if (::mkdir(cursor_dir.c_str(), 0777) != 0) {  // the umask decides
        failure->reason = std::strerror(errno);
        return false;
    }
    for (const auto& [name, shape] : cursors) {
        formats::Bytes bytes;
        if (!formats::Export(formats::Format::Xcursor, shape, palette, &bytes, &failure->reason) ||
            !put(cursor_dir + "/" + name, bytes.data(), bytes.size())) {
            return false;
        }
    }
    for (const auto& [name, shape] : cursors) {
        for (std::string_view alias : formats::ThemeAliases(name)) {
            const std::string link = cursor_dir + "/" + std::string(alias);
            if (cursors.count(std::string(alias)) != 0) continue;
            if (::symlink(name.c_str(), link.c_str()) != 0) {
                failure->reason = std::strerror(errno);
                return false;
            }
        }
    }
    if (const int error = platform::HostFlushDirectory(cursor_dir)) {
        failure->reason = std::strerror(error);
        return false;
    }
    return true;
}

// The theme is built in a hidden directory beside OUT and put in place
// whole (a theme already at OUT is exchanged with it in one step); anything
// else at OUT is left alone.
bool WriteTheme(const std::string& out, const std::map<std::string, formats::Cursor>& cursors,
                const formats::Palette& palette, Failure* failure) {
    failure->file = out;
    fs::path target = fs::path(out).lexically_normal();
    if (!target.has_filename()) target = target.parent_path();
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        failure->reason = "not a name for a theme directory";
        return false;
    }
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code error;
    const bool exists = fs::exists(fs::symlink_status(target, error));
    if (exists && (!fs::is_directory(fs::symlink_status(target, error)) ||
                   !fs::exists(target / "index.theme", error))) {
        failure->reason = "exists and is not a cursor theme";
        return false;
    }
    std::string temp;
    if (const int failed =
            platform::HostMakeReplacementDirectory((parent / name).string(), &temp)) {
        failure->reason = std::strerror(failed);
        return false;
    }
    if (!FillTheme(temp, name, cursors, palette, failure)) {
        platform::HostDropReplacementDirectory(temp);
        return false;
    }
    if (const int failed = platform::HostReplaceDirectory(temp, target.string())) {
        failure->reason = std::strerror(failed);
        return false;
    }
    return true;
}

// Names come from the command line and the file system as they are; the
// message stays one line and no byte of a name reaches the terminal raw.
int Usage(const std::string& text) {
    std::fprintf(stderr, "zuvrol: %s\nRun zuvrol --help for the options.\n",
                 platform::PrintableText(text).c_str());
    return 2;
}

int Fail(const Failure& failure) {
    std::fprintf(stderr, "zuvrol: %s: %s\n", platform::PrintableText(failure.file).c_str(),
                 platform::PrintableText(failure.reason).c_str());
    return 1;
}

}  // namespace

bool WantsConvert(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") return false;
        if (word == "--convert") return true;
    }
    return false;
}

namespace {

// What the command line asks for, once it has been understood.
struct ConvertRequest {
    std::string in, out, palette_file;
    std::optional<formats::HotSpot> hot;
    OutFormat format = OutFormat::Kur;
    formats::ExportOptions options;
};

// The hot spot and the output format from their words: the format from
// --format, else from OUT's extension. 0 when both are sound, else the
// exit code of the usage message already written.
int ReadHotSpotAndFormat(const CLI::App& app, const std::string& hot_text,
                         const std::string& format_name, ConvertRequest* request) {
    if (!hot_text.empty() || app.count("--hotspot") != 0) {
        formats::HotSpot value;
        if (!ParseHotSpot(hot_text, &value)) {
            return Usage("--hotspot takes X,Y, two whole numbers from -128 to 127, not '" +
                         hot_text + "'");
        }
        request->hot = value;
    }
    std::optional<OutFormat> format;
    if (app.count("--format") != 0) {
        format = FormatByName(format_name);
        if (!format) {
            return Usage("unknown --format '" + format_name +
                         "' (known: kur ani cur png xcursor theme)");
        }
    } else {
        format = FormatByExtension(request->out);
        if (!format) {
            return Usage("cannot tell the format of '" + request->out +
                         "' from its name; end it in .kur, .ani, .cur or .png, or give --format");
        }
    }
    request->format = *format;
    return 0;
}

// Parses the command line. Returns -1 to go on with the request; any other
// value is the exit code (0 after the help, 2 after a usage message).
int ParseConvertLine(int argc, const char* const* argv, ConvertRequest* request) {
    CLI::App app{"Converts one cursor between .KUR, .ANI, .CUR, PNG and Xcursor.", "zuvrol"};
    app.set_help_flag("--help", "Print this help and exit");
    std::string hot_text, format_name;
    bool convert = false;
    app.add_flag("--convert", convert, "Convert IN to OUT and exit");
    app.add_option("IN", request->in, "The cursor to convert")->required();
    app.add_option("OUT", request->out, "The file (or theme directory) to write")->required();
    app.add_option("--palette", request->palette_file,
                   "The colours: a .PAL file (768 bytes or more)")
        ->type_name("FILE.PAL");
    app.add_option("--hotspot", hot_text, "The hot spot, replacing the input's")->type_name("X,Y");
    app.add_option("--format", format_name, "kur, ani, cur, png, xcursor or theme")->type_name("F");
    app.add_option("--size", request->options.size,
                   "The square canvas of Xcursor and .CUR files (and of PNG when given): 24, 32 "
                   "or 48; the smallest that holds the cursor when not given")
        ->type_name("S");
    app.add_flag("--shadow", request->options.shadow, "Add a soft drop shadow under the drawing");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& error) {
        return Usage(error.what());
    }
    const int refused = ReadHotSpotAndFormat(app, hot_text, format_name, request);
    if (refused != 0) return refused;
    if (app.count("--size") != 0 && !formats::IsCanvasSize(request->options.size)) {
        return Usage("--size takes 24, 32 or 48, not " + std::to_string(request->options.size));
    }
    if (request->options.shadow && request->format == OutFormat::Kur) {
        return Usage("--shadow needs a format with soft edges; a .KUR holds palette indices");
    }
    return -1;
}

// The power-on palette, or the one of the .PAL file asked for.
bool ReadConversionPalette(const std::string& file, formats::Palette* palette, Failure* failure) {
    std::copy_n(platform::VgaDefaultPalette(), palette->size(), palette->begin());
    if (file.empty()) return true;
    formats::Bytes bytes;
    *failure = Failure{file, {}};
    if (!ReadHostFile(file, &bytes, &failure->reason)) return false;
    if (!formats::ReadPalette(bytes, palette)) {
        failure->reason = "a palette file holds at least 768 bytes";
        return false;
    }
    return true;
}

// One cursor into one file, or a theme from one cursor or a directory.
bool Convert(const ConvertRequest& request, const formats::Palette& palette, Failure* failure) {
    if (request.format == OutFormat::Theme) {
        std::map<std::string, formats::Cursor> cursors;
        return CollectThemeCursors(request.in, palette, request.hot, &cursors, failure) &&
               WriteTheme(request.out, cursors, palette, failure);
    }
    formats::Cursor shape;
    if (!ImportFile(request.in, palette, request.hot, &shape, failure)) return false;
    formats::Bytes bytes;
    failure->file = request.in;
    if (!formats::Export(ShapeFormat(request.format), shape, palette, &bytes, &failure->reason,
                         request.options)) {
        return false;
    }
    failure->file = request.out;
    return WriteHostFile(request.out, bytes, &failure->reason);
}

}  // namespace

int RunConvert(int argc, const char* const* argv) {
    platform::IgnoreFileSizeSignal();
    ConvertRequest request;
    if (const int code = ParseConvertLine(argc, argv, &request); code >= 0) return code;
    formats::Palette palette;
    Failure failure;
    if (!ReadConversionPalette(request.palette_file, &palette, &failure)) return Fail(failure);
    failure = Failure{};
    if (!Convert(request, palette, &failure)) return Fail(failure);
    return 0;
}

}  // namespace host
