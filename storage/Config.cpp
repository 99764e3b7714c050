// The configuration descriptions (sections and keys registered by a caller)
// and the syntax of the file's lines. Reading and rewriting the file is in
// ConfigIo.cpp.
#include "storage/Config.h"

#include <cstring>
#include <new>

#include "platform/Heap.h"

namespace storage {
namespace {

ConfigUnitState state;

// A record and its name share one heap block, sized exactly for the name.
template <typename Record>
size_t BlockBytes(const Record* record) {
    const auto* name = reinterpret_cast<const uint8_t*>(record + 1);
    return sizeof(Record) + 1 + name[0];
}

template <typename Record>
Record* NewRecord(std::string_view name) {
    const size_t bytes = sizeof(Record) + 1 + name.size();
    // A full heap skips the registration; it never ends the program.
    if (platform::HeapMaxAvail() < bytes) return nullptr;
    void* block = platform::HeapAlloc(bytes);
    if (block == nullptr) return nullptr;
    auto* record = new (block) Record{};
    auto* stored = reinterpret_cast<uint8_t*>(record + 1);
    stored[0] = uint8_t(name.size());
    std::memcpy(stored + 1, name.data(), name.size());
    return record;
}

template <typename Record>
std::string_view RecordName(const Record* record) {
    const auto* name = reinterpret_cast<const uint8_t*>(record + 1);
    return {reinterpret_cast<const char*>(name + 1), name[0]};
}

// Names longer than a record can hold keep their first 255 characters, as
// every text of the program does.
std::string_view Registered(std::string_view name) {
    name = TrimConfigName(name);
    return name.size() > 255 ? name.substr(0, 255) : name;
}

ConfigSection* FindSection(const ConfigFile& file, std::string_view name) {
    if (name.empty()) return nullptr;
    for (ConfigSection* s = file.first_section; s != nullptr; s = s->next) {
        if (ConfigNamesMatch(ConfigSectionName(s), name)) return s;
    }
    return nullptr;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

uint8_t FoldCase(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 0x20) : c; }

}  // namespace

ConfigUnitState& ConfigUnit() { return state; }

void ConfigUnitInit() { state = ConfigUnitState{}; }

void SetConfigFileName(std::string_view name) { state.ConfigFileName.Assign(name.substr(0, 12)); }

std::string_view ConfigKeyName(const ConfigKey* key) { return RecordName(key); }
std::string_view ConfigSectionName(const ConfigSection* section) { return RecordName(section); }

ConfigKey* FindConfigKey(const ConfigSection* section, std::string_view name) {
    if (section == nullptr || name.empty()) return nullptr;
    for (ConfigKey* k = section->first_key; k != nullptr; k = k->next) {
        if (ConfigNamesMatch(ConfigKeyName(k), name)) return k;
    }
    return nullptr;
}

ConfigSection* FindConfigSection(const ConfigFile& file, std::string_view name) {
    return FindSection(file, name);
}

void ConfigInit(ConfigFile& file) {
    file.first_section = nullptr;
    file.current_section = nullptr;
}

void ConfigAddSection(std::string_view name, ConfigFile& file) {
    name = Registered(name);
    // A section without a name could never be matched by a line of the
    // file, so it is not registered, and its keys are dropped with it.
    if (name.empty()) {
        file.current_section = nullptr;
        return;
    }
    if (ConfigSection* found = FindSection(file, name)) {
        file.current_section = found;
        return;
    }
    ConfigSection* section = NewRecord<ConfigSection>(name);
    file.current_section = section;
    if (section == nullptr) return;
    ConfigSection** link = &file.first_section;
    while (*link != nullptr) link = &(*link)->next;
    *link = section;
}

void ConfigAddKey(std::string_view name, void* variable, ConfigValueType type, ConfigFile& file) {
    name = Registered(name);
    if (file.current_section == nullptr || name.empty() || variable == nullptr) return;
    ConfigRemoveKey(name, file);
    ConfigKey* key = NewRecord<ConfigKey>(name);
    if (key == nullptr) return;
    key->variable = variable;
    key->type = type;
    ConfigKey** link = &file.current_section->first_key;
    while (*link != nullptr) link = &(*link)->next;
    *link = key;
}

void ConfigRemoveKey(std::string_view name, ConfigFile& file) {
    name = Registered(name);
    if (file.current_section == nullptr) return;
    for (ConfigKey** link = &file.current_section->first_key; *link != nullptr;
         link = &(*link)->next) {
        if (ConfigNamesMatch(ConfigKeyName(*link), name)) {
            ConfigKey* key = *link;
            *link = key->next;
            platform::HeapFree(key, BlockBytes(key));
            return;
        }
    }
}

void ConfigFree(ConfigFile& file) {
    ConfigSection* section = file.first_section;
    while (section != nullptr) {
        ConfigKey* key = section->first_key;
        while (key != nullptr) {
            ConfigKey* next_key = key->next;
            platform::HeapFree(key, BlockBytes(key));
            key = next_key;
        }
        ConfigSection* next = section->next;
        platform::HeapFree(section, BlockBytes(section));
        section = next;
    }
    ConfigInit(file);
}

// ---- Syntax ----

ConfigLineClass ClassifyConfigLine(std::string_view line) {
    if (line.empty()) return ConfigLineClass::Empty;
    if (line[0] == ';') return ConfigLineClass::Comment;
    if (line.find('=') == std::string_view::npos) return ConfigLineClass::Section;
    return ConfigLineClass::Key;
}

std::string_view TrimConfigName(std::string_view name) {
    return state.TrimNames ? TrimSpaces(name) : name;
}

void SplitConfigKeyLine(std::string_view line, std::string_view* name, std::string_view* value) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        *name = TrimConfigName(line);
        *value = {};
        return;
    }
    *name = TrimConfigName(line.substr(0, equals));
    *value = line.substr(equals + 1);
    if (state.TrimValues) *value = TrimSpaces(*value);
}

