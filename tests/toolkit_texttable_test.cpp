// The text table: loading files of every shape into extended memory (or
// swap files), reading texts back, releasing them, and the shipped Czech
// table checked against what the dialogs need of it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/ShortText.h"
#include "display/Display.h"
#include "display/Text.h"
#include "platform/Dos.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "platform/XmsDriver.h"
#include "storage/Xms.h"
#include "tests/support/Support.h"
#include "toolkit/TextTable.h"
#include "toolkit/Toolkit.h"

namespace fs = std::filesystem;
using common::ShortText;
using toolkit::GetText;
using toolkit::TextTable;

namespace {

struct BootOptions {
    size_t heap_bytes = 1u << 20;
    size_t xms_kb = 1024;
    bool xms_present = true;
};

// A fresh machine whose DOS current directory is dir, with bare names looked
// for there only.
void BootIn(const fs::path& dir, const BootOptions& boot) {
    platform::MachineOptions options;
    options.portable = true;
    options.host_current_directory = dir;
    options.heap_bytes = boot.heap_bytes;
    options.xms_kb = boot.xms_kb;
    options.xms_present = boot.xms_present;
    ASSERT_TRUE(platform::MachineReset(options));
    storage::XmsInit();
    storage::XmsStartup();
    toolkit::TextTableInit();
}

// A scratch directory that is the DOS current directory of a fresh machine.
class TextTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        Boot({});
    }
    void TearDown() override { platform::DosRunExitChain(); }

    void Boot(const BootOptions& boot) { BootIn(dir_, boot); }

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream out(dir_ / name, std::ios::binary);
        out << bytes;
    }

    // Writes the bytes as T.DAT and loads them with the given markers.
    TextTable Load(const std::string& bytes, const std::string& start = "",
                   const std::string& end = "") {
        Write("T.DAT", bytes);
        TextTable table;
        toolkit::LoadTextTable(ShortText("T.DAT"), ShortText(start), ShortText(end), table);
        return table;
    }

    static std::vector<std::string> Texts(const TextTable& table) {
        std::vector<std::string> texts;
        ShortText text;
        for (uint32_t n = 1; n <= table.count; ++n) {
            GetText(text, uint16_t(n), table);
            texts.emplace_back(text.view());
        }
        return texts;
    }

    support::TempDir temp_{"zuvrol-texttable"};
    const fs::path dir_ = temp_.path;
};

std::string NumberedLines(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += "t" + std::to_string(i) + "\r\n";
    return bytes;
}

