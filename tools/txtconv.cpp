// txtconv: turns the UTF-8 source of the interface text table into the file
// the program reads, in code page 852 with CR LF line ends.
//
//   txtconv INPUT.txt OUTPUT.DAT
//
// Every line of the source is one text (its number is its line number), so
// the converter never drops, merges or splits a line. It refuses, naming the
// file and line, everything that would change the numbering or a text when
// the program loads it: a character that code page 852 cannot hold, broken
// UTF-8, a carriage return that is not part of a line end (the program's
// reader would start a new text there), the byte 1Ah (the reader takes it
// as the end of the file) and a text of more than 255 characters (the
// reader keeps only the first 255). The ";;" remarks are converted with the
// rest and cut by the program's loader. On any error no output is left
// behind, so the build cannot go on with a stale or half-written table.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/Cp852.h"
#include "platform/HostFiles.h"

namespace {

struct Converter {
    const char* input_name = "";
    int line_number = 0;
    bool failed = false;

    void Fail(const std::string& what) {
        std::fprintf(stderr, "%s:%d: %s\n", input_name, line_number, what.c_str());
        failed = true;
    }

    // Converts one source line (without its line end) and appends its bytes.
    void ConvertLine(std::string_view line, std::string& out) {
        std::string bytes;
        size_t pos = 0;
        size_t column = 0;
        while (pos < line.size()) {
            ++column;
            char32_t code = 0;
            if (!platform::DecodeUtf8(line, &pos, &code)) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "malformed UTF-8 at column %zu", column);
                Fail(buffer);
                return;
            }
            uint8_t byte = 0;
            if (!platform::UnicodeToCp852(code, &byte)) {
                char buffer[96];
                std::snprintf(buffer, sizeof buffer,
                              "character U+%04X at column %zu has no code page 852 form",
                              unsigned(code), column);
                Fail(buffer);
                return;
            }
            if (byte == '\r') {
                Fail("carriage return inside a line");
                return;
            }
            if (byte == 0x1A) {
                Fail("the byte 1Ah would end the file for the program");
                return;
            }
            bytes.push_back(char(byte));
        }
        const size_t text_length = std::min(bytes.find(";;"), bytes.size());
        if (text_length > 255) {
            Fail("text of " + std::to_string(text_length) +
                 " characters; the program keeps only the first 255");
            return;
        }
        out += bytes;
    }
};

bool ReadWholeFile(const char* name, std::string* contents) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    contents->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    platform::IgnoreFileSizeSignal();
    if (argc != 3) {
        std::fprintf(stderr, "usage: txtconv INPUT.txt OUTPUT.DAT\n");
        return 2;
    }
    Converter converter;
    converter.input_name = argv[1];
    std::string source;
    if (!ReadWholeFile(argv[1], &source)) {
        std::fprintf(stderr, "%s: cannot read the file\n", argv[1]);
        return 1;
    }
    std::string_view rest = source;
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);

    std::string out;
    while (!rest.empty()) {
        ++converter.line_number;
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        const bool has_line_end = end != std::string_view::npos;
        // A source checked out with CR LF line ends converts the same way.
        if (has_line_end && line.ends_with('\r')) line.remove_suffix(1);
        converter.ConvertLine(line, out);
        if (has_line_end) out += "\r\n";
        rest = has_line_end ? rest.substr(end + 1) : std::string_view();
    }
    if (converter.failed) {
        std::remove(argv[2]);
        return 1;
    }

    if (platform::HostReplaceFile(argv[2], out.data(), out.size()) != 0) {
        std::fprintf(stderr, "%s: cannot write the file\n", argv[2]);
        return 1;
    }
    return 0;
}
