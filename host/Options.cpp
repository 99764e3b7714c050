// The command line, parsed with CLI11. CLI11 reports errors by throwing;
// those exceptions never leave this file.
#include "host/Options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/AdapterProfiles.h"
#include "platform/Cp852.h"
#include "platform/DosFiles.h"
#include "platform/VideoBios.h"

namespace host {
namespace {

// Checks --drive X=DIR before it reaches the machine, so a typing error is a
// clear message instead of a drive that silently shows nothing.
std::string CheckDrive(const std::string& value) {
    if (value.size() < 3 || value[1] != '=' || !std::isalpha(uint8_t(value[0]))) {
        return "expected X=DIR with a drive letter X";
    }
    std::error_code error;
    if (!std::filesystem::is_directory(value.substr(2), error)) {
        return "'" + value.substr(2) + "' is not a directory";
    }
    return {};
}

std::string CheckAdapter(const std::string& value) {
    platform::AdapterProfile profile;
    if (platform::AdapterByName(value.c_str(), &profile)) return {};
    return "unknown adapter '" + value +
           "' (known: vbe3 vbe2 noddc novesa no101h gran4k splitwin nowinfunc)";
}

// Host options begin with "--" (and "-h" is "--help"); every other word is a
// DOS parameter, even one that starts with a single dash or a slash, because the program's own
// command line knows nothing of the host. An option that takes a value takes
// the following word unless it was written as --name=value.
void SplitArguments(const CLI::App& app, int argc, const char* const* argv,
                    std::vector<std::string>* host_words, std::vector<std::string>* parameters) {
    bool after_separator = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (after_separator) {
            parameters->push_back(word);
        } else if (word == "--") {
            after_separator = true;
        } else if (word == "-h") {
            // The one short option: people type it for help, and no cursor
            // file is called that.
            host_words->push_back("--help");
        } else if (word.rfind("--", 0) == 0) {
            host_words->push_back(word);
            if (word.find('=') != std::string::npos) continue;
            const CLI::Option* option = app.get_option_no_throw(word);
            if (option != nullptr && option->get_items_expected_min() > 0 && i + 1 < argc) {
                host_words->push_back(argv[++i]);
            }
        } else {
            parameters->push_back(word);
        }
    }
}

// The groups, in this order, are the ones of the README and the manual.
constexpr const char* kWindowGroup = "Window";
constexpr const char* kHeadlessGroup = "Headless runs";
constexpr const char* kFilesGroup = "Files";
constexpr const char* kMachineGroup = "Emulated machine";
constexpr const char* kConversionGroup = "Conversion";
constexpr const char* kInformationGroup = "Information";

// What the parser fills besides HostOptions itself: the words that become
// options only once the parse has succeeded.
struct OptionWords {
    size_t heap_kb = 0;
    std::string mouse = "relative";
    std::vector<std::string> drives;
    bool no_mouse = false, no_xms = false;
    bool version = false;
    std::string convert_value;  // the conversion's options, listed but never taken here
};

void DescribeProgram(CLI::App& app) {
    // CLI11 writes its usage line as "zuvrol [OPTIONS]"; the label completes
    // it to the whole command line.
    app.get_formatter()->label("OPTIONS", "host options] [--] [cursor file [palette file]");
    app.footer(
        "Words that are not host options, and all words after --, go to the program\n"
        "as its parameters (a cursor file, then a palette file), converted to code\n"
        "page 852. See zuvrol(1) for the keys, the files and the script format.\n\n"
        "zuvrol --convert IN OUT [--palette FILE.PAL] [--hotspot X,Y] [--format F]\n"
        "               [--size S] [--shadow] [--role NAME] [--inherits NAME]\n"
        "Converts one cursor between .KUR, .CUR, PNG and Xcursor, or makes a pointer\n"
        "theme, a Windows scheme or a sheet from files named by role (F: kur cur png\n"
        "xcursor theme windows sheet) without starting the editor; zuvrol --convert\n"
        "--help tells more.");
}

void AddWindowAndRunOptions(CLI::App& app, HostOptions& o, OptionWords& w) {
    app.add_option("--scale", o.scale, "Initial window magnification (default 2)")
        ->type_name("N")
        ->check(CLI::Range(1, 8))
        ->group(kWindowGroup);
    app.add_option("--mouse", w.mouse,
                   "relative: a click captures the mouse (default); absolute: follow the "
                   "host pointer")
        ->type_name("MODE")
        ->check(CLI::IsMember({"absolute", "relative"}))
        ->group(kWindowGroup);
    app.add_flag("--headless", o.headless, "Run without a window, input from --script")
        ->group(kHeadlessGroup);
    app.add_option("--script", o.script, "Headless input, one event per line")
        ->type_name("FILE")
        ->group(kHeadlessGroup);
    app.add_option("--screenshot", o.screenshot,
                   "Write the visible screen to this indexed PNG when the run ends")
        ->type_name("FILE.png")
        ->group(kHeadlessGroup);
}

void AddFileAndMachineOptions(CLI::App& app, HostOptions& o, OptionWords& w) {
    app.add_option("--drive", w.drives, "Map a DOS drive letter to a host directory (repeatable)")
        ->type_name("X=DIR")
        ->check(CLI::Validator(CheckDrive, ""))
        ->group(kFilesGroup);
    app.add_flag("--portable", o.machine.portable,
                 "Keep the configuration and the swap files in the current directory, as on "
                 "DOS")
        ->group(kFilesGroup);
    app.add_option("--adapter", o.machine.adapter, "Graphics adapter profile (default vbe3)")
        ->type_name("NAME")
        ->check(CLI::Validator(CheckAdapter, ""))
        ->group(kMachineGroup);
    app.add_flag("--no-mouse", w.no_mouse, "Start without a mouse driver")->group(kMachineGroup);
    app.add_option("--heap-kb", w.heap_kb, "Size of the program's heap in KB (default 4096)")
        ->type_name("N")
        ->check(CLI::Range(size_t(0), size_t(1) << 20))
        ->group(kMachineGroup);
    app.add_option("--xms-kb", o.machine.xms_kb, "Extended memory in KB (default 16384)")
        ->type_name("N")
        ->check(CLI::Range(size_t(0), size_t(1) << 20))
        ->group(kMachineGroup);
    app.add_flag("--no-xms", w.no_xms, "Start without an extended-memory driver")
        ->group(kMachineGroup);
    app.add_option("--floppies", o.machine.floppy_drives,
                   "Floppy drives in the equipment word (default 0)")
        ->type_name("N")
        ->check(CLI::Range(0, 2))
        ->group(kMachineGroup);
}

void AddConversionAndInformationOptions(CLI::App& app, OptionWords& w) {
    // A conversion never reaches this parser (the launcher, zuvrol, makes it
    // itself); its options are here only so that the help lists them all.
    struct Listed {
        const char* name;
        const char* type;
        const char* help;
    };
    static constexpr Listed kListed[] = {
        {"--convert", "IN OUT", "Convert the cursor IN to OUT and exit"},
        {"--palette", "FILE.PAL", "The conversion's colours (default: power-on)"},
        {"--hotspot", "X,Y", "The conversion's hot spot, replacing the input's"},
        {"--format", "F", "kur, cur, png, xcursor, theme, windows or sheet"},
        {"--size", "S", "The canvas of Xcursor and .CUR files: 24, 32 or 48"},
        {"--shadow", "", "A soft drop shadow under the drawing"},
        {"--role", "NAME", "The role of one file in a set (default: default)"},
        {"--inherits", "NAME", "A theme's fallback theme (default: Adwaita)"},
    };
    for (const Listed& listed : kListed) {
        CLI::Option* option = app.add_option(listed.name, w.convert_value, listed.help)
                                  ->type_name(listed.type)
                                  ->group(kConversionGroup);
        // A flag: it takes no value.
        if (*listed.type == '\0') option->expected(0);
    }
    app.set_help_flag("--help", "Print this help and exit (also -h)")->group(kInformationGroup);
    app.add_flag("--version", w.version, "Print the version and exit")->group(kInformationGroup);
}

// Puts the words that needed the whole parse into the options.
void ApplyWords(const OptionWords& w, HostOptions& o) {
    o.machine.heap_bytes = w.heap_kb * 1024;
    o.machine.mouse_present = !w.no_mouse;
    o.machine.xms_present = !w.no_xms;
    o.mouse = w.mouse == "absolute" ? MouseMode::Absolute : MouseMode::Relative;
    for (const std::string& drive : w.drives) {
        o.machine.drives.push_back({char(std::toupper(uint8_t(drive[0]))), drive.substr(2)});
    }
}

}  // namespace

