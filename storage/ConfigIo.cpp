// Reading the configuration file into the described variables, and the
// rewrite that keeps every line the description does not cover.
//
// The rewrite and the old file: the new contents are built completely in
// the temporary file first. Only when the old file was read to its end
// without an error, and every byte of the temporary file was written and
// the file closed without an error, is the old file deleted and the
// temporary file renamed in its place. A failure anywhere - a read error, a
// full disk, a failing close - therefore leaves the old file exactly as it
// was; the temporary file then stays behind and the next successful rewrite
// empties and reuses it.
#include <cstring>

#include "storage/Config.h"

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

// The temporary file's output, collected in a buffer so that the file is
// written in blocks rather than a DOS call per line. After the first error
// nothing more is written: the deferred-error rule of the file routines.
struct LineWriter {
    uint16_t handle = 0;
    bool failed = false;
    size_t used = 0;
    uint8_t buffer[1024] = {};
};

void FlushWriter(LineWriter& writer) {
    if (writer.failed || writer.used == 0) {
        writer.used = 0;
        return;
    }
    uint16_t done = 0;
    const uint16_t error =
        ConfigUnit().files.Write(writer.handle, writer.buffer, uint16_t(writer.used), &done);
    // DOS reports a full disk as a short count, not as an error code.
    if (error != platform::kDosOk || done != writer.used) writer.failed = true;
    writer.used = 0;
}

void WriteBytes(LineWriter& writer, std::string_view bytes) {
    for (const char c : bytes) {
        if (writer.used == sizeof writer.buffer) FlushWriter(writer);
        writer.buffer[writer.used++] = uint8_t(c);
    }
}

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

}  // namespace

void ConfigRead(std::string_view file_name, ConfigFile& file) {
    const ConfigFileHooks& files = ConfigUnit().files;
    uint16_t handle = 0;
    if (files.Open(DosName(file_name).chars, platform::DosOpenMode::Read, &handle) !=
        platform::kDosOk) {
        return;
    }
    // Key lines before the first section line belong to the section that
    // is current when reading begins.
    ConfigSection* const remembered = file.current_section;
    ConfigLineReader reader;
    ConfigLineReaderFile(reader, handle);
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
    files.Close(handle);
    file.current_section = remembered;
}

void ConfigWrite(std::string_view file_name, ConfigFile& file) {
    if (file.first_section == nullptr) return;
    const ConfigFileHooks& files = ConfigUnit().files;
    const DosName config_name(file_name);
    LineWriter writer;
    if (files.Create(kConfigTempName, 0, &writer.handle) != platform::kDosOk) return;

    for (ConfigSection* s = file.first_section; s != nullptr; s = s->next) {
        s->written = 0;
        for (ConfigKey* k = s->first_key; k != nullptr; k = k->next) k->written = 0;
    }
    ConfigSection* const remembered = file.current_section;
    file.current_section = nullptr;

    uint16_t input = 0;
    const uint16_t open_error = files.Open(config_name.chars, platform::DosOpenMode::Read, &input);
    bool old_file_read = false;
    if (open_error == platform::kDosOk) {
        ConfigLineReader reader;
        ConfigLineReaderFile(reader, input);
        common::ShortText line;
        while (!writer.failed && ReadConfigLine(reader, &line)) {
            RewriteLine(writer, file, line.view());
        }
        const bool close_failed = files.Close(input) != platform::kDosOk;
        old_file_read = !reader.failed && !close_failed;
    }

    if (file.current_section != nullptr) FlushSection(writer, file.current_section);
    for (ConfigSection* s = file.first_section; s != nullptr; s = s->next) {
        if (s->written != 0) continue;
        WriteLine(writer, "");
        WriteLine(writer, ConfigSectionName(s));
        FlushSection(writer, s);
    }
    FlushWriter(writer);
    // Written, on the disk and closed: only then may the old file go.
    const bool committed = !writer.failed && files.Commit(writer.handle) == platform::kDosOk;
    const bool temp_complete = files.Close(writer.handle) == platform::kDosOk && committed;

    // The old file goes only once its replacement is whole. A file that
    // could not be opened for another reason than its absence (a directory
    // of that name, no access) is never replaced.
    const bool replace =
        temp_complete &&
        (open_error == platform::kDosOk ? old_file_read : open_error == platform::kDosFileNotFound);
    if (replace) {
        if (open_error == platform::kDosOk) files.Delete(config_name.chars);
        files.Rename(kConfigTempName, config_name.chars);
    }
    file.current_section = remembered;
}

}  // namespace storage
