// Reading and rewriting the configuration file described by a ConfigFile
// (Config.h): from a DOS file or its bytes, and the rewrite through the
// platform's crash-safe replacement.
#pragma once

#include <string>
#include <string_view>

#include "storage/Config.h"

namespace storage {

// The temporary file of a rewrite, beside the configuration file.
inline constexpr const char* kConfigTempName = "smazat.$$$";

void ConfigRead(std::string_view file_name, ConfigFile& file);
// The same reading over the bytes of a file already in memory.
void ConfigReadBytes(std::string_view bytes, ConfigFile& file);
// Rewrites the file with the keys' values. True when the file holds them
// (written, or already so); false when it could not be read to its end or
// replaced, the old file then left as it was.
bool ConfigWrite(std::string_view file_name, ConfigFile& file);
// The contents a rewrite makes of the old file's bytes (empty when there is
// no file), which ConfigWrite then puts in the file's place.
std::string ConfigRewriteBytes(std::string_view old, ConfigFile& file);
// Removes a temporary file a killed rewrite may have left beside the
// configuration file. Called once at start, before the first rewrite; the
// leftover is never taken for the configuration file.
void ConfigRemoveLeftover();

}  // namespace storage