TEST_F(TextTableTest, FileShapesGiveTheseTexts) {
    const std::string x300(300, 'x');
    const std::string y260(260, 'y');
    struct Case {
        const char* what;
        std::string bytes;
        std::string start, end;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"CR LF after the last line adds no text", "a\r\nb\r\n", "", "", {"a", "b"}},
        {"a blank last line is one more text", "a\r\nb\r\n\r\n", "", "", {"a", "b", ""}},
        {"no line end after the last line", "a\r\nb", "", "", {"a", "b"}},
        {"remarks are cut, spaces before them kept",
         "word;;remark\r\n;;only a remark\r\nA ;;\r\n;\r\n",
         "",
         "",
         {"word", "", "A ", ";"}},
        {"a line end alone is one empty text", "\r\n", "", "", {""}},
        {"CR alone ends lines", "a\rb\r\rc", "", "", {"a", "b", "", "c"}},
        {"LF alone ends lines", "a\nb\n\nc\n", "", "", {"a", "b", "", "c"}},
        {"mixed line ends", "a\r\n\nb\rc", "", "", {"a", "", "b", "c"}},
        {"1Ah ends the file", "a\r\nb\x1A\r\nc\r\n", "", "", {"a", "b"}},
        {"a 300-character line keeps 255, the next line is the next text",
         x300 + "\r\nnext\r\n",
         "",
         "",
         {x300.substr(0, 255), "next"}},
        {"a 254-character text before another",
         x300.substr(0, 254) + "\r\nnext",
         "",
         "",
         {x300.substr(0, 254), "next"}},
        {"a remark beyond character 255 is never seen",
         y260 + ";;z\r\n",
         "",
         "",
         {y260.substr(0, 255)}},
        {"NUL and high bytes are characters",
         std::string("\0\xA0\xFF", 3),
         "",
         "",
         {std::string("\0\xA0\xFF", 3)}},
        {"the texts between the markers",
         "junk\r\nBEGIN;;here\r\none\r\ntwo\r\nEND\r\nafter\r\n",
         "BEGIN",
         "END",
         {"one", "two"}},
        {"an end marker never met: every line after the start",
         "BEGIN\r\none\r\n\r\ntwo\r\n",
         "BEGIN",
         "END",
         {"one", "", "two"}},
        {"the first line equal to the start marker counts",
         "BEGIN\r\nBEGIN\r\none\r\n",
         "BEGIN",
         "",
         {"BEGIN", "one"}},
        {"markers compare after the remark cut",
         "BEGIN ;;x\r\nBEGIN;;y\r\none\r\n",
         "BEGIN",
         "",
         {"one"}},
        {"empty file", "", "", "", {}},
        {"only the end-of-file byte", "\x1A", "", "", {}},
        {"start marker never found", "a\r\nb\r\n", "BEGIN", "", {}},
        {"markers compare with case", "begin\r\none\r\n", "BEGIN", "", {}},
        {"start marker only on the last line", "a\r\nBEGIN", "BEGIN", "", {}},
        {"start marker on the last line with its line end", "a\r\nBEGIN\r\n", "BEGIN", "", {}},
        {"end marker right after the start", "BEGIN\r\nEND\r\none\r\n", "BEGIN", "END", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot({});
        const size_t heap_free = platform::HeapMemAvail();
        TextTable table = Load(c.bytes, c.start, c.end);
        EXPECT_EQ(Texts(table), c.texts);
        if (c.texts.empty()) {
            EXPECT_EQ(table.count, 0);
            EXPECT_EQ(table.index, nullptr);
            EXPECT_EQ(table.block, 0);
            EXPECT_EQ(platform::XmsInspect().handles_in_use, 0);
        }
        ShortText text("stale");
        GetText(text, 0, table);
        EXPECT_TRUE(text.empty());
        text = ShortText("stale");
        GetText(text, uint16_t(table.count + 1), table);
        EXPECT_TRUE(text.empty());

        // The loader over bytes, which the fuzz target drives, reads alike.
        TextTable from_bytes;
        toolkit::LoadTextTableBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                    c.bytes.size(), ShortText(c.start), ShortText(c.end),
                                    from_bytes);
        EXPECT_EQ(Texts(from_bytes), c.texts);
        toolkit::FreeTextTable(from_bytes);

        toolkit::FreeTextTable(table);
        EXPECT_EQ(table.count, 0);
        EXPECT_EQ(table.index, nullptr);
        EXPECT_EQ(table.block, 0);
        EXPECT_EQ(platform::HeapMemAvail(), heap_free);
        EXPECT_EQ(platform::XmsInspect().handles_in_use, 0);
    }
}

TEST_F(TextTableTest, TextsLieBackToBackInOneBlock) {
    TextTable table = Load("abc\r\n\r\nde;;x\r\nfghij\r\n");
    ASSERT_EQ(table.count, 4);
    const uint32_t positions[] = {0, 4, 5, 8};
    const uint8_t sizes[] = {4, 1, 3, 6};
    for (int i = 0; i < 4; ++i) {
        // The entries are packed: copy the fields out before comparing.
        const uint32_t position = table.index[i].position;
        const uint8_t size = table.index[i].size;
        EXPECT_EQ(position, positions[i]) << i;
        EXPECT_EQ(size, sizes[i]) << i;
    }
    EXPECT_EQ(platform::XmsInspect().handles_in_use, 1);
    // Each text is its length byte and its characters, as a ShortText holds it.
    uint8_t stored[14] = {};
    storage::XmsFetch(stored, table.block, 0, sizeof stored);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored), 14), std::string("\x03"
                                                                            "abc"
                                                                            "\x00"
                                                                            "\x02"
                                                                            "de"
                                                                            "\x05"
                                                                            "fghij",
                                                                            14));
    toolkit::FreeTextTable(table);
}

