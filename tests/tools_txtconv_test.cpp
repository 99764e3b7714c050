// The text table converter run as the build runs it: UTF-8 in, code page
// 852 with CR LF out, and a refusal naming file and line for every source
// line the program would read differently from how it was written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/Support.h"

namespace fs = std::filesystem;

namespace {

class TxtConv : public ::testing::Test {
  protected:
    // Converts the source; returns the exit status and keeps the messages.
    int Convert(const std::string& source) {
        std::ofstream(dir_ / "IN.txt", std::ios::binary) << source;
        // Quoted: the checkout may lie under a path with spaces.
        auto quoted = [](const std::string& word) {
            std::string out = "'";
            for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
            return out + "'";
        };
        const std::string command = quoted(ZUVROL_BINARY_DIR "/tools/txtconv") + " " +
                                    quoted((dir_ / "IN.txt").string()) + " " +
                                    quoted((dir_ / "OUT.DAT").string()) + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        messages_.clear();
        char buffer[256];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) messages_.append(buffer, got);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() const {
        std::ifstream in(dir_ / "OUT.DAT", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    support::TempDir temp_{"zuvrol-txtconv"};
    // Initialised from temp_, so it must stay declared after it.
    const fs::path dir_ = temp_.path;
    std::string messages_;
};

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST_F(TxtConv, ConvertsToCodePage852WithCrLf) {
    struct Case {
        const char* what;
        std::string source, output;
    };
    // The 255 letters take 510 bytes in UTF-8, so this case shows that the limit counts
    // characters, and that the remark from ;; on is left out of the count.
    const Case cases[] = {
        {"Czech letters and LF line ends", "Žluťoučký kůň\nÚ ;; poznámka\n",
         "\xA6lu\x9Cou\x9Fk\xEC k\x85\xE5\r\n\xE9 ;; pozn\xA0mka\r\n"},
        {"CR LF in the source stays one line end", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"empty lines keep their numbers", "\n\nc\n", "\r\n\r\nc\r\n"},
        {"no line end after the last line", "a\nb", "a\r\nb"},
        {"a byte-order mark is dropped", "\xEF\xBB\xBFx\n", "x\r\n"},
        {"255 characters, and a remark after them", Repeat("č", 255) + ";;" + Repeat("x", 300),
         Repeat("\x9F", 255) + ";;" + Repeat("x", 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops at the first failure, since Output could otherwise read the previous case's file.
        ASSERT_EQ(Convert(c.source), 0) << messages_;
        EXPECT_EQ(Output(), c.output);
    }
}

TEST_F(TxtConv, RefusesWhatTheProgramWouldReadOtherwise) {
    struct Case {
        const char* what;
        std::string source, message;
    };
    // In the broken UTF-8 case, C3 opens a two-byte sequence that the bracket cannot continue.
    const Case cases[] = {
        {"a character outside code page 852", "ok\nprice 5 €\n", "IN.txt:2: character U+20AC"},
        {"broken UTF-8", "\xC3(\n", "IN.txt:1: malformed UTF-8"},
        {"a carriage return inside a line", "a\rb\n", "IN.txt:1: carriage return"},
        {"the end-of-file byte", "a\n\x1A\n", "IN.txt:2:"},
        {"a text of 256 characters", "\n\n" + Repeat("ž", 256) + ";;x\n", "IN.txt:3: text of 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A table from an earlier build must not survive a failed one.
        std::ofstream(dir_ / "OUT.DAT") << "stale";
        EXPECT_NE(Convert(c.source), 0);
        EXPECT_NE(messages_.find(c.message), std::string::npos) << messages_;
        EXPECT_FALSE(fs::exists(dir_ / "OUT.DAT"));
    }
}

}  // namespace
