// The DOS names of a directory's entries decided from the host names alone:
// the 8.3 form of a name, the parts of its aliases, and a directory whose
// aliases of two keys meet.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DosListingNames.h"
#include "platform/DosNames.h"

namespace {

using namespace platform::dosfs;

std::string Exact(std::string_view host) {
    char dos[16];
    return ExactDosName(host, dos) ? std::string(dos) : "-";
}

TEST(DosListingNames, ExactNamesOfHostNames) {
    const struct {
        std::string_view host, dos;
    } cases[] = {
        {"readme.txt", "README.TXT"},
        {"12345678.123", "12345678.123"},
        {"123456789", "-"},
        {"1234567.1234", "-"},
        {"name.", "-"},
        {"a.b.c", "-"},
        {".hidden", "-"},
        {"sp ace", "-"},
        {"ctl\x01", "-"},
        {"a+b", "-"},
        {"#$%&'()-.@^_", "#$%&'()-.@^_"},
        // Twelve characters of two bytes each are still an 8.3 name;
        // thirteen, or a character code page 852 lacks, are not.
        {"\xc4\x8d\xc4\x8d\xc4\x8d\xc4\x8d\xc4\x8d\xc4\x8d\xc4\x8d\xc4\x8d."
         "\xc4\x8d\xc4\x8d\xc4\x8d",
         "\xac\xac\xac\xac\xac\xac\xac\xac.\xac\xac\xac"},
        {"\xc4\x8d\xc4\x8d\xc4\x8d\xc4\x8d\xc4\x8d\xc4\x8d\xc4\x8d\xc4\x8d\xc4\x8d.a", "-"},
        {"\xe6\x97\xa5.txt", "-"},
        {"bad\xff.txt", "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(Exact(c.host), c.dos) << c.host;
}

std::string Alias(std::string_view host, unsigned n) {
    std::string scratch;
    char dos[16];
    AliasName(AliasKey(host, scratch), n, dos);
    return dos;
}

TEST(DosListingNames, AliasesKeepTwoCharactersTheHashAndTheExtension) {
    // The hash digits of "ab0029126" are 1230.
    EXPECT_EQ(Alias("ab0029126", 1), "AB1230~1");
    EXPECT_EQ(Alias("ab0029126", 10), "AB123~10");
    EXPECT_EQ(Alias("ab0029126", 1234567), "A~1234567");
    EXPECT_EQ(Alias("..Long File Name.text", 2).substr(0, 2), "LO");
    EXPECT_EQ(Alias("Long File Name.text", 2).substr(6), "~2.TEX");
    EXPECT_EQ(Alias("...", 1).substr(0, 1), "_");
    EXPECT_EQ(Alias("\xc4\x8d"
                    "aj x.t t",
                    1)
                  .substr(0, 2),
              "\xac"
              "A");
    EXPECT_EQ(Alias("\xc4\x8d"
                    "aj x.t t",
                    1)
                  .substr(6),
              "~1.TT");
    EXPECT_EQ(Alias("a\xff\xff.\xe6\x97\xa5", 1).substr(0, 2), "A_");
    EXPECT_EQ(Alias("a\xff\xff.\xe6\x97\xa5", 1).substr(6), "~1._");
}

// Host name -> DOS name of every entry, the entries checked to be in DOS
// order and each named once.
std::map<std::string, std::string> Listed(const std::vector<std::string>& hosts,
                                          AliasNumbering numbering) {
    std::string names;
    std::vector<uint32_t> offsets;
    for (const std::string& host : hosts) {
        offsets.push_back(uint32_t(names.size()));
        names += host;
        names.push_back('\0');
    }
    GivenAliases given;
    std::vector<HostEntry> entries;
    NameHostEntries(names, offsets, given, &entries, numbering);
    std::map<std::string, std::string> listed;
    for (size_t k = 0; k < entries.size(); ++k) {
        if (k > 0) {
            EXPECT_TRUE(DosOrderLess(entries[k - 1].dos, entries[k].dos)) << k;
        }
        listed[names.data() + entries[k].host] = entries[k].dos;
    }
    EXPECT_EQ(listed.size(), hosts.size());
    return listed;
}

// Ten names of the hash digits 1230 and eleven of 1231 reach ~10, where
// both cut their name part to "AB123": the aliases are then numbered name
// by name in byte order, each number past every name taken so far.
TEST(DosListingNames, AliasesOfTwoKeysThatMeetAreNumberedNameByName) {
    const std::map<std::string, std::string> expected = {
        {"AB1231~2", "AB1231~2"},  {"ab0029126", "AB1230~1"}, {"ab0084198", "AB1231~1"},
        {"ab0107645", "AB1231~3"}, {"ab0133457", "AB1230~2"}, {"ab0142951", "AB1231~4"},
        {"ab0146445", "AB1230~3"}, {"ab0169601", "AB1230~4"}, {"ab0241487", "AB1230~5"},
        {"ab0249902", "AB1231~5"}, {"ab0267995", "AB1230~6"}, {"ab0287629", "AB1230~7"},
        {"ab0324718", "AB1230~8"}, {"ab0329062", "AB1231~6"}, {"ab0338911", "AB1230~9"},
        {"ab0393759", "AB1231~7"}, {"ab0525428", "AB123~10"}, {"ab0741215", "AB1231~8"},
        {"ab0800668", "AB1231~9"}, {"ab0925275", "AB123~11"}, {"ab0970054", "AB123~12"},
        {"ab1149573", "AB123~13"},
    };
    std::vector<std::string> hosts;
    // Not in byte order, as a directory gives them.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) hosts.push_back(it->first);
    EXPECT_EQ(Listed(hosts, AliasNumbering::kByKey), expected);
    EXPECT_EQ(Listed(hosts, AliasNumbering::kNameByName), expected);
}

}  // namespace