TEST_F(TextTableTest, AtMost13105Texts) {
    for (const int lines : {13105, 13106, 70000}) {
        SCOPED_TRACE(lines);
        Boot({.heap_bytes = 1u << 20, .xms_kb = 4096});
        TextTable table = Load(NumberedLines(lines));
        if (lines == 13105) {
            ASSERT_EQ(table.count, 13105);
            ShortText text;
            GetText(text, 13105, table);
            EXPECT_EQ(text, "t13105");
            GetText(text, 1, table);
            EXPECT_EQ(text, "t1");
        } else {
            // 70,000 lines would wrap a 16-bit count into a small table.
            EXPECT_EQ(table.count, 0);
            EXPECT_EQ(table.index, nullptr);
            EXPECT_EQ(platform::XmsInspect().handles_in_use, 0);
        }
        toolkit::FreeTextTable(table);
    }
}

TEST_F(TextTableTest, ShortOfMemoryTheTableStaysEmpty) {
    const std::string bytes = NumberedLines(1000);  // 5,000 index bytes, 5 KB of texts
    struct Case {
        const char* what;
        BootOptions boot;
    };
    const Case cases[] = {
        {"heap smaller than the index", {.heap_bytes = 1500}},
        {"extended memory smaller than the block", {.xms_kb = 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot(c.boot);
        TextTable table = Load(bytes);
        EXPECT_EQ(table.count, 0);
        EXPECT_EQ(table.index, nullptr);
        EXPECT_EQ(table.block, 0);
        EXPECT_EQ(platform::XmsInspect().handles_in_use, 0);
    }
}

TEST_F(TextTableTest, MissingFileLeavesTheTableEmpty) {
    TextTable table;
    toolkit::LoadTextTable(ShortText("NONE.DAT"), ShortText(), ShortText(), table);
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.block, 0);
    EXPECT_TRUE(GetText(1).empty());
}

TEST_F(TextTableTest, SwapFilesHoldTheTextsWithoutAnXmsDriver) {
    Boot({.xms_present = false});
    ASSERT_TRUE(storage::XmsSwapMode());
    TextTable table = Load("jedna\r\ndva\r\n");
    EXPECT_EQ(Texts(table), (std::vector<std::string>{"jedna", "dva"}));
    EXPECT_TRUE(fs::exists(dir_ / "1.$$$"));
    toolkit::FreeTextTable(table);
    EXPECT_FALSE(fs::exists(dir_ / "1.$$$"));
}

// A swap file that cannot grow past 1,000 bytes makes a store fail half-way:
// the texts stored before stay readable, the rest read as empty.
TEST_F(TextTableTest, StoreErrorKeepsTheTextsStoredSoFar) {
    Boot({.xms_present = false});
    const std::string bytes = NumberedLines(300);  // texts of 3 to 5 characters
    Write("T.DAT", bytes);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TextTable table;
    toolkit::LoadTextTable(ShortText("T.DAT"), ShortText(), ShortText(), table);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_EQ(table.count, 300);
    const std::vector<std::string> texts = Texts(table);
    size_t stored = 0;
    while (stored < texts.size() && !texts[stored].empty()) {
        EXPECT_EQ(texts[stored], "t" + std::to_string(stored + 1));
        ++stored;
    }
    EXPECT_GT(stored, 100u);
    EXPECT_LT(stored, 300u);
    for (size_t i = stored; i < texts.size(); ++i) EXPECT_EQ(texts[i], "") << i + 1;
    toolkit::FreeTextTable(table);
    EXPECT_EQ(table.index, nullptr);
}

TEST_F(TextTableTest, InitRestoresTheToolkitDefaults) {
    toolkit::DialogCancelled() = true;
    toolkit::DialogsUseDefaultFont() = true;
    toolkit::TextTableFileName() = ShortText("OTHER.DAT");
    toolkit::TextTableInit();
    EXPECT_FALSE(toolkit::DialogCancelled());
    EXPECT_FALSE(toolkit::DialogsUseDefaultFont());
    EXPECT_EQ(toolkit::TextTableFileName(), "Q8TXTCZ.DAT");
    EXPECT_EQ(toolkit::ToolkitTexts().count, 0);
}

// Start-up with the shipped data files loads the default font (and makes it
// current) and the texts; shutdown gives back every byte and block.
TEST(ToolkitStartup, LoadsFontAndTextsAndShutdownReleasesThem) {
    BootIn(ZUVROL_BUILD_DATA_DIR, {});
    display::DisplayInit();
    toolkit::ToolkitInit();
    const size_t heap_free = platform::HeapMemAvail();

    toolkit::ToolkitStartup({.pointer = false});
    ASSERT_NE(toolkit::DefaultFont().glyphs, nullptr);
    EXPECT_EQ(display::Text().FontGlyphs, toolkit::DefaultFont().glyphs);
    EXPECT_EQ(display::Text().FontHeight, 8);
    EXPECT_EQ(display::Text().TextAdvance, 8);
    EXPECT_EQ(toolkit::ToolkitTexts().count, 116);
    EXPECT_EQ(GetText(10), "A");

    toolkit::ToolkitShutdown();
    EXPECT_EQ(toolkit::DefaultFont().glyphs, nullptr);
    EXPECT_EQ(toolkit::ToolkitTexts().count, 0);
    EXPECT_TRUE(GetText(10).empty());
    EXPECT_EQ(platform::XmsInspect().handles_in_use, 0);
    EXPECT_EQ(platform::HeapMemAvail(), heap_free);
    platform::DosRunExitChain();
}

// The shipped table, as the build converted it.
class ShippedTextTable : public ::testing::Test {
  protected:
    void SetUp() override {
        BootIn(ZUVROL_BUILD_DATA_DIR, {});
        toolkit::LoadTextTable(toolkit::TextTableFileName(), ShortText(), ShortText(),
                               toolkit::ToolkitTexts());
    }
    void TearDown() override {
        toolkit::FreeTextTable(toolkit::ToolkitTexts());
        platform::DosRunExitChain();
    }
    static std::string Text(uint16_t n) { return std::string(GetText(n).view()); }
    // Width of a text in the 8-pixel default font, and of a button labelled
    // with it (3 pixels of panel on either side of the label).
    static int TextWidth(uint16_t n) { return 8 * int(GetText(n).length()); }
    static int ButtonWidth(uint16_t n) { return TextWidth(n) + 6; }
};

bool Used(int n) {
    return n == 1 || n == 2 || n == 3 || (n >= 5 && n <= 20) || (n >= 24 && n <= 50) ||
           (n >= 61 && n <= 77) || n == 79 || n >= 104;
}

TEST_F(ShippedTextTable, EveryUsedNumberHoldsATextAndTheOthersAreEmpty) {
    ASSERT_EQ(toolkit::ToolkitTexts().count, 116);
    for (uint16_t n = 1; n <= 116; ++n) {
        if (Used(n)) {
            EXPECT_FALSE(GetText(n).empty()) << n;
            EXPECT_NE(Text(n).find_first_not_of(' '), std::string::npos) << n;
        } else {
            EXPECT_EQ(Text(n), "") << n;
        }
    }
}

TEST_F(ShippedTextTable, KeyLettersAreSingleCapitalsThatStartTheirLabels) {
    struct Case {
        uint16_t key, label;
    };
    // yes, no, confirm (message and colour box), cancel (colour box)
    for (const Case c : {Case{10, 6}, Case{11, 8}, Case{15, 13}, Case{15, 25}, Case{28, 116}}) {
        const std::string key = Text(c.key);
        ASSERT_EQ(key.size(), 1u) << c.key;
        EXPECT_TRUE(key[0] >= 'A' && key[0] <= 'Z') << c.key;
        EXPECT_EQ(Text(c.label).substr(0, 1), key) << c.label;
    }
}

TEST_F(ShippedTextTable, LabelsFitTheirPlaces) {
    struct Case {
        uint16_t n;
        int max_width;
        const char* place;
    };
    const Case buttons[] = {
        // Message box: the confirm button is placed 27 pixels left of the middle.
        {13, 54, "message confirm"},
        // Question box: the no button is placed 45 pixels left of its margin.
        {6, 45, "question yes"},
        {8, 45, "question no"},
        // Colour box: confirm from left to the colour number at left + 75,
        // cancel from left + 105 to the window's right edge at left + 162.
        {25, 74, "colour confirm"},
        {116, 56, "colour cancel"},
        // Mouse settings, window 180 wide: cancel at x + 139, test left of it.
        {19, 40, "mouse cancel"},
        {70, 135, "mouse test"},
        {73, 176, "mouse confirm"},
        {75, 176, "mouse save"},
        // File dialog: the buttons stand between x + 136 and the path box's
        // right end at x + 177.
        {43, 41, "file new directory"},
        {104, 41, "file delete"},
        {45, 41, "file information"},
        {17, 41, "file confirm"},
        {19, 41, "file cancel"},
    };
    for (const Case& c : buttons) EXPECT_LE(ButtonWidth(c.n), c.max_width) << c.place;

    // Input box: confirm and cancel side by side, 6 pixels apart, within the
    // 102 pixels left of the window's right edge.
    EXPECT_LE(ButtonWidth(17) + 6 + ButtonWidth(116), 100);
    // Mouse settings: check box labels right of the 14-pixel square, the two
    // slider end captions on one row, slider titles over the track.
    EXPECT_LE(14 + TextWidth(66), 170);
    EXPECT_LE(14 + TextWidth(68), 170);
    EXPECT_LT(TextWidth(63) + TextWidth(64), 170);
    EXPECT_LE(TextWidth(62), 170);
    EXPECT_LE(TextWidth(65), 170);
    // File dialog: the name caption ends before the field at x1 + 60; the
    // drives entry keeps 8 characters and the floppy caption 12.
    EXPECT_LE(2 + TextWidth(35), 58);
    EXPECT_LE(GetText(110).length(), 8);
    EXPECT_LE(GetText(39).length(), 12);
}

TEST_F(ShippedTextTable, PiecesJoinAsTheDialogsJoinThem) {
    // Attribute names end in a two-character separator that the dialog turns
    // into a full stop after the last one.
    for (const uint16_t n : {29, 30, 31, 32, 49}) EXPECT_TRUE(Text(n).ends_with(", ")) << n;
    EXPECT_LE(
        Text(49).size() + Text(29).size() + Text(30).size() + Text(31).size() + Text(32).size(),
        55u);
    // Texts joined around a letter, a name or a file name keep a space there.
    EXPECT_TRUE(Text(41).ends_with(' '));
    EXPECT_TRUE(Text(107).ends_with(' '));
    EXPECT_TRUE(Text(108).starts_with(' '));
    EXPECT_TRUE(Text(112).ends_with(' '));
    EXPECT_TRUE(Text(76).ends_with(' '));
}

TEST_F(ShippedTextTable, MenuAndHelpPagesHaveTheirForm) {
    // Five entries that can be chosen, in the order the dialog acts on them.
    std::vector<std::string> entries;
    const std::string menu = Text(111);
    size_t start = 0;
    for (;;) {
        const size_t bar = menu.find('|', start);
        const std::string entry = menu.substr(start, bar - start);
        EXPECT_LE(entry.size(), 30u) << entry;
        if (entry != "-") entries.push_back(entry);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    EXPECT_EQ(entries.size(), 5u);

    // Each help page has its own title and lines that the 50-character
    // wrapping of the message box leaves as written.
    for (const uint16_t n : {113, 114, 115}) {
        const std::string page = Text(n);
        ASSERT_TRUE(page.starts_with("%%n")) << n;
        const size_t title_end = page.find("%%N");
        ASSERT_NE(title_end, std::string::npos) << n;
        const std::string body = page.substr(title_end + 3);
        ASSERT_FALSE(body.empty()) << n;
        size_t from = 0;
        for (;;) {
            const size_t bar = body.find('|', from);
            EXPECT_LE(body.substr(from, bar - from).size(), 50u) << n;
            if (bar == std::string::npos) break;
            from = bar + 1;
        }
    }
}

}  // namespace