bool ConfigNamesMatch(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a == b) return true;
    if (state.NamesCaseSensitive) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(uint8_t(a[i])) != FoldCase(uint8_t(b[i]))) return false;
    }
    return true;
}

// ---- Lines ----

void ConfigLineReaderBytes(ConfigLineReader& reader, std::string_view bytes) {
    reader = ConfigLineReader{};
    reader.bytes = reinterpret_cast<const uint8_t*>(bytes.data());
    reader.size = bytes.size();
    reader.count = bytes.size();
}

void ConfigLineReaderFile(ConfigLineReader& reader, uint16_t handle) {
    reader = ConfigLineReader{};
    reader.from_file = true;
    reader.handle = handle;
}

namespace {

constexpr uint8_t kCr = 0x0D, kLf = 0x0A, kEof = 0x1A;

// The next byte of the source; false at its end or after a failed read.
bool NextByte(ConfigLineReader& reader, uint8_t* byte) {
    if (reader.position == reader.count) {
        if (!reader.from_file) return false;
        uint16_t done = 0;
        const uint16_t error =
            state.files.Read(reader.handle, reader.buffer, uint16_t(sizeof reader.buffer), &done);
        if (error != platform::kDosOk) {
            reader.failed = true;
            return false;
        }
        if (done == 0) return false;
        reader.position = 0;
        reader.count = done;
    }
    *byte = reader.from_file ? reader.buffer[reader.position] : reader.bytes[reader.position];
    ++reader.position;
    return true;
}

bool PeekByte(ConfigLineReader& reader, uint8_t* byte) {
    if (!NextByte(reader, byte)) return false;
    --reader.position;
    return true;
}

}  // namespace

bool ReadConfigLine(ConfigLineReader& reader, common::ShortText* line) {
    line->Clear();
    if (reader.ended || reader.failed) return false;
    uint8_t byte = 0;
    if (!NextByte(reader, &byte) || byte == kEof) {
        reader.ended = true;
        return false;
    }
    for (;;) {
        if (byte == kEof) {
            reader.ended = true;
            return true;
        }
        if (byte == kCr) {
            uint8_t next = 0;
            if (PeekByte(reader, &next) && next == kLf) ++reader.position;
            return !reader.failed;
        }
        // A lone LF ends the line as well: a file edited with a Linux editor
        // would otherwise read as one long line cut at 255 characters, and
        // the next rewrite would lose every setting after it.
        if (byte == kLf) return !reader.failed;
        // Characters beyond the 255th are skipped up to the line's end.
        if (line->length() < 255) line->Append(char(byte));
        if (!NextByte(reader, &byte)) {
            reader.ended = true;
            return !reader.failed;
        }
    }
}

}  // namespace storage
