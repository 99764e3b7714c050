// Reading the configuration file into the described variables, and the
// rewrite that keeps every line the description does not cover.
//
// The rewrite and the old file: the old file is read whole and the new
// contents are built in memory. Only when the old file was read to its end
// without an error do they go to the platform's replacement, which writes
// them to the temporary file "smazat.$$$", flushes it and renames it over
// the old file in one step. At no instant is there no configuration file:
// a failure anywhere - a read error, a full disk, a failing close or
// rename, a kill - leaves the old file exactly as it was and no temporary
// file behind. When the new contents equal the old ones the file is not
// touched at all, so a start that changed nothing writes nothing.
#include "storage/ConfigIo.h"

#include <cstring>
#include <string>

#include "storage/ConfigValues.h"

namespace storage {
namespace {

// A DOS name from a text, ended by a zero byte.
struct DosName {
    char chars[256] = {};
    explicit DosName(std::string_view name) {
        const size_t n = name.size() < 255 ? name.size() : 255;
        std::memcpy(chars, name.data(), n);
    }
};

// The new file's contents, built in memory and handed whole to the
// replacement.
struct LineWriter {
    std::string bytes;
};

void WriteBytes(LineWriter& writer, std::string_view bytes) { writer.bytes.append(bytes); }

void WriteLine(LineWriter& writer, std::string_view line) {
    WriteBytes(writer, line);
    WriteBytes(writer, "\r\n");
}

void WriteKeyLine(LineWriter& writer, ConfigKey* key) {
    WriteBytes(writer, ConfigKeyName(key));
    WriteBytes(writer, "=");
    WriteLine(writer, FormatConfigValue(key->variable, key->type).view());
    key->written = 1;
}

bool Writable(const ConfigKey* key) {
    return (key->type & CfgNoWrite) == 0 && ConfigKindDefined(key->type);
}

// Adds the keys of the section that the file did not hold, in registration
// order, at the end of the section.
void FlushSection(LineWriter& writer, ConfigSection* section) {
    for (ConfigKey* key = section->first_key; key != nullptr; key = key->next) {
        if (key->written == 0 && Writable(key)) WriteKeyLine(writer, key);
    }
    section->written = 1;
}

// The output line for one line of the old file.
void RewriteLine(LineWriter& writer, ConfigFile& file, std::string_view line) {
    switch (ClassifyConfigLine(line)) {
        case ConfigLineClass::Empty:
        case ConfigLineClass::Comment:
            WriteLine(writer, line);
            return;
        case ConfigLineClass::Section: {
            if (file.current_section != nullptr) FlushSection(writer, file.current_section);
            ConfigSection* section = FindConfigSection(file, TrimConfigName(line));
            // A section that occurs again is copied as it stands.
            file.current_section = section != nullptr && section->written ? nullptr : section;
            WriteLine(writer, line);
            return;
        }
        case ConfigLineClass::Key: {
            std::string_view name, value;
            SplitConfigKeyLine(line, &name, &value);
            ConfigKey* key = FindConfigKey(file.current_section, name);
            // Keys of a kind the facility does not know are left alone
            // entirely, as reading ignores them.
            if (key == nullptr || !ConfigKindDefined(key->type)) {
                WriteLine(writer, line);
            } else if (key->written != 0 || (key->type & CfgNoWrite) != 0) {
                WriteLine(writer, "");
            } else {
                WriteKeyLine(writer, key);
            }
            return;
        }
    }
}

// Reading: every key line of a described section stores its value; the
// rest is passed over. Key lines before the first section line belong to
// the section that is current when reading begins.
void ReadConfigLines(ConfigLineReader& reader, ConfigFile& file) {
    ConfigSection* const remembered = file.current_section;
    common::ShortText line;
    while (ReadConfigLine(reader, &line)) {
        switch (ClassifyConfigLine(line.view())) {
            case ConfigLineClass::Empty:
            case ConfigLineClass::Comment:
                break;
            case ConfigLineClass::Section:
                file.current_section = FindConfigSection(file, TrimConfigName(line.view()));
                break;
            case ConfigLineClass::Key: {
                if (file.current_section == nullptr) break;
                std::string_view name, value;
                SplitConfigKeyLine(line.view(), &name, &value);
                const ConfigKey* key = FindConfigKey(file.current_section, name);
                if (key != nullptr) StoreConfigValue(value, key->variable, key->type);
                break;
            }
        }
    }
    file.current_section = remembered;
}

}  // namespace

void ConfigRead(std::string_view file_name, ConfigFile& file) {
    const ConfigFileHooks& files = ConfigUnit().files;
    uint16_t handle = 0;
    if (files.Open(DosName(file_name).chars, platform::DosOpenMode::Read, &handle) !=
        platform::kDosOk) {
        return;
    }
    ConfigLineReader reader;
    ConfigLineReaderFile(reader, handle);
    ReadConfigLines(reader, file);
    files.Close(handle);
}

void ConfigReadBytes(std::string_view bytes, ConfigFile& file) {
    ConfigLineReader reader;
    ConfigLineReaderBytes(reader, bytes);
    ReadConfigLines(reader, file);
}

namespace {

// Reads the whole file through the hooks. False when it cannot be opened
// (*open_error says why) or a read or the close failed.
bool ReadWholeFile(const char* name, std::string* bytes, uint16_t* open_error) {
    const ConfigFileHooks& files = ConfigUnit().files;
    uint16_t handle = 0;
    *open_error = files.Open(name, platform::DosOpenMode::Read, &handle);
    if (*open_error != platform::kDosOk) return false;
    bool failed = false;
    uint8_t buffer[4096];
    for (;;) {
        uint16_t done = 0;
        if (files.Read(handle, buffer, uint16_t(sizeof buffer), &done) != platform::kDosOk) {
            failed = true;
            break;
        }
        if (done == 0) break;
        bytes->append(reinterpret_cast<const char*>(buffer), done);
    }
    const bool close_failed = files.Close(handle) != platform::kDosOk;
    return !failed && !close_failed;
}

}  // namespace

std::string ConfigRewriteBytes(std::string_view old, ConfigFile& file) {
    for (ConfigSection* s = file.first_section; s != nullptr; s = s->next) {
        s->written = 0;
        for (ConfigKey* k = s->first_key; k != nullptr; k = k->next) k->written = 0;
    }
    ConfigSection* const remembered = file.current_section;
    file.current_section = nullptr;

    LineWriter writer;
    ConfigLineReader reader;
    ConfigLineReaderBytes(reader, old);
    common::ShortText line;
    while (ReadConfigLine(reader, &line)) RewriteLine(writer, file, line.view());
    if (file.current_section != nullptr) FlushSection(writer, file.current_section);
    for (ConfigSection* s = file.first_section; s != nullptr; s = s->next) {
        if (s->written != 0) continue;
        WriteLine(writer, "");
        WriteLine(writer, ConfigSectionName(s));
        FlushSection(writer, s);
    }
    file.current_section = remembered;
    return writer.bytes;
}

bool ConfigWrite(std::string_view file_name, ConfigFile& file) {
    if (file.first_section == nullptr) return true;
    const ConfigFileHooks& files = ConfigUnit().files;
    const DosName config_name(file_name);

    // A file that could not be read to its end, or not opened for another
    // reason than its absence (a directory of that name, no access), is
    // never replaced: its settings would be lost.
    std::string old;
    uint16_t open_error = 0;
    const bool old_read = ReadWholeFile(config_name.chars, &old, &open_error);
    if (!old_read && open_error != platform::kDosFileNotFound) return false;

    const std::string contents = ConfigRewriteBytes(old, file);
    if (old_read && contents == old) return true;
    // On failure the old file is still whole; the caller decides whether
    // the user hears of it.
    return files.Replace(config_name.chars, contents.data(), uint32_t(contents.size()),
                         kConfigTempName) == platform::kDosOk;
}

void ConfigRemoveLeftover() {
    // Only a leftover whose lock is free, so another run's rewrite under
    // way is not undone; the unique temporaries a taken name led to too.
    ConfigUnit().files.RemoveStale(kConfigTempName);
    platform::DosRemoveStaleTemporaries(std::string(ConfigUnit().ConfigFileName.view()).c_str());
}

}  // namespace storage
