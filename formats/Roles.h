// The roles of a pointer theme: the 34 CSS cursor names a desktop asks a
// theme for, each with the 8.3 file name the editor saves it under, its
// Czech name for the editor's role list, the Windows scheme slot it fills
// and the other names (X11 core names, the hash names of toolkits) the
// installed Debian themes Adwaita, DMZ and Breeze give the same pointer,
// which a theme writes as links to it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Cp852.h"

namespace formats {

// The slots of a Windows pointer scheme, in the order the scheme's registry
// line lists them; None for a role no slot stands for.
enum class WindowsRole : uint8_t {
    Arrow,
    Help,
    AppStarting,
    Wait,
    Crosshair,
    IBeam,
    NWPen,
    No,
    SizeNS,
    SizeWE,
    SizeNWSE,
    SizeNESW,
    SizeAll,
    UpArrow,
    Hand,
    Pin,
    Person,
    None,
};
inline constexpr int kWindowsRoles = 17;

// The longest Czech name in CP852 bytes, with room for its end.
inline constexpr size_t kRoleCzechBytes = 32;

struct Role {
    std::string_view css;   // "not-allowed"
    std::string_view file;  // "NOTALLOW.KUR": the CSS name where it fits 8.3
    platform::Cp852Text<kRoleCzechBytes> czech;
    WindowsRole windows = WindowsRole::None;
    // Among the roles of one Windows slot the lowest rank fills it.
    int windows_rank = 0;
    std::string_view aliases;  // link names, one space between them
};

// Every role, in the order of the CSS cursor list.
std::span<const Role> Roles();

// By exact CSS name.
const Role* RoleByCss(std::string_view css);
// By a file name without its directory: the role's 8.3 stem or its CSS
// name, any case, with no extension (an Xcursor file) or one
// formats::FormatFromName knows (.kur .ani .cur .ico .png, any case).
const Role* RoleByFileName(std::string_view name);
// The role a file of a theme directory stands for: by RoleByFileName, else
// by one of its aliases (the X11 name of an old theme directory,
// left_ptr.KUR, any case of the extension), with *by_own_name saying which.
// The one rule of the conversion's theme directories and the editor's role
// list; a role's own name goes before its aliases.
const Role* RoleOfFileName(std::string_view name, bool* by_own_name);
// By one of the link names (exact, as X11 names are).
const Role* RoleByAlias(std::string_view alias);

std::vector<std::string_view> RoleAliases(const Role& role);
// "Arrow", "SizeNWSE"; empty for None.
std::string_view WindowsRoleName(WindowsRole role);
// The roles that fill a slot, the one preferred first.
std::vector<const Role*> WindowsCandidates(WindowsRole slot);

}  // namespace formats
