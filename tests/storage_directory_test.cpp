// Directory and drive services: the sorted directory list with its finger
// insertion, the heap limit, free space arithmetic and the drive queries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Heap.h"
#include "platform/Machine.h"
#include "storage/Directory.h"
#include "tests/support/Support.h"

namespace {

namespace fs = std::filesystem;
using namespace storage;

// A find first/next that hands out a prepared list in the given order.
struct FakeFind {
    std::vector<std::pair<std::string, uint8_t>> entries;
    // Position of the entry to hand out next. FakeFirst sets it back to 0, so the same prepared
    // list can be read several times.
    size_t next = 0;
};
// The fakes are plain functions with no context argument, so the list they serve has to be a
// global. Tests refill the entries before they read.
FakeFind fake;

// Delivers one entry and moves on. At the end the position stays put, so further calls keep
// returning the same status. The name is copied without a length check: prepared names must be
// shorter than the field, which is cleared first so that the copy ends in a NUL. The time field is
// not set.
uint16_t FakeNext(platform::DosFindData* found) {
    if (fake.next >= fake.entries.size()) return platform::kDosNoMoreFiles;
    const auto& [name, attr] = fake.entries[fake.next++];
    std::memset(found->name, 0, sizeof found->name);
    std::memcpy(found->name, name.data(), name.size());
    found->attributes = attr;
    // The size is the length of the name, so it needs no column in the prepared lists.
    found->size = uint32_t(name.size());
    return 0;
}
// Mask and attributes are ignored, so every prepared entry reaches ReadDirectory. Whatever is then
// missing from a list was left out by ReadDirectory and not by the search.
uint16_t FakeFirst(const char*, uint8_t, platform::DosFindData* found) {
    fake.next = 0;
    return FakeNext(found);
}

// The list as "NAME.EXT" texts, after checking that its links agree.
std::vector<std::string> Names(const DirEntry* list) {
    std::vector<std::string> names;
    const DirEntry* previous = nullptr;
    for (const DirEntry* e = list; e; e = e->next) {
        // The back link of the first entry has to be null and every other one has to point at the
        // entry just visited, so a bad insertion shows even when the forward order is right.
        EXPECT_EQ(e->prev, previous);
        previous = e;
        std::string name(e->name.view());
        // An entry without an extension is written without a dot, so "B" stays "B".
        if (!e->ext.empty()) name += "." + std::string(e->ext.view());
        names.push_back(name);
    }
    return names;
}

// Starts a fresh machine with a heap of the given size and then sets up the directory unit. Tests
// install their fake services after this call. It returns void because ASSERT_TRUE can only be
// used in such a function.
void Boot(size_t heap_bytes = 4u << 20) {
    platform::MachineOptions options;
    options.heap_bytes = heap_bytes;
    ASSERT_TRUE(platform::MachineReset(options));
    DirectoryInit();
}

TEST(ReadDirectory, SortsEveryArrivalOrderByExtensionThenName) {
    Boot();
    DirectoryServices() = {FakeFirst, FakeNext};
    std::vector<std::string> order = {"..", "A.TXT", "AA.BAK", "B", "C.BAK", "SUB.D", "ZZ"};
    // An empty extension sorts first, so "..", "B" and "ZZ" lead, ordered by name. Then come BAK,
    // D and TXT; "AA" and "C" share BAK and are ordered by name again.
    const std::vector<std::string> sorted = {"..", "B", "ZZ", "AA.BAK", "C.BAK", "SUB.D", "A.TXT"};
    // next_permutation visits every order only when it starts from the sorted one.
    std::sort(order.begin(), order.end());
    size_t orders = 0;
    do {
        fake.entries.clear();
        for (const auto& n : order) fake.entries.push_back({n, 0x20});
        DirEntry* list = nullptr;
        ASSERT_EQ(ReadDirectory(list, "*.*", false), order.size());
        ASSERT_EQ(Names(list), sorted);
        FreeDirectory(list);
        EXPECT_EQ(list, nullptr);
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    // Seven different names have 7! = 5040 orders; a smaller number would mean the loop began in
    // the middle.
    EXPECT_EQ(orders, 5040u);
    // The heap is back to its full size, so no freed list left an entry behind.
    EXPECT_EQ(platform::HeapMemAvail(), platform::HeapArenaBytes());

    // Equal keys keep their arrival order; dirsOnly keeps directories
    // without "."; the DOS status of the end of the search is kept.
    fake.entries = {{"X", 0x20}, {".", 0x10}, {"B", 0x10}, {"X", 0x21}, {"A", 0x10}, {"X", 0x22}};
    DirEntry* list = nullptr;
    // Five of the six entries: "." is dropped from a full list too. The directories A and B are
    // counted here because the fake search does not filter by attributes.
    EXPECT_EQ(ReadDirectory(list, "*.*", false), 5);
    std::vector<uint8_t> attrs;
    for (DirEntry* e = list; e; e = e->next) {
        if (e->name.view() == "X") attrs.push_back(e->attr);
    }
    // The attributes differ only to tell the three entries named "X" apart; their order here is
    // the order of arrival.
    EXPECT_EQ(attrs, (std::vector<uint8_t>{0x20, 0x21, 0x22}));
    FreeDirectory(list);
    EXPECT_EQ(ReadDirectory(list, "*.*", true), 2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(SearchStatus(), platform::kDosNoMoreFiles);
    FreeDirectory(list);
}

TEST(ReadDirectory, StopsWhenTheHeapCannotHoldAnotherEntry) {
    Boot(4096);
    DirectoryServices() = {FakeFirst, FakeNext};
    fake.entries.clear();
    for (int i = 0; i < 1000; ++i) fake.entries.push_back({"F" + std::to_string(i), 0x20});
    DirEntry* list = nullptr;
    const uint16_t count = ReadDirectory(list, "*.*", false);
    // -1 is not a DOS status: it marks a list that ReadDirectory itself ended early. A search that
    // ran to its end leaves kDosNoMoreFiles instead.
    EXPECT_EQ(SearchStatus(), -1);
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 1000);
    EXPECT_EQ(Names(list).size(), count);
    // The reading went on as long as an entry would fit: the largest free block is now smaller
    // than one.
    EXPECT_LT(platform::HeapMaxAvail(), sizeof(DirEntry));
    FreeDirectory(list);

    // A count that would pass 16 bits also ends the list early.
    Boot(8u << 20);
    DirectoryServices() = {FakeFirst, FakeNext};
    fake.entries.clear();
    // Adding 100000 gives all names the same length, so text order equals number order. Counting
    // down makes each arrival sort before all earlier ones.
    for (int i = 70000; i > 0; --i)
        fake.entries.push_back({"F" + std::to_string(100000 + i), 0x20});
    // 65535 is the largest count the 16-bit result can hold; one more would wrap to 0.
    EXPECT_EQ(ReadDirectory(list, "*.*", false), 65535);
    EXPECT_EQ(SearchStatus(), -1);
    FreeDirectory(list);
}

// More matches than the list may hold: the list keeps the part around the
// name asked for (the first entries without one), exactly so when the
// search delivers in order, as DOS does, either way round; the name itself
// in any order. The read counts every match.
TEST(ReadDirectory, KeepsThePartAroundANameWhenMoreMatchThanItHolds) {
    Boot();
    DirectoryServices() = {FakeFirst, FakeNext};
    struct Case {
        const char* near;
        std::vector<std::string> kept;
        // How many matches sort ahead of the first kept entry. With F08 as the first one kept, F00
        // to F07 lie before it, which makes 8.
        uint32_t before;
    };
    // With room for five, the name gets two neighbours on each side. Near an end the part shifts
    // instead of shrinking: F19 keeps F15 to F19. A name that is absent gets two entries before
    // its place and three after it, so F105 keeps F09 and F10, then F11 to F13.
    const Case cases[] = {
        {"F10.TXT", {"F08", "F09", "F10", "F11", "F12"}, 8},
        {"", {"F00", "F01", "F02", "F03", "F04"}, 0},
        {"F01.TXT", {"F00", "F01", "F02", "F03", "F04"}, 0},
        {"F19.TXT", {"F15", "F16", "F17", "F18", "F19"}, 15},
        // Not there: around where it would be, between F10 and F11.
        {"F105.TXT", {"F09", "F10", "F11", "F12", "F13"}, 9},
    };
    std::vector<int> ascending(20), shuffled(20);
    for (int i = 0; i < 20; ++i) {
        ascending[size_t(i)] = i;
        // 7 and 20 have no common factor, so this yields each number from 0 to 19 exactly once: 0,
        // 7, 14, 1, 8 and so on.
        shuffled[size_t(i)] = (i * 7) % 20;
    }
    std::vector<int> descending(ascending.rbegin(), ascending.rend());
    // The loop runs over pointers so that the checks below can recognise the shuffled order by its
    // address.
    for (const std::vector<int>* arrival : {&ascending, &descending, &shuffled}) {
        fake.entries.clear();
        for (int i : *arrival) {
            char name[16];
            std::snprintf(name, sizeof name, "F%02d.TXT", i);
            fake.entries.push_back({name, 0x20});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.near) + (arrival == &shuffled ? " shuffled" : " in order"));
            // Limit and name go in; found and before come back from the read. A new object for
            // each case keeps old results out.
            DirectoryPart part;
            part.limit = 5;
            part.near_name = c.near;
            DirEntry* list = nullptr;
            // The return value counts the entries kept, while part.found below counts all twenty
            // matches.
            EXPECT_EQ(ReadDirectory(list, "*.*", false, part), 5);
            std::vector<std::string> kept;
            for (const std::string& n : Names(list)) kept.push_back(n.substr(0, n.find('.')));
            EXPECT_EQ(part.found, 20u);
            EXPECT_EQ(SearchStatus(), platform::kDosNoMoreFiles);
            // Only the shuffled order uses this: there just the presence of the name is promised,
            // not its neighbours. The length test further down picks the names that exist, as
            // "F10.TXT" has 7 characters while "" has none and "F105.TXT" has 8.
            const std::string near = std::string(c.near).substr(0, 3);
            if (arrival != &shuffled) {
                EXPECT_EQ(kept, c.kept);
                EXPECT_EQ(part.before, c.before);
            } else if (std::string(c.near).size() == 7) {  // a name that is there
                EXPECT_NE(std::find(kept.begin(), kept.end(), near), kept.end());
            }
            FreeDirectory(list);
        }
    }
    EXPECT_EQ(platform::HeapMemAvail(), platform::HeapArenaBytes());
}

