// The conversion command. It reads whole host files, hands their bytes to
// the formats library, and puts what comes back in place so that nothing is
// left half-written: a file through a temporary file renamed over the
// target, a theme as a complete directory renamed into place.
#include "host/Convert.h"

#include <sys/stat.h>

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
#include "formats/Roles.h"
#include "host/ConvertTheme.h"
#include "platform/Dac.h"
#include "platform/HostFiles.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// No cursor, palette or Xcursor file comes near this; a larger input is not
// read into memory at all.
constexpr off_t kMaxInputBytes = 16 << 20;

// Kur to Xcursor each stand for one formats::Format, which ShapeFormat gives; Theme, Windows and
// Sheet are sets, told apart by IsCursorSet and written by WriteCursorSet. Xcursor and the sets
// can only be asked for with --format, since FormatByExtension gives none of them.
enum class OutFormat : uint8_t { Kur, Ani, Cur, Png, Xcursor, Theme, Windows, Sheet };

using Failure = ConvertFailure;

}  // namespace

// Turns each way a read can fail into words for the user. Every false return has set the reason
// but not the file's name, which the caller adds; cursors, palettes and the marker of an existing
// scheme are all read through here.
bool ReadConvertInput(const std::string& path, formats::Bytes* bytes, std::string* reason) {
    const platform::HostRead read = platform::HostReadFile(path, kMaxInputBytes, bytes);
    switch (read.failure) {
        case platform::HostReadFailure::None:
            return true;
        case platform::HostReadFailure::System:
            *reason = std::strerror(read.error);
            break;
        case platform::HostReadFailure::Directory:
            *reason = "is a directory";
            break;
        case platform::HostReadFailure::TooLarge:
            *reason = "larger than 16 MB, which no cursor file is";
            break;
        case platform::HostReadFailure::Shrank:
            *reason = "the file shrank while it was read";
            break;
    }
    return false;
}

// The error of the replacement is kept in a local, so the lstat after it cannot disturb it. The
// lstat looks at the link itself, not at its target, and serves only to choose better words than
// strerror has for a failure at a link.
bool WriteConvertOutput(const std::string& path, const formats::Bytes& bytes, std::string* reason) {
    const int error = platform::HostReplaceFile(path, bytes.data(), bytes.size());
    struct stat link {};
    const bool is_link = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (error == 0) return true;
    // ENOENT is a link whose target is missing, ELOOP one that runs in a circle. The next case,
    // EACCES, is worded as a foreign link only when the owner is neither this user nor root;
    // otherwise the plain system text stands.
    if (is_link && (error == ENOENT || error == ELOOP)) {
        *reason = "a link that leads to no file; not replaced";
    } else if (is_link && error == EACCES && link.st_uid != ::geteuid() && link.st_uid != 0) {
        *reason = "a link of another user; not followed";
    } else {
        *reason = std::strerror(error);
    }
    return false;
}

