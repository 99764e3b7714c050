/*
 * Answers questions about pointer roles from one table built at compile time: which role a CSS
 * name, a file name or a link name stands for, and which roles can fill a Windows slot. Each
 * search walks the table from the top and hands back a pointer into it, which stays good for the
 * whole run, or null when nothing matches. A file name first loses its extension, is then tried as
 * a role's own name and, in the wider search, as an alias. Nothing here changes after start-up, so
 * the calls need no order.
 */
#include "formats/Roles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "formats/Formats.h"

namespace formats {
namespace {

using platform::operator""_cp852;
using W = WindowsRole;

// A Czech name converted at compile time, in the table's fixed-size field.
template <size_t N>
consteval platform::Cp852Text<kRoleCzechBytes> Cz(const platform::Cp852Text<N>& text) {
    // The test is on the literal's capacity N, not on its length, so a name from a field larger
    // than 32 bytes stops the build instead of being cut short.
    static_assert(N <= kRoleCzechBytes, "a role's Czech name is longer than its field");
    platform::Cp852Text<kRoleCzechBytes> out;
    for (size_t i = 0; i < text.length; ++i) out.bytes[i] = text.bytes[i];
    out.length = text.length;
    return out;
}

// The aliases are the names Adwaita, DMZ and Breeze link to the same
// pointer; where those themes disagree (hand1, fleur), the pointer most of
// them and the X core font give it. No name belongs to two roles.
constexpr std::array<Role, 34> kRoles = {{
    {"default", "DEFAULT.KUR", Cz("Výchozí ukazatel"_cp852), W::Arrow, 0,
     "left_ptr arrow top_left_arrow"},
    {"context-menu", "CONTEXT.KUR", Cz("Místní nabídka"_cp852), W::None, 0, ""},
    {"help", "HELP.KUR", Cz("Nápověda"_cp852), W::Help, 0,
     "question_arrow left_ptr_help whats_this 5c6cd98b3f3ebcb1f9c7f1c204630408 "
     "d9ce0ab605698f320427677b458ad60b"},
    {"pointer", "POINTER.KUR", Cz("Odkaz"_cp852), W::Hand, 0,
     "hand2 hand1 hand pointing_hand 9d800788f1b08800ae810202380a0822 "
     "e29285e634086352946a0e7090d73106"},
    {"progress", "PROGRESS.KUR", Cz("Práce na pozadí"_cp852), W::AppStarting, 0,
     "left_ptr_watch half-busy 08e8e1c95fe2fc01f976f1e063a24ccd "
     "3ecb610c1bf2410f44200f48c40d3599 00000000000000020006000e7e9ffc3f"},
    {"wait", "WAIT.KUR", Cz("Čekání"_cp852), W::Wait, 0, "watch"},
    {"cell", "CELL.KUR", Cz("Buňka tabulky"_cp852), W::Crosshair, 1, "plus"},
    {"crosshair", "CROSSHAI.KUR", Cz("Záměrný kříž"_cp852), W::Crosshair, 0,
     "cross tcross cross_reverse diamond_cross"},
    {"text", "TEXT.KUR", Cz("Text"_cp852), W::IBeam, 0, "xterm ibeam"},
    {"vertical-text", "VERTTEXT.KUR", Cz("Svislý text"_cp852), W::None, 0, ""},
    {"alias", "ALIAS.KUR", Cz("Zástupce"_cp852), W::None, 0,
     "link dnd-link 3085a0e285430894940527032f8b26df 640fb0e74195791501fd1ed57b41487f "
     "a2a266d0498c3104214a47bd64ab0fc8"},
    {"copy", "COPY.KUR", Cz("Kopírování"_cp852), W::None, 0,
     "dnd-copy 1081e37283d90000800003c07f3ef6bf 6407b0e94181790501fd1e167b474872 "
     "b66166c04f8c3109214a4fbd64a50fc8"},
    {"move", "MOVE.KUR", Cz("Přesun"_cp852), W::SizeAll, 0,
     "dnd-move 4498f0e0c1937ffe01fd06f973665830 9081237383d90e509aa00f00170e968f"},
    {"no-drop", "NO-DROP.KUR", Cz("Sem nelze pustit"_cp852), W::No, 1, "dnd-no-drop forbidden"},
    {"not-allowed", "NOTALLOW.KUR", Cz("Nepovoleno"_cp852), W::No, 0,
     "crossed_circle circle 03b6e0fcb3499374a867c041f52298f0"},
    {"grab", "GRAB.KUR", Cz("Uchopení"_cp852), W::None, 0, "openhand"},
    {"grabbing", "GRABBING.KUR", Cz("Tažení"_cp852), W::None, 0,
     "closedhand fcf21c00b30f7e3f83fe0dfd12e71cff"},
    {"all-scroll", "ALLSCROL.KUR", Cz("Posun všemi směry"_cp852), W::SizeAll, 1, "fleur size_all"},
    {"col-resize", "COL-SIZE.KUR", Cz("Šířka sloupce"_cp852), W::SizeWE, 1,
     "split_h 14fef782d02440884392942c11205230"},
    {"row-resize", "ROW-SIZE.KUR", Cz("Výška řádku"_cp852), W::SizeNS, 1,
     "split_v 2870a09082c103050810ffdffffe0204"},
    {"n-resize", "N-RESIZE.KUR", Cz("Horní okraj"_cp852), W::SizeNS, 2, "top_side"},
    {"e-resize", "E-RESIZE.KUR", Cz("Pravý okraj"_cp852), W::SizeWE, 2, "right_side"},
    {"s-resize", "S-RESIZE.KUR", Cz("Dolní okraj"_cp852), W::SizeNS, 3, "bottom_side"},
    {"w-resize", "W-RESIZE.KUR", Cz("Levý okraj"_cp852), W::SizeWE, 3, "left_side"},
    {"ne-resize", "NE-SIZE.KUR", Cz("Pravý horní roh"_cp852), W::SizeNESW, 1, "top_right_corner"},
    {"nw-resize", "NW-SIZE.KUR", Cz("Levý horní roh"_cp852), W::SizeNWSE, 1, "top_left_corner"},
    {"se-resize", "SE-SIZE.KUR", Cz("Pravý dolní roh"_cp852), W::SizeNWSE, 2,
     "bottom_right_corner"},
    {"sw-resize", "SW-SIZE.KUR", Cz("Levý dolní roh"_cp852), W::SizeNESW, 2, "bottom_left_corner"},
    {"ew-resize", "EW-SIZE.KUR", Cz("Vodorovná velikost"_cp852), W::SizeWE, 0,
     "sb_h_double_arrow h_double_arrow size_hor 028006030e0e7ebffc7f7070c0600140"},
    {"ns-resize", "NS-SIZE.KUR", Cz("Svislá velikost"_cp852), W::SizeNS, 0,
     "sb_v_double_arrow v_double_arrow double_arrow size_ver 00008160000006810000408080010102"},
    {"nesw-resize", "NESWSIZE.KUR", Cz("Úhlopříčka /"_cp852), W::SizeNESW, 0,
     "fd_double_arrow size_bdiag fcf1c3c7cd4491d801f1e1c78f100000"},
    {"nwse-resize", "NWSESIZE.KUR", Cz("Úhlopříčka \\"_cp852), W::SizeNWSE, 0,
     "bd_double_arrow size_fdiag c7088f0f3e6c8088236ef8e1e3e70000"},
    {"zoom-in", "ZOOM-IN.KUR", Cz("Přiblížení"_cp852), W::None, 0, ""},
    {"zoom-out", "ZOOM-OUT.KUR", Cz("Oddálení"_cp852), W::None, 0, ""},
}};

// Indexed by the numeric value of WindowsRole, so the order must follow the enum exactly. A
// missing name at the end would still build and leave an empty string; a surplus one would not
// build.
constexpr std::array<std::string_view, kWindowsRoles> kWindowsNames = {
    "Arrow",   "Help",    "AppStarting", "Wait",   "Crosshair", "IBeam",
    "NWPen",   "No",      "SizeNS",      "SizeWE", "SizeNWSE",  "SizeNESW",
    "SizeAll", "UpArrow", "Hand",        "Pin",    "Person",
};

// The sizes are compared first because std::equal reads as much of b as a is long. The casts
// matter too: tolower is undefined for a negative char, which a Czech letter in a file name can
// be.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Calls `each` with every name of the space-separated list until it says
// stop.
template <typename Each>
bool AnyAlias(std::string_view list, Each each) {
    // For "left_ptr arrow top_left_arrow" the first space is at 8, so `each` gets "left_ptr" and
    // nine characters are dropped. An empty list makes no call; a doubled space would yield an
    // empty name.
    while (!list.empty()) {
        const size_t space = list.find(' ');
        if (each(list.substr(0, space))) return true;
        // The last name has no space after it. Without this break npos + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        if (space == std::string_view::npos) break;
        list.remove_prefix(space + 1);
    }
    return false;
}

// The name without its extension; nothing when it has one that
// FormatFromName does not know is importable (the same rule as every other
// file name). A leading dot is part of the stem.
std::optional<std::string_view> ImportableStem(std::string_view name) {
    // Only the last dot counts: "left_ptr.KUR" gives "left_ptr" and "a.b.cur" gives "a.b". The
    // result is a view into the caller's text and must not outlive it.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return name;
    if (!FormatFromName(name)) return std::nullopt;
    return name.substr(0, dot);
}

}  // namespace

std::span<const Role> Roles() { return kRoles; }

const Role* RoleByCss(std::string_view css) {
    // Case matters here, unlike in the file name search: "Wait" finds nothing.
    for (const Role& role : kRoles) {
        if (role.css == css) return &role;
    }
    return nullptr;
}

const Role* RoleByFileName(std::string_view name) {
    const std::optional<std::string_view> stem = ImportableStem(name);
    if (!stem) return nullptr;
    for (const Role& role : kRoles) {
        // The stem comes from the table's file name, "COL-SIZE.KUR" giving "COL-SIZE", so both
        // "col-size.kur" and "col-resize.png" find the col-resize role.
        const std::string_view file_stem = role.file.substr(0, role.file.find('.'));
        if (SameIgnoringCase(*stem, file_stem) || SameIgnoringCase(*stem, role.css)) return &role;
    }
    return nullptr;
}

// The flag is written on every path, so the pointer must not be null. When no role is found it is
// left false, so it means something only beside a non-null result.
const Role* RoleOfFileName(std::string_view name, bool* by_own_name) {
    *by_own_name = true;
    if (const Role* role = RoleByFileName(name)) return role;
    *by_own_name = false;
    const std::optional<std::string_view> stem = ImportableStem(name);
    // An extension that cannot be imported rules out the aliases as well, so "left_ptr.txt" is no
    // role.
    if (!stem) return nullptr;
    // Alias names are lower case; an 8.3 listing gives them upper case.
    std::string lower(*stem);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The result points into the role table, not into `lower`, so it survives the end of this
    // function.
    return RoleByAlias(lower);
}

const Role* RoleByAlias(std::string_view alias) {
    // An empty name could only match the gap left by a doubled space in an alias list; it is
    // turned away before it can name a role.
    if (alias.empty()) return nullptr;
    for (const Role& role : kRoles) {
        // The lambda returns true on a match, which ends the walk early and becomes AnyAlias's own
        // result: "hand1" stops at the second name of the pointer role.
        if (AnyAlias(role.aliases, [&](std::string_view name) { return name == alias; })) {
            return &role;
        }
    }
    return nullptr;
}

// The views point into the role's alias text rather than owning copies. A role without aliases
// gives an empty vector.
std::vector<std::string_view> RoleAliases(const Role& role) {
    std::vector<std::string_view> names;
    AnyAlias(role.aliases, [&](std::string_view name) {
        if (!name.empty()) names.push_back(name);
        // Returning false keeps AnyAlias going to the end of the list; its result is of no use
        // here.
        return false;
    });
    return names;
}

std::string_view WindowsRoleName(WindowsRole role) {
    const auto index = size_t(role);
    // None is 17, one past the last name, so it falls out of range and gives the empty string, as
    // would any larger value cast to the enum.
    return index < kWindowsNames.size() ? kWindowsNames[index] : std::string_view{};
}

std::vector<const Role*> WindowsCandidates(WindowsRole slot) {
    std::vector<const Role*> roles;
    // Roles such as grab and zoom-in carry None to say they fill no slot; without this line they
    // would be gathered as candidates for it.
    if (slot == WindowsRole::None) return roles;
    for (const Role& role : kRoles) {
        if (role.windows == slot) roles.push_back(&role);
    }
    // Rank 0 comes first: SizeNS is collected as row-resize, n-resize, s-resize, ns-resize with
    // ranks 1, 2, 3, 0 and comes out as ns-resize, row-resize, n-resize, s-resize. Equal ranks
    // would keep the table's order. A slot no role names, such as UpArrow, gives an empty list.
    std::stable_sort(roles.begin(), roles.end(), [](const Role* a, const Role* b) {
        return a->windows_rank < b->windows_rank;
    });
    return roles;
}

}  // namespace formats
