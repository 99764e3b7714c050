// The configuration file: one sectioned text file of "key=value" lines that
// several units share. A caller describes the sections and keys it owns in a
// ConfigFile, binding every key to one of its own variables and a value
// kind, then reads the file into the variables or rewrites the file from
// them. Everything the description does not cover is copied through a
// rewrite unchanged, so units that own different sections never disturb
// each other.
//
// A rewrite builds the new contents in memory and hands them to the
// platform's crash-safe replacement, which writes the temporary file
// "smazat.$$$" beside the configuration file and renames it over the old
// one in one step; a failure at any point, or a kill, leaves the old file
// as it was. A rewrite that would not change the file leaves it alone.
//
// No operation reports an error or shows a message: the file is an optional
// convenience, and a missing or broken file leaves the variables at the
// defaults the caller gave them.
//
// Reading and rewriting the file are in ConfigIo.h, the values' syntax in
// ConfigValues.h, each named as the file that defines them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ShortText.h"
#include "platform/DosFiles.h"

namespace storage {

// Bits 8-14 the kind, bits 0-7 the capacity of a text (0 = 255), bit 15 a
// key that is read but never written.
using ConfigValueType = uint16_t;
inline constexpr ConfigValueType CfgText = 0x0000;  // ShortText with room for the capacity
inline constexpr ConfigValueType CfgBool = 0x0100;  // 1 byte, 0 or 1
inline constexpr ConfigValueType CfgChar = 0x0200;  // 1 byte
inline constexpr ConfigValueType CfgUInt8 = 0x0300;
inline constexpr ConfigValueType CfgInt8 = 0x0400;
inline constexpr ConfigValueType CfgUInt16 = 0x0500;
inline constexpr ConfigValueType CfgInt16 = 0x0600;
inline constexpr ConfigValueType CfgInt32 = 0x0700;
inline constexpr ConfigValueType CfgReal = 0x0800;  // six-byte real
inline constexpr ConfigValueType CfgNoWrite = 0x8000;
inline constexpr ConfigValueType kCfgKindMask = 0x7F00;

// One registered key. The record is followed in the same heap block by its
// name as a length byte and the characters (ConfigKeyName).
struct ConfigKey {
    ConfigKey* next = nullptr;
    void* variable = nullptr;
    ConfigValueType type = 0;
    uint8_t written = 0;
};

// One registered section, followed in its heap block by its name, brackets
// included (ConfigSectionName).
struct ConfigSection {
    ConfigSection* next = nullptr;
    ConfigKey* first_key = nullptr;
    uint8_t written = 0;
};

// A caller's description, normally a local of one routine.
struct ConfigFile {
    ConfigSection* first_section = nullptr;
    ConfigSection* current_section = nullptr;
};

// The DOS file calls the reading and the rewrite go through. They are the
// DOS services themselves; a test replaces one to make a read fail at a
// chosen point. The replacement's own host calls have their fault seam in
// platform/HostFiles.h.
struct ConfigFileHooks {
    uint16_t (*Open)(const char*, platform::DosOpenMode, uint16_t*) = platform::DosOpen;
    uint16_t (*Read)(uint16_t, void*, uint16_t, uint16_t*) = platform::DosRead;
    uint16_t (*Close)(uint16_t) = platform::DosClose;
    uint16_t (*Replace)(const char*, const void*, uint32_t, const char*) = platform::DosReplaceFile;
    uint16_t (*RemoveStale)(const char*) = platform::DosRemoveStaleFile;
};

// The unit's values. The switches are fixed settings of the facility; the
// code honours them so that their meaning stays in one place.
struct ConfigUnitState {
    common::ShortText ConfigFileName{"CONFIG.CFG"};  // at most 12 characters
    bool NamesCaseSensitive = false;
    bool TrimNames = true;
    bool TrimValues = false;
    ConfigFileHooks files;
};
ConfigUnitState& ConfigUnit();
// Restores the values the unit has at load.
void ConfigUnitInit();
// Sets ConfigFileName, keeping at most its first 12 characters.
void SetConfigFileName(std::string_view name);

void ConfigInit(ConfigFile& file);
void ConfigAddSection(std::string_view name, ConfigFile& file);
void ConfigAddKey(std::string_view name, void* variable, ConfigValueType type, ConfigFile& file);
void ConfigRemoveKey(std::string_view name, ConfigFile& file);
void ConfigFree(ConfigFile& file);

std::string_view ConfigKeyName(const ConfigKey* key);
std::string_view ConfigSectionName(const ConfigSection* section);
// Look-ups by name, first match from the head of the list; null when none.
ConfigSection* FindConfigSection(const ConfigFile& file, std::string_view name);
ConfigKey* FindConfigKey(const ConfigSection* section, std::string_view name);

// ---- The file's syntax, on bytes ----

enum class ConfigLineClass : uint8_t { Empty, Comment, Section, Key };
ConfigLineClass ClassifyConfigLine(std::string_view line);
// The name before the first "=" and the value after it, with the trimming
// switches applied. Only meaningful for a key line.
void SplitConfigKeyLine(std::string_view line, std::string_view* name, std::string_view* value);
// Spaces (character 32 only) removed from both ends when TrimNames is on.
std::string_view TrimConfigName(std::string_view name);
// Equal, or equal after folding a-z to A-Z unless NamesCaseSensitive.
bool ConfigNamesMatch(std::string_view a, std::string_view b);

// Splits bytes into the lines the reader sees: a line ends at CR (an LF
// directly after it belongs to the line end; an LF alone is an ordinary
// character), 1Ah ends the file, and a line is cut to its first 255
// characters. The source is either a buffer (Bytes) or an open DOS file
// handle (File).
struct ConfigLineReader {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    bool from_file = false;
    uint16_t handle = 0;
    bool failed = false;  // a read of the file failed
    bool ended = false;   // the end of the data or 1Ah was reached
    uint8_t buffer[512] = {};
    size_t position = 0;
    size_t count = 0;
};
void ConfigLineReaderBytes(ConfigLineReader& reader, std::string_view bytes);
void ConfigLineReaderFile(ConfigLineReader& reader, uint16_t handle);
// The next line; false at the end of the data or after a failed read.
bool ReadConfigLine(ConfigLineReader& reader, common::ShortText* line);

}  // namespace storage