ParseOutcome ParseCommandLine(int argc, const char* const* argv, HostOptions* options,
                              std::string* message) {
    *options = HostOptions{};
    HostOptions& o = *options;
    CLI::App app{"Zuvrol, an editor of mouse pointers, on an emulated VESA PC.", "zuvrol"};
    DescribeProgram(app);
    OptionWords w;
    w.heap_kb = o.machine.heap_bytes / 1024;
    AddWindowAndRunOptions(app, o, w);
    AddFileAndMachineOptions(app, o, w);
    AddConversionAndInformationOptions(app, w);

    std::vector<std::string> words;
    SplitArguments(app, argc, argv, &words, &o.parameters);
    try {
        // CLI11 takes the words in reverse order.
        std::vector<std::string> reversed(words.rbegin(), words.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        *message = app.help();
        return ParseOutcome::Help;
    } catch (const CLI::ParseError& error) {
        *message = std::string("zuvrol: ") + error.what() + "\nRun zuvrol --help for the options.";
        return ParseOutcome::Error;
    }
    if (w.version) return ParseOutcome::Version;
    // The editor makes no conversion: one that reached it (zuvrol-editor run
    // by hand, or "--convert=IN", which the launcher does not take for one)
    // is refused rather than starting the editor instead.
    if (app.count("--convert") != 0) {
        *message =
            "zuvrol: conversions are made by zuvrol --convert IN OUT\n"
            "Run zuvrol --help for the options.";
        return ParseOutcome::Error;
    }
    if (!o.script.empty() && !o.headless) {
        *message = "zuvrol: --script needs --headless\nRun zuvrol --help for the options.";
        return ParseOutcome::Error;
    }
    ApplyWords(w, o);
    return ParseOutcome::Run;
}

std::string Utf8ToCp852(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t code = 0;
        uint8_t byte = '?';
        if (!platform::DecodeUtf8(text, &pos, &code) || !platform::UnicodeToCp852(code, &byte)) {
            byte = '?';
        }
        out.push_back(char(byte));
    }
    return out;
}

std::vector<std::string> DosParameters(const std::vector<std::string>& parameters) {
    std::vector<std::string> out;
    for (const std::string& parameter : parameters) {
        const bool host_path = parameter.rfind('/', 0) == 0 || parameter.rfind("./", 0) == 0;
        std::error_code error;
        std::string dos_path;
        if (host_path && std::filesystem::exists(parameter, error) &&
            platform::HostPathToDos(std::filesystem::absolute(parameter, error).lexically_normal(),
                                    &dos_path)) {
            out.push_back(dos_path);
        } else {
            out.push_back(Utf8ToCp852(parameter));
        }
    }
    return out;
}

}  // namespace host