namespace {

// Splits at the first comma, so "3,-4" gives x 3 and y -4, while "1,2,3" leaves "2,3" for y and is
// refused. On false, hot may be half filled: "5,200" has already stored x when y fails, so a
// caller must drop the value.
bool ParseHotSpot(const std::string& text, formats::HotSpot* hot) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    auto parse = [](const std::string& part, int* value) {
        // Four characters are enough for "-128", and the limit keeps std::stoi far from an
        // overflow, which it would report by throwing.
        if (part.empty() || part.size() > 4) return false;
        size_t used = 0;
        const int v = std::stoi(part, &used);  // digits only below, so no throw
        if (used != part.size() || v < -128 || v > 127) return false;
        *value = v;
        return true;
    };
    const std::string x = text.substr(0, comma), y = text.substr(comma + 1);
    auto digits = [](const std::string& part) {
        // One leading sign is stepped over; the size test then refuses an empty part and a lone
        // "-" or "+", neither of which holds a number.
        const size_t start = !part.empty() && (part[0] == '-' || part[0] == '+') ? 1 : 0;
        return part.size() > start &&
               std::all_of(part.begin() + std::ptrdiff_t(start), part.end(),
                           [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    // The order matters: both parts must pass digits before parse hands either to std::stoi, which
    // throws on text without a number.
    return digits(x) && digits(y) && parse(x, &hot->x) && parse(y, &hot->y);
}

// The match is exact and in lower case. A new name also has to go into the list of known formats
// in ReadHotSpotAndFormat's message and into the help text of --format.
std::optional<OutFormat> FormatByName(const std::string& name) {
    if (name == "kur") return OutFormat::Kur;
    if (name == "ani") return OutFormat::Ani;
    if (name == "cur") return OutFormat::Cur;
    if (name == "png") return OutFormat::Png;
    if (name == "xcursor") return OutFormat::Xcursor;
    if (name == "theme") return OutFormat::Theme;
    if (name == "windows") return OutFormat::Windows;
    if (name == "sheet") return OutFormat::Sheet;
    return std::nullopt;
}

std::optional<OutFormat> FormatByExtension(const std::string& path) {
    // A name that tells nothing is folded into Xcursor, which has no case below, so both end as
    // nullopt and the user is asked for --format.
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

// Convert sends the sets elsewhere before it calls this, so in practice the default case is
// reached by Xcursor alone.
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

// Of the sizes a file holds, the import takes the one nearest to --size
// when given, else the default.
bool ImportConvertInput(const std::string& path, const formats::Palette& palette,
                        const std::optional<formats::HotSpot>& hot,
                        const formats::ExportOptions& options, formats::Cursor* shape,
                        ConvertFailure* failure) {
    formats::Bytes bytes;
    // The name is set before the first step that can fail, so each false return below only has to
    // give the reason.
    failure->file = path;
    if (!ReadConvertInput(path, &bytes, &failure->reason)) return false;
    const std::optional<formats::Format> format = formats::DetectFormat(bytes, path);
    if (!format) {
        failure->reason = "not a PNG, CUR, ICO, ANI, Xcursor or .KUR file";
        return false;
    }
    // A size of 0 means that --size was not given. The same number serves twice: here it picks
    // among the sizes of the input, and at the export it is the canvas.
    const int preferred_size = options.size != 0 ? options.size : formats::kDefaultImportSize;
    return formats::Import(*format, bytes, palette, hot, shape, &failure->reason, preferred_size);
}

bool WantsConvert(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // Words after "--" are positional, so a file that is itself named --convert does not start
        // a conversion.
        if (word == "--") return false;
        if (word == "--convert") return true;
    }
    return false;
}

namespace {

// What the command line asks for, once it has been understood.
struct ConvertRequest {
    std::string in, out, palette_file;
    // Empty means that the hot spot of the input is kept.
    std::optional<formats::HotSpot> hot;
    OutFormat format = OutFormat::Kur;
    formats::ExportOptions options;
    std::string role = "default", inherits = "Adwaita";
    // Tells a typed "--role default" from the default value of role, which reads the same. Only a
    // typed role is refused for a directory or for a format that is no set.
    bool role_given = false;
};

bool IsCursorSet(OutFormat format) {
    return format == OutFormat::Theme || format == OutFormat::Windows || format == OutFormat::Sheet;
}

// The words of the set options: a role of the table, a theme name that is
// one directory name. 0, or the exit code of the usage message written.
int ReadSetOptions(const CLI::App& app, ConvertRequest* request) {
    // Relies on request->format, so ReadHotSpotAndFormat must have run before.
    request->role_given = app.count("--role") != 0;
    if (request->role_given && formats::RoleByCss(request->role) == nullptr) {
        return Usage("unknown --role '" + request->role +
                     "'; a role is a CSS cursor name such as default, pointer, text or wait "
                     "(see zuvrol(1))");
    }
    // The name goes into the theme's index through ThemeIndex, so a line break or another control
    // character is refused along with what is no single directory name. Bytes above 0x7F pass,
    // which lets UTF-8 names through. The default is checked too, and passes.
    const std::string& inherits = request->inherits;
    if (inherits.empty() || inherits.find('/') != std::string::npos || inherits == "." ||
        inherits == ".." || std::any_of(inherits.begin(), inherits.end(), [](unsigned char c) {
            return c < 0x20 || c == 0x7F;
        })) {
        return Usage(
            "--inherits takes the name of an installed cursor theme (a directory name, "
            "no '/'), not '" +
            inherits + "'");
    }
    if ((request->role_given || app.count("--inherits") != 0) && !IsCursorSet(request->format)) {
        return Usage("--role and --inherits are for --format theme, windows and sheet");
    }
    // Reached with --inherits only when the format is a set, so this refuses windows and sheet; a
    // single-cursor format has already had the message above.
    if (app.count("--inherits") != 0 && request->format != OutFormat::Theme) {
        return Usage("--inherits is for --format theme");
    }
    return 0;
}

// The hot spot and the output format from their words: the format from
// --format, else from OUT's extension. 0 when both are sound, else the
// exit code of the usage message already written.
int ReadHotSpotAndFormat(const CLI::App& app, const std::string& hot_text,
                         const std::string& format_name, ConvertRequest* request) {
    // The count catches an empty word: --hotspot "" was given, so it must fail in ParseHotSpot
    // instead of passing for no hot spot at all.
    if (!hot_text.empty() || app.count("--hotspot") != 0) {
        formats::HotSpot value;
        if (!ParseHotSpot(hot_text, &value)) {
            return Usage("--hotspot takes X,Y, two whole numbers from -128 to 127, not '" +
                         hot_text + "'");
        }
        request->hot = value;
    }
    std::optional<OutFormat> format;
    // A given --format wins over the extension, so OUT may then have any name.
    if (app.count("--format") != 0) {
        format = FormatByName(format_name);
        if (!format) {
            return Usage("unknown --format '" + format_name +
                         "' (known: kur ani cur png xcursor theme windows sheet)");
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
    CLI::App app{
        "Converts one cursor between .KUR, .ANI, .CUR, PNG and Xcursor, or makes a set of "
        "pointers (an Xcursor theme, a Windows scheme, a sheet) from files named by "
        "their roles.",
        "zuvrol"};
    app.set_help_flag("--help", "Print this help and exit");
    std::string hot_text, format_name;
    bool convert = false;
    // Registered so that the parser accepts the word; the value is not read, as WantsConvert looks
    // for the word by itself.
    app.add_flag("--convert", convert, "Convert IN to OUT and exit");
    app.add_option("IN", request->in, "The cursor to convert, or a directory of role files")
        ->required();
    app.add_option("OUT", request->out, "The file (or theme directory) to write")->required();
    app.add_option("--palette", request->palette_file,
                   "The colours: a .PAL file (768 bytes or more)")
        ->type_name("FILE.PAL");
    app.add_option("--hotspot", hot_text, "The hot spot, replacing the input's")->type_name("X,Y");
    app.add_option("--format", format_name, "kur, ani, cur, png, xcursor, theme, windows or sheet")
        ->type_name("F");
    app.add_option("--role", request->role,
                   "The role of a single input file in a theme, scheme or sheet (default: "
                   "default)")
        ->type_name("NAME");
    app.add_option("--inherits", request->inherits,
                   "The theme a theme's missing pointers come from (default: Adwaita)")
        ->type_name("NAME");
    app.add_option("--size", request->options.size,
                   "The square canvas of Xcursor and .CUR files (and of PNG when given): 24, 32 "
                   "or 48; the smallest that holds the cursor when not given. Also the size an "
                   "import takes among a file's sizes (default 32)")
        ->type_name("S");
    app.add_flag("--shadow", request->options.shadow, "Add a soft drop shadow under the drawing");
    try {
        // CLI11 reports both the help and errors by throwing. CallForHelp derives from ParseError,
        // so its handler has to come first, or --help would end as a usage error with code 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& error) {
        return Usage(error.what());
    }
    // The format comes first because the --shadow check and ReadSetOptions below both depend on
    // it.
    const int refused = ReadHotSpotAndFormat(app, hot_text, format_name, request);
    if (refused != 0) return refused;
    // The count is asked, not the value, so that a typed "--size 0" is put to IsCanvasSize as well
    // and does not slip through as "not given".
    if (app.count("--size") != 0 && !formats::IsCanvasSize(request->options.size)) {
        return Usage("--size takes 24, 32 or 48, not " + std::to_string(request->options.size));
    }
    if (request->options.shadow &&
        (request->format == OutFormat::Kur || request->format == OutFormat::Ani)) {
        return Usage(
            "--shadow needs a format with soft edges; a .KUR or .ANI holds palette "
            "indices");
    }
    if (const int set_refused = ReadSetOptions(app, request); set_refused != 0) return set_refused;
    return -1;
}

// The power-on palette, or the one of the .PAL file asked for.
bool ReadConversionPalette(const std::string& file, formats::Palette* palette, Failure* failure) {
    // Filled in before the file is looked at, so the palette is complete when no --palette was
    // given.
    std::copy_n(platform::VgaDefaultPalette(), palette->size(), palette->begin());
    if (file.empty()) return true;
    formats::Bytes bytes;
    *failure = Failure{file, {}};
    if (!ReadConvertInput(file, &bytes, &failure->reason)) return false;
    if (!formats::ReadPalette(bytes, palette)) {
        failure->reason = "a palette file holds at least 768 bytes";
        return false;
    }
    return true;
}

// One cursor into one file, or a set from one cursor or a directory.
bool Convert(const ConvertRequest& request, const formats::Palette& palette, Failure* failure) {
    // A set goes its own way with nothing imported here: WriteCursorSet reads the inputs itself,
    // since IN may be a directory with many of them.
    if (IsCursorSet(request.format)) {
        host::SetRequest set;
        set.kind = request.format == OutFormat::Theme     ? CursorSet::Theme
                   : request.format == OutFormat::Windows ? CursorSet::Windows
                                                          : CursorSet::Sheet;
        set.in = request.in;
        set.out = request.out;
        set.role = request.role;
        set.inherits = request.inherits;
        set.hot = request.hot;
        set.options = request.options;
        return WriteCursorSet(set, palette, failure);
    }
    formats::Cursor shape;
    if (!ImportConvertInput(request.in, palette, request.hot, request.options, &shape, failure)) {
        return false;
    }
    const formats::Format format = ShapeFormat(request.format);
    formats::Bytes bytes;
    // From here the name in failure follows the step: an export that fails is blamed on the input,
    // whose drawing did not fit the format, and a failed write below on the output.
    failure->file = request.in;
    if (!formats::Export(format, shape, palette, &bytes, &failure->reason, request.options)) {
        return false;
    }
    failure->file = request.out;
    if (!WriteConvertOutput(request.out, bytes, &failure->reason)) return false;
    // Ani and Xcursor take every frame. For the others this is a notice after a successful write,
    // not a failure: three frames saved as PNG print "only the first of 3 frames" and the exit
    // code stays 0.
    if (shape.frames.size() > 1 && format != formats::Format::Ani &&
        format != formats::Format::Xcursor) {
        // A still format holds one picture: what was left out is said, as
        // F2 asks before it saves one.
        std::fprintf(stderr, "zuvrol: %s: only the first of %zu frames was written\n",
                     platform::PrintableText(request.out).c_str(), shape.frames.size());
    }
    return true;
}

}  // namespace

int RunConvert(int argc, const char* const* argv) {
    platform::IgnoreFileSizeSignal();
    ConvertRequest request;
    // ParseConvertLine gives -1 to go on, so 0 after the help has to end the run here just as 2
    // does.
    if (const int code = ParseConvertLine(argc, argv, &request); code >= 0) return code;
    std::error_code error;
    // With an error code is_directory does not throw: a path that is missing counts as no
    // directory, and the import reports it later by name. CollectRoles reads the role only for a
    // single file, so for a directory it would be dropped without a word.
    if (request.role_given && std::filesystem::is_directory(request.in, error)) {
        return Usage(
            "--role names the role of a single input file; the files of a directory "
            "are named by their roles");
    }
    formats::Palette palette;
    Failure failure;
    // The palette has to be ready before the conversion, as both the import and the export take
    // it.
    if (!ReadConversionPalette(request.palette_file, &palette, &failure)) return Fail(failure);
    // Clears the palette file's name, which ReadConversionPalette leaves in failure even when it
    // succeeds.
    failure = Failure{};
    if (!Convert(request, palette, &failure)) return Fail(failure);
    return 0;
}

}  // namespace host