TEST(ReadDirectory, ListsARealDirectory) {
    const support::TempDir temp("zuvrol-dir");
    const std::string& root = temp.path;
    // The list holds names that fit the DOS form as well as names that do not, such as "Inner Dir"
    // and "Long Name.kur". Each file contains its own name, so its size is the length of that
    // name.
    fs::create_directories(root + "/sub/Inner Dir");
    fs::create_directories(root + "/sub/data.d");
    for (const char* name : {"b", "a.txt", "c.bak", "Long Name.kur", ".dot"})
        std::ofstream(root + "/sub/" + name) << name;
    setenv("HOME", root.c_str(), 1);
    platform::MachineOptions options;
    // The temporary root becomes drive T and its "sub" the current directory, so a mask without a
    // path searches "sub".
    options.drives.push_back({'T', root});
    options.host_current_directory = root + "/sub";
    ASSERT_TRUE(platform::MachineReset(options));
    DirectoryInit();

    // The DOS names the host names are listed under.
    auto dos_name = [&](const std::string& host) {
        std::string dos;
        EXPECT_TRUE(platform::HostPathToDos(root + "/sub/" + host, &dos)) << host;
        // The conversion gives a full DOS path; only the part after the last backslash appears in
        // a list.
        return dos.substr(dos.rfind('\\') + 1);
    };
    // The short names are asked of the platform and not written out, so the test does not depend
    // on how they are formed.
    const std::string inner = dos_name("Inner Dir"), dot = dos_name(".dot"),
                      long_name = dos_name("Long Name.kur");
    DirEntry* list = nullptr;
    // Two directories and ".."; the entry "." is left out.
    EXPECT_EQ(ReadDirectory(list, "*.*", true), 3);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"..", inner, "DATA.D"}));
    FreeDirectory(list);
    // The same mask now gives the files alone: a real search honours the attributes it is asked
    // for and does not return the directories.
    EXPECT_EQ(ReadDirectory(list, "*.*", false), 5);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"B", dot, "C.BAK", long_name, "A.TXT"}));
    // The first entry is the file "b", whose content is the single letter of its name.
    EXPECT_EQ(list->size, 1u);
    // 22h is archive plus hidden: a host name that begins with a dot is listed as a hidden file.
    EXPECT_EQ(list->next->attr, 0x22);
    FreeDirectory(list);
    EXPECT_EQ(ReadDirectory(list, "T:\\*.*", true), 1);  // the root has no ".."
    EXPECT_EQ(Names(list), (std::vector<std::string>{"SUB"}));
    FreeDirectory(list);
    EXPECT_EQ(ReadDirectory(list, "*.XYZ", false), 0);
    // A search without a match leaves a null list, not an empty entry.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(SearchStatus(), platform::kDosNoMoreFiles);

    // Deleting works through the DOS name and removes the host file behind it. A second attempt
    // finds nothing and a directory is refused, so both return false.
    EXPECT_TRUE(DeleteFile(long_name));
    EXPECT_FALSE(fs::exists(root + "/sub/Long Name.kur"));
    EXPECT_FALSE(DeleteFile(long_name));
    EXPECT_FALSE(DeleteFile("DATA.D"));
}

