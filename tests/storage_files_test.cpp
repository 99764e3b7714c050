// The runtime's file routines: exact block moves, the text line reader, the
// deferred error rule, and the directory routines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DosFiles.h"
#include "platform/Machine.h"
#include "storage/Files.h"
#include "tests/support/Support.h"

namespace {

namespace fs = std::filesystem;
using namespace storage;

// Mounts one fresh temporary directory as drive F: and as the current directory, so a bare name
// such as TEXT.TXT resolves inside it. temp must stay declared before dir, because dir is
// initialised from temp.path.
class Files : public ::testing::Test {
  protected:
    support::TempDir temp{"zuvrol-files"};
    const std::string dir = temp.path;
    void SetUp() override {
        fs::create_directories(dir + "/home");
        fs::create_directories(dir + "/sub");
        setenv("HOME", (dir + "/home").c_str(), 1);
        platform::MachineOptions options;
        options.drives.push_back({'F', dir});
        options.host_current_directory = dir;
        ASSERT_TRUE(platform::MachineReset(options));
    }
    // Makes a leaked handle fail whichever test caused it, so each test must close its files,
    // including after an expected error.
    void TearDown() override { EXPECT_EQ(platform::DosOpenHandleCount(), 0); }
    void Put(const std::string& name, const std::string& content) {
        std::ofstream(dir + "/" + name, std::ios::binary) << content;
    }
    // Reads through the host's file system, bypassing the routines under test, so on a
    // case-sensitive host the name must be spelt as it is on disk.
    std::string Get(const std::string& name) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(Files, TextLinesEndAtCarriageReturnAndAtTheEndOfFileByte) {
    struct Case {
        std::string content;
        std::vector<std::string> lines;
    };
    // In "a\r\r\n" the first CR ends "a" and the second, with its LF, ends an empty line. The
    // 300-character line comes back cut to 255; the other 45 are dropped, so the next read gives
    // "y". The literal holding \x1a is split because the "a" of "after" would otherwise be read as
    // another hex digit.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\r\n", {"a\nb"}},  // a lone LF is an ordinary character
        {"a\rb", {"a", "b"}},
        {"a\r\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"", {}},
        {"a\r\n\x1a"
         "after",
         {"a"}},
        {std::string(300, 'x') + "\r\ny", {std::string(255, 'x'), "y"}},
    };
    for (const Case& c : cases) {
        Put("text.txt", c.content);
        FileVar f;
        AssignFile(f, "TEXT.TXT", FileKind::Text);
        ResetFile(f);
        std::vector<std::string> lines;
        common::ShortText line;
        // The cap of 10 turns a reader that never reports the end into a failed comparison instead
        // of an endless loop.
        while (!EndOfFile(f) && lines.size() < 10) {
            ReadLine(f, line);
            lines.emplace_back(line.view());
        }
        EXPECT_EQ(IoResult(f), 0);
        CloseFile(f);
        EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.content);
    }
    Put("text.txt", "abcdef\r\ng");
    FileVar f;
    AssignFile(f, "text.txt", FileKind::Text);
    ResetFile(f);
    common::ShortText line;
    // The limit of 3 cuts what is stored, not what is consumed: "def" is skipped with the line
    // end, so the second read starts at "g".
    ReadLine(f, line, 3);
    EXPECT_EQ(line, "abc");
    ReadLine(f, line, 3);
    EXPECT_EQ(line, "g");
    CloseFile(f);
}

TEST_F(Files, TextWriteAndAppend) {
    FileVar f;
    AssignFile(f, "OUT.TXT", FileKind::Text);
    RewriteFile(f);
    WriteLine(f, "one");
    WriteText(f, "tw");
    CloseFile(f);
    EXPECT_EQ(IoResult(f), 0);
    EXPECT_EQ(Get("OUT.TXT"), "one\r\ntw");
    // The file now ends in the end-of-file byte. Appending must overwrite that byte, or a reader
    // would stop before "two". f still carries its name from AssignFile, so it can be reopened
    // directly.
    Put("OUT.TXT", "one\r\n\x1a");
    AppendFile(f);
    WriteLine(f, "two");
    CloseFile(f);
    EXPECT_EQ(IoResult(f), 0);
    EXPECT_EQ(Get("OUT.TXT"), "one\r\ntwo\r\n");
}

TEST_F(Files, BlocksMoveExactCountsAndAShortReadIsAnError) {
    FileVar f;
    AssignFile(f, "DATA.BIN", FileKind::Byte);
    RewriteFile(f);
    BlockWrite(f, "0123456789", 10);
    EXPECT_EQ(FileSize(f), 10u);
    // Reading 3 bytes from offset 4 gives "456" and leaves the position at 7 of 10, so the next
    // request for 5 comes up short.
    SeekFile(f, 4);
    char buffer[16] = {};
    BlockRead(f, buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "456");
    EXPECT_EQ(FilePosition(f), 7u);
    EXPECT_FALSE(EndOfFile(f));
    BlockRead(f, buffer, 5);  // only 3 remain
    EXPECT_EQ(IoResult(f), kIoReadError);
    // Taking the result clears it, so a second call gives 0.
    EXPECT_EQ(IoResult(f), 0);
    EXPECT_TRUE(EndOfFile(f));
    CloseFile(f);
    EXPECT_EQ(IoResult(f), 0);
}

TEST_F(Files, AfterAnErrorNothingHappensUntilItIsTaken) {
    Put("data.bin", "abcdef");
    FileVar f;
    AssignFile(f, "MISSING.BIN", FileKind::Byte);
    ResetFile(f);
    // Changes the name in place while the error is pending. DATA.BIN exists, so only the pending
    // error can keep the next ResetFile from opening it.
    f.name.Assign("DATA.BIN");
    ResetFile(f);  // does nothing: the error is still pending
    char buffer[8] = {};
    BlockRead(f, buffer, 2);
    EXPECT_EQ(IoResult(f), platform::kDosFileNotFound);
    // The error has been taken, so this call does run, and its "not open" result shows that the
    // second ResetFile really was skipped.
    BlockRead(f, buffer, 1);
    EXPECT_EQ(IoResult(f), kIoNotOpen);
    ResetFile(f);
    BlockRead(f, buffer, 8);  // short: error 100
    ResetFile(f);             // does nothing
    BlockRead(f, buffer, 2);  // does nothing
    // The short read used up all 6 bytes. Had the skipped ResetFile run, the position would be
    // near the start and this would be false.
    EXPECT_TRUE(EndOfFile(f));
    EXPECT_EQ(IoResult(f), kIoReadError);
    // The read error did not close the file, so once it is taken a seek is enough to carry on.
    SeekFile(f, 0);
    BlockRead(f, buffer, 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    BlockWrite(f, "x", 1);  // opened for reading only
    CloseFile(f);           // releases the handle all the same
    EXPECT_NE(IoResult(f), 0);
    EXPECT_EQ(Get("data.bin"), "abcdef");
}

TEST_F(Files, EraseRenameAndDirectories) {
    Put("old.txt", "o");
    Put("taken.txt", "t");
    FileVar f;
    AssignFile(f, "OLD.TXT", FileKind::Text);
    // Renaming onto an existing file is refused and leaves both files alone; f keeps its old name,
    // which the next rename relies on.
    RenameFile(f, "TAKEN.TXT");
    EXPECT_EQ(IoResult(f), platform::kDosAccessDenied);
    EXPECT_EQ(Get("taken.txt"), "t");
    RenameFile(f, "SUB\\NEW.TXT");
    EXPECT_EQ(IoResult(f), 0);
    EXPECT_EQ(Get("sub/NEW.TXT"), "o");
    // f took over the new name with the rename, so this deletes SUB\NEW.TXT, and the second erase
    // finds nothing.
    EraseFile(f);
    EXPECT_EQ(IoResult(f), 0);
    EXPECT_FALSE(fs::exists(dir + "/sub/NEW.TXT"));
    EraseFile(f);
    EXPECT_EQ(IoResult(f), platform::kDosFileNotFound);

    common::ShortText path;
    EXPECT_EQ(ChangeDirectory("C:\\"), 0);
    EXPECT_EQ(GetCurrentDirectory(0, path), 0);
    EXPECT_EQ(path, "C:\\");
    EXPECT_EQ(ChangeDirectory("F:\\SUB"), 0);  // the drive letter selects F: too
    EXPECT_EQ(GetCurrentDirectory(0, path), 0);
    EXPECT_EQ(path, "F:\\SUB");
    // A relative name is resolved against F:\SUB, the directory selected just above. These
    // directory routines return their error code directly instead of keeping it for IoResult.
    EXPECT_EQ(MakeDirectory("NEWDIR"), 0);
    EXPECT_TRUE(fs::is_directory(dir + "/sub/NEWDIR"));
    EXPECT_EQ(RemoveDirectory("NEWDIR"), 0);
    EXPECT_EQ(ChangeDirectory("NOWHERE"), platform::kDosPathNotFound);
    EXPECT_EQ(ChangeDirectory("Q:\\"), platform::kDosInvalidDrive);
}

}  // namespace
