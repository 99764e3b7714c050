// The role table of a pointer theme: names the editor can save, lookups,
// one owner per link name, and the links held against the installed Debian
// themes whose pointers they stand for.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "formats/Roles.h"

namespace {

namespace fs = std::filesystem;

TEST(FormatsRolesTest, ThirtyFourRolesWithEightThreeNamesAndOneOwnerPerName) {
    ASSERT_EQ(formats::Roles().size(), 34u);
    std::set<std::string> names;  // every CSS name, file stem and alias, lower case
    for (const formats::Role& role : formats::Roles()) {
        SCOPED_TRACE(std::string(role.css));
        const std::string_view file = role.file;
        const size_t dot = file.find('.');
        ASSERT_NE(dot, std::string_view::npos);
        EXPECT_EQ(file.substr(dot), ".KUR");
        EXPECT_LE(dot, 8u);
        std::string stem(file.substr(0, dot));
        for (char c : stem) EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == '-') << stem;
        // The CSS name itself wherever it fits.
        std::string upper_css(role.css);
        for (char& c : upper_css) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (role.css.size() <= 8) EXPECT_EQ(stem, upper_css);
        EXPECT_GT(role.czech.view().size(), 0u);

        std::string lower_stem = stem;
        for (char& c : lower_stem) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(std::string(role.css)).second);
        if (lower_stem != role.css) EXPECT_TRUE(names.insert(lower_stem).second) << lower_stem;
        for (std::string_view alias : formats::RoleAliases(role)) {
            // An alias is never a file name, or a theme directory holding
            // both (cross and crosshair) would give one role twice.
            EXPECT_TRUE(names.insert(std::string(alias)).second) << alias;
            EXPECT_EQ(formats::RoleByAlias(alias), &role) << alias;
        }
    }
}

TEST(FormatsRolesTest, LookupsByCssNameFileNameAndAlias) {
    const formats::Role* not_allowed = formats::RoleByCss("not-allowed");
    ASSERT_NE(not_allowed, nullptr);
    EXPECT_EQ(not_allowed->file, "NOTALLOW.KUR");
    EXPECT_EQ(formats::RoleByCss("Not-Allowed"), nullptr);
    struct Case {
        const char* file_name;
        const char* css;  // nullptr: no role
    };
    const Case cases[] = {
        {"NOTALLOW.KUR", "not-allowed"},
        {"notallow.kur", "not-allowed"},
        {"not-allowed.png", "not-allowed"},
        {"Not-Allowed.CUR", "not-allowed"},
        {"not-allowed", "not-allowed"},  // an Xcursor file has no extension
        {"ZOOM-IN.ico", "zoom-in"},
        {"WAIT.ANI", "wait"},
        {"wait.ani", "wait"},
        {"Progress.Ani", "progress"},
        {"default.Kur", "default"},
        {"DEFAULT.TXT", nullptr},
        {"DEFAULT.KUR.BAK", nullptr},
        {"left_ptr.kur", nullptr},  // an alias, not a file name
        {".kur", nullptr},
        {"", nullptr},
        {"NOTALLOW", "not-allowed"},
    };
    for (const Case& c : cases) {
        const formats::Role* role = formats::RoleByFileName(c.file_name);
        if (c.css == nullptr) {
            EXPECT_EQ(role, nullptr) << c.file_name;
        } else {
            ASSERT_NE(role, nullptr) << c.file_name;
            EXPECT_EQ(role->css, c.css) << c.file_name;
        }
    }
    EXPECT_EQ(formats::RoleByAlias("left_ptr")->css, "default");
    EXPECT_EQ(formats::RoleByAlias("e29285e634086352946a0e7090d73106")->css, "pointer");
    EXPECT_EQ(formats::RoleByAlias("half-busy")->css, "progress");
    EXPECT_EQ(formats::RoleByAlias("plus")->css, "cell");
    EXPECT_EQ(formats::RoleByAlias("LEFT_PTR"), nullptr);
    EXPECT_EQ(formats::RoleByAlias(""), nullptr);
}

TEST(FormatsRolesTest, EveryWindowsSlotHasOneFirstChoice) {
    for (int slot = 0; slot < formats::kWindowsRoles; ++slot) {
        const auto role = formats::WindowsRole(slot);
        EXPECT_FALSE(formats::WindowsRoleName(role).empty());
        const std::vector<const formats::Role*> candidates = formats::WindowsCandidates(role);
        for (size_t i = 1; i < candidates.size(); ++i) {
            EXPECT_LT(candidates[i - 1]->windows_rank, candidates[i]->windows_rank)
                << formats::WindowsRoleName(role);
        }
    }
    EXPECT_EQ(formats::WindowsCandidates(formats::WindowsRole::SizeWE).front()->css, "ew-resize");
    EXPECT_EQ(formats::WindowsCandidates(formats::WindowsRole::No).front()->css, "not-allowed");
    EXPECT_TRUE(formats::WindowsCandidates(formats::WindowsRole::None).empty());
    EXPECT_EQ(formats::WindowsRoleName(formats::WindowsRole::SizeNWSE), "SizeNWSE");
}

// The file a theme's cursor name ends at, links followed; empty when the
// theme has no such name.
std::string Resolve(const fs::path& cursors, std::string_view name) {
    std::error_code error;
    const fs::path target = fs::canonical(cursors / std::string(name), error);
    return error ? std::string() : target.filename().string();
}

TEST(FormatsRolesTest, EveryLinkNamesThePointerAnInstalledThemeGivesIt) {
    // Each alias must, in at least one of the installed themes, lead to the
    // same file as its role's CSS name or another of its names.
    const char* themes[] = {"Adwaita", "DMZ-White", "breeze_cursors"};
    std::vector<fs::path> installed;
    for (const char* theme : themes) {
        const fs::path cursors = fs::path("/usr/share/icons") / theme / "cursors";
        if (fs::is_directory(cursors)) installed.push_back(cursors);
    }
    if (installed.size() != std::size(themes)) GTEST_SKIP() << "the Debian cursor themes";
    for (const formats::Role& role : formats::Roles()) {
        const std::vector<std::string_view> aliases = formats::RoleAliases(role);
        for (std::string_view alias : aliases) {
            bool agreed = false;
            for (const fs::path& cursors : installed) {
                const std::string file = Resolve(cursors, alias);
                if (file.empty()) continue;
                bool same = Resolve(cursors, role.css) == file;
                for (std::string_view other : aliases) {
                    if (other != alias && Resolve(cursors, other) == file) same = true;
                }
                agreed = agreed || same;
            }
            EXPECT_TRUE(agreed) << role.css << " <- " << alias;
        }
    }
}

}  // namespace