// Every field of a list's entries, to compare two lists in full.
std::vector<std::string> Entries(const DirEntry* list) {
    std::vector<std::string> entries;
    // Going through Names also checks the links of the list. Its result has one text per entry in
    // list order, so the index can run along with the pointer.
    const std::vector<std::string> names = Names(list);
    size_t i = 0;
    for (const DirEntry* e = list; e; e = e->next, ++i)
        entries.push_back(names[i] + " " + std::to_string(e->attr) + " " + std::to_string(e->size) +
                          " " + std::to_string(e->time));
    return entries;
}

// The one search for directories and the files of a mask gives exactly the
// lists of the two searches it stands for, on a directory with names the
// masks catch in every way: with and without extension, hidden, aliased,
// and directories whose names match the mask too.
TEST(ReadDirectoryAndFiles, EqualsTheTwoSearchesForEveryMask) {
    const support::TempDir temp("zuvrol-dirmask");
    const std::string& root = temp.path;
    const std::string sub = root + "/sub";
    // KURZY.KUR, "Long Dir.kur", ARCHIV and AKTA match some of the masks below, yet they may
    // appear only in the directory list and not among the files.
    for (const char* dir : {"KURZY.KUR", "ARCHIV", "AKTA", "Long Dir.kur", "B.KAR"})
        fs::create_directories(sub + "/" + dir);
    for (const char* file : {"A.KUR", "b.kur", "ABC", "A", "AX.KAR", "C.KUR.BAK", ".skryty.kur",
                             ".hidden", "Long Name.kur", "KR.KXR", "x.k", "ABCDEFGH.KUR", "a.txt"})
        std::ofstream(sub + "/" + file) << file;
    setenv("HOME", root.c_str(), 1);
    platform::MachineOptions options;
    options.drives.push_back({'T', root});
    options.host_current_directory = sub;
    ASSERT_TRUE(platform::MachineReset(options));
    DirectoryInit();

    const char* const masks[] = {"*.KUR",
                                 "*.K?R",
                                 "A*.*",
                                 "*.",
                                 "*",
                                 "*.*",
                                 "?.*",
                                 "*.kur",
                                 "A?.*",
                                 "???.K*",
                                 "ABCDEFGHIJ*.KURZ",
                                 "*.XYZ",
                                 "*.K|R",
                                 ""};
    for (const char* mask : masks) {
        SCOPED_TRACE(mask);
        DirEntry *dirs = nullptr, *files = nullptr;
        // These two separate reads give the expected lists; the combined read below is compared
        // with them.
        const uint16_t dir_count = ReadDirectory(dirs, "*.*", true);
        const uint16_t file_count = ReadDirectory(files, mask, false);
        DirEntry *one_dirs = nullptr, *one_files = nullptr;
        // Starts at a value no list here reaches, so a count that is not written fails the
        // comparison.
        uint16_t one_file_count = 0xFFFF;
        // The directory count is the return value; the file count comes back through the third
        // argument. Only the files are subject to the mask.
        EXPECT_EQ(ReadDirectoryAndFiles(one_dirs, one_files, one_file_count, mask), dir_count);
        // -1 would mean a list cut short, and two cut lists could be equal without proving
        // anything.
        EXPECT_NE(SearchStatus(), -1);
        EXPECT_EQ(one_file_count, file_count);
        EXPECT_EQ(Entries(one_dirs), Entries(dirs));
        EXPECT_EQ(Entries(one_files), Entries(files));
        FreeDirectory(dirs);
        FreeDirectory(files);
        FreeDirectory(one_dirs);
        FreeDirectory(one_files);
    }

    // The table is worth something only if the masks pick different sets,
    // hidden files and names without extension among them.
    DirEntry* files = nullptr;
    EXPECT_EQ(ReadDirectory(files, "*.KUR", false), 5);  // A, B, ABCDEFGH, two aliases
    FreeDirectory(files);
    EXPECT_EQ(ReadDirectory(files, "*.", false), 3);  // A, ABC and the hidden ".hidden"
    // The hidden file is third because its short name sorts after A and ABC, which have no
    // extension either.
    EXPECT_EQ(files->next->next->attr & platform::kAttrHidden, platform::kAttrHidden);
    FreeDirectory(files);
}

