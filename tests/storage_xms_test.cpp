// Extended-memory blocks in both modes: the XMS driver and swap files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Dos.h"
#include "platform/DosFiles.h"
#include "platform/Heap.h"
#include "platform/Host.h"
#include "platform/Machine.h"
#include "storage/Xms.h"
#include "tests/support/Support.h"

namespace {

namespace fs = std::filesystem;
using namespace storage;

// Boots a machine for one test, with drive S: on a fresh directory, then brings up the storage
// layer on it. With xms false, or with no extended memory to give, blocks go to swap files. temp
// must stay declared before dir, which is initialised from it.
struct XmsRun {
    support::TempDir temp{"zuvrol-xms"};
    const std::string dir = temp.path;
    bool portable = false;
    explicit XmsRun(bool xms, size_t xms_kb = 1024, bool portable_run = false)
        : portable(portable_run) {
        fs::create_directories(dir + "/home");
        setenv("HOME", (dir + "/home").c_str(), 1);
        platform::MachineOptions options;
        options.xms_present = xms;
        options.xms_kb = xms_kb;
        options.host_current_directory = dir;
        options.portable = portable;
        options.drives.push_back({'S', dir});
        // EXPECT rather than ASSERT, because a fatal assertion returns and cannot be used in a
        // constructor.
        EXPECT_TRUE(platform::MachineReset(options));
        XmsInit();
        XmsStartup();
    }
    // Where the swap files are: the run's private directory, or with
    // --portable the start-up directory.
    std::string SwapDirectory() const { return portable ? dir : platform::DosRunDirectory(); }
    std::vector<std::string> SwapFiles() const { return SwapFilesIn(SwapDirectory()); }
    // Static, so a test can also look in a place that should hold no swap files. Names are sorted
    // as text because the directory order is unspecified; 10.$$$ would come before 2.$$$.
    static std::vector<std::string> SwapFilesIn(const std::string& place) {
        std::vector<std::string> names;
        // directory_iterator throws on an empty path, so having no directory counts as having no
        // files.
        if (place.empty()) return names;
        for (const auto& e : fs::directory_iterator(place)) {
            if (e.path().extension() == ".$$$") names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

class BothModes : public ::testing::TestWithParam<bool> {};

TEST_P(BothModes, OddLengthsMoveOneByteMoreAndZeroMovesNothing) {
    XmsRun run(GetParam());
    EXPECT_EQ(XmsSwapMode(), !GetParam());
    XmsHandle handle = 0;
    XmsAlloc(handle, 1);
    ASSERT_EQ(XmsError(), 0);
    // One byte longer than the length passed below, since a store of 5 moves 6. The capital F
    // marks the extra byte, which must be readable in the caller's buffer.
    const uint8_t source[6] = {'a', 'b', 'c', 'd', 'e', 'F'};
    XmsStore(handle, 10, source, 5);  // stores "abcdeF"
    ASSERT_EQ(XmsError(), 0);
    XmsStore(handle, 10, source, 0);
    EXPECT_EQ(XmsError(), 0);
    uint8_t target[8];
    std::memset(target, '.', sizeof target);
    XmsFetch(target, handle, 10, 3);  // fetches 4
    ASSERT_EQ(XmsError(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(target), 8), "abcd....");
    // Offset 14 holds e and offset 15 holds F, the byte that the odd store added.
    XmsFetch(target, handle, 14, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(target), 2), "eF");
    // XmsError gives a reference, so a marker can be planted; a call that went ahead would replace
    // it with its own result.
    XmsError() = 0x55;
    XmsFetch(nullptr, handle, 0, 2);
    EXPECT_EQ(XmsError(), 0x55);  // a null buffer does nothing
    XmsFree(handle);
    EXPECT_EQ(XmsError(), 0);
    EXPECT_EQ(XmsInspect().handle_list, nullptr);
}

TEST_P(BothModes, ExitHandlerReleasesEveryBlock) {
    XmsRun run(GetParam());
    XmsHandle a = 0, b = 0;
    XmsAlloc(a, 4);
    XmsAlloc(b, 4);
    const uint8_t bytes[2] = {1, 2};
    XmsStore(a, 0, bytes, 2);
    XmsStore(b, 0, bytes, 2);
    if (!GetParam()) {
        EXPECT_EQ(run.SwapFiles(), (std::vector<std::string>{"1.$$$", "2.$$$"}));
    } else {
        EXPECT_EQ(platform::XmsInspect().handles_in_use, 2);
    }
    // XmsFree is not called here: the exit chain alone must empty the list and release the swap
    // files or driver handles.
    platform::DosRunExitChain();
    EXPECT_EQ(XmsInspect().handle_list, nullptr);
    EXPECT_TRUE(run.SwapFiles().empty());
    EXPECT_EQ(platform::XmsInspect().handles_in_use, 0);
}

INSTANTIATE_TEST_SUITE_P(Xms, BothModes, ::testing::Values(true, false),
                         [](const auto& test) { return test.param ? "Xms" : "SwapFiles"; });

TEST(SwapFiles, NumbersCountUpAndFetchesPastTheDataFail) {
    XmsRun run(false);
    XmsHandle h = 0;
    XmsAlloc(h, 1);
    EXPECT_EQ(h, 1);
    XmsAlloc(h, 1);
    EXPECT_EQ(h, 2);
    // A freed number is not given out again: the next block is 3, although 1 is free.
    XmsFree(1);
    XmsAlloc(h, 1);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(run.SwapFiles(), (std::vector<std::string>{"2.$$$", "3.$$$"}));

    const uint8_t bytes[4] = {1, 2, 3, 4};
    XmsStore(3, 100, bytes, 4);
    ASSERT_EQ(XmsError(), 0);
    // The file reaches just to the end of the data stored, 100 + 4, not to the size allocated.
    EXPECT_EQ(fs::file_size(run.SwapDirectory() + "/3.$$$"), 104u);
    uint8_t back[4] = {};
    // Bytes 102 and 103 exist but 104 and 105 do not, so part of the data arrives before the
    // failure.
    XmsFetch(back, 3, 102, 4);
    EXPECT_EQ(XmsError(), kXmsSwapFileFailed);
    EXPECT_EQ(back[0], 3);  // what was read stays

    XmsFree(7);
    EXPECT_EQ(XmsError(), kXmsSwapFileFailed);
    XmsLargestFree();
    EXPECT_EQ(XmsError(), 0);
}

TEST(SwapFiles, LiveInAPrivateDirectoryOfTheRunOrWithPortableWhereItStarted) {
    for (const bool portable : {false, true}) {
        SCOPED_TRACE(portable ? "portable" : "private");
        // Built anew in each pass, so the numbering starts again at 1 in a fresh directory.
        XmsRun run(false, 1024, portable);
        XmsHandle h = 0;
        XmsAlloc(h, 1);
        ASSERT_EQ(XmsError(), 0);
        EXPECT_EQ(run.SwapFiles(), std::vector<std::string>{"1.$$$"});
        if (portable) {
            // The swap directory stays where the run started.
            EXPECT_EQ(XmsInspect().swap_directory.view(), "S:\\");
        } else {
            EXPECT_EQ(XmsInspect().swap_directory.view(), "");
            EXPECT_TRUE(XmsRun::SwapFilesIn(run.dir).empty());
            struct stat st {};
            ASSERT_EQ(stat(run.SwapDirectory().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            EXPECT_EQ(st.st_uid, geteuid());
            // Changing the directory does not move them.
            fs::create_directories(run.dir + "/sub");
            ASSERT_EQ(platform::DosChangeDirectory("S:\\SUB"), 0);
            XmsStore(h, 0, "ab", 2);
            EXPECT_EQ(XmsError(), 0);
        }
        XmsFree(h);
        EXPECT_TRUE(run.SwapFiles().empty());
    }
}

TEST(SwapFiles, UsedWhenTheDriverHasNoFreeMemory) {
    XmsRun run(true, 0);
    // A driver that is present but has 0 KB to give is treated like no driver.
    EXPECT_TRUE(XmsSwapMode());
    EXPECT_NE(XmsError(), 0);  // the failed query's error stays until the first call
    EXPECT_LE(XmsLargestFree(), 65535);
    EXPECT_EQ(XmsError(), 0);
}

TEST(SwapFiles, AllocationWithoutHeapForTheRecordLeavesNoFile) {
    XmsRun run(false);
    // Takes the largest block again and again until none left can hold a handle record, so the
    // allocation below has to fail for want of its record.
    while (platform::HeapMaxAvail() >= sizeof(XmsHandleRecord))
        platform::HeapAlloc(platform::HeapMaxAvail());
    XmsHandle h = 0;
    XmsAlloc(h, 1);
    EXPECT_NE(XmsError(), 0);
    EXPECT_TRUE(run.SwapFiles().empty());
}

TEST(SwapFiles, NoneLeftWhenTheRunIsEndedByATerminationRequest) {
    XmsRun run(false);
    // The request ends the whole process, so it is made in a child and the parent looks at the
    // directory afterwards.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        XmsHandle h = 0;
        XmsAlloc(h, 1);
        XmsAlloc(h, 1);
        platform::RequestTermination();
        platform::HostPoll(platform::PollKind::KeyStatus);  // ends the process
        // Reached only if the poll returned; 99 then fails the status check below, and _exit keeps
        // the child out of the remaining tests and destructors.
        _exit(99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(run.SwapFiles().empty());
}

}  // namespace