TEST(DosNameMatchesMask, FollowsTheWildcardRuleOfFindFirst) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    // Name and extension are matched as fields of 8 and 3 characters padded with blanks, and
    // longer mask parts are cut, so KURZ acts as KUR. "?" also accepts a blank, which lets "A?.*"
    // match "A". Against "*.K?R" the name X.KR fails because its R stands under the "?" and a
    // blank under the R. A mask without a dot asks for an empty extension, so "*" does not match
    // "ABC.D".
    const Case cases[] = {
        {"*.KUR", "A.KUR", true},
        {"*.KUR", "A.KUX", false},
        {"*.KUR", "A", false},
        {"*.kur", "ABC.KUR", true},
        {"*.K?R", "X.KAR", true},
        {"*.K?R", "X.KR", false},
        {"A*.*", "A", true},
        {"A*.*", "AB.C", true},
        {"A*.*", "BA.C", false},
        {"*.", "ABC", true},
        {"*.", "ABC.D", false},
        {"*", "ABC", true},
        {"*", "ABC.D", false},
        {"?.*", "A.B", true},
        {"?.*", "AB.B", false},
        {"A*B.*", "AXXB.C", true},
        {"ABCDEFGHI.*", "ABCDEFGH.X", true},
        {"*.KURZ", "A.KUR", true},
        {"A?.*", "A", true},
        {"??.KU", "AB.KUR", false},
        {"ABC.?", "ABCD.X", false},
        {"*.K|R", "A.K|R", false},
        {"", "A", false},
        {".", ".", false},
        {"..", "..", false},
        {"T:*.*", "A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::DosNameMatchesMask(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

// The reply of the fake service, whatever drive is asked for. It has to be filled before each
// call.
platform::DosFreeSpace answer;
platform::DosFreeSpace FakeFreeSpace(uint8_t) { return answer; }

TEST(DiskFreeSpace, ReducesToAnAmountAndAUnit) {
    Boot();
    DirectoryServices().free_space = FakeFreeSpace;
    struct Case {
        // The three factors whose product is the free space in bytes.
        uint16_t sectors, clusters, bytes;
        int32_t amount;
        uint8_t unit;
    };
    // Unit 1 is bytes and each further unit is 1024 times larger; 0 means no answer. Amounts up to
    // 10240 stay in their unit: 20 * 512 = 10240 remains in bytes, while 21 * 512 = 10752 becomes
    // 10 of unit 2, with the remainder dropped. 8 * 5120 * 512 is 20480 KB, again over the limit,
    // and so gives 20 of unit 3.
    const Case cases[] = {
        {8, 1280, 512, 5120, 2},
        {8, 2560, 512, 10240, 2},
        {8, 5120, 512, 20, 3},
        {1, 20, 512, 10240, 1},
        {1, 21, 512, 10, 2},
        {64, 65535, 512, 2047, 3},
        {0xFFFE, 0xFFFF, 0xFFFF, 255, 5},  // the first product is negative as a signed number
        {0xFFFF, 0, 0, 0, 0},              // DOS rejects the drive
    };
    for (const Case& c : cases) {
        answer = {c.sectors, c.clusters, c.bytes, 0};
        // Neither start value occurs in the table, so a result that was not written is noticed.
        int32_t amount = -1;
        uint8_t unit = 99;
        DiskFreeSpace('c', amount, unit);
        EXPECT_EQ(amount, c.amount) << c.sectors << " " << c.clusters;
        EXPECT_EQ(unit, c.unit) << c.sectors << " " << c.clusters;
    }
    // Removes the fake, so the next two calls ask the machine's own drives. Q does not exist and
    // gives unit 0. For C only a valid unit is checked, since the amount depends on the host's
    // disk.
    DirectoryServices() = {};
    int32_t amount = -1;
    uint8_t unit = 99;
    DiskFreeSpace('Q', amount, unit);
    EXPECT_EQ(unit, 0);
    DiskFreeSpace('C', amount, unit);
    EXPECT_GE(unit, 1);
}

TEST(Drives, FloppiesAndLogicalDriveMap) {
    platform::MachineOptions options;
    options.floppy_drives = 1;
    ASSERT_TRUE(platform::MachineReset(options));
    EXPECT_EQ(FloppyDriveCount(), 1);
    // With one floppy drive the letters A and B share it. The answer is the number of the letter
    // that holds it now, 1 for A, and the case of the letter asked for does not matter.
    EXPECT_EQ(DriveLetterOwner('b'), 1);
    platform::DosFindData data;
    // The result does not matter here: merely using B: hands the shared drive over to that letter,
    // so the owner becomes 2.
    platform::DosFindFirst("B:\\*.*", 0x27, &data);
    EXPECT_EQ(DriveLetterOwner('B'), 2);
    // A drive with only one letter gives 0, and a letter with no drive gives FFh.
    EXPECT_EQ(DriveLetterOwner('C'), 0);
    EXPECT_EQ(DriveLetterOwner('Q'), 0xFF);
    options.floppy_drives = 0;
    // The number of floppy drives is a property of the machine, so each new count needs a reset
    // before it is seen.
    ASSERT_TRUE(platform::MachineReset(options));
    EXPECT_EQ(FloppyDriveCount(), 0);
    options.floppy_drives = 4;
    ASSERT_TRUE(platform::MachineReset(options));
    EXPECT_EQ(FloppyDriveCount(), 4);
}

}  // namespace
