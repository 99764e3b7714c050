// The conversion's sets of cursors: an Xcursor theme (--format theme), a
// Windows pointer scheme (--format windows) and a picture of a theme
// (--format sheet), each from a directory of files named by role or from
// one file given a role. Internal to the conversion command (host/Convert).
#pragma once

#include <optional>
#include <string>

#include "formats/Formats.h"

namespace host {

struct ConvertFailure {
    std::string file, reason;
};

// Shared with host/Convert.cpp, which defines them: a whole input file
// (bounded in size), an output file, and the cursor imported from a file
// (every frame).
bool ReadConvertInput(const std::string& path, formats::Bytes* bytes, std::string* reason);
// A file replaced crash-safely, a link's refusal told as such.
bool WriteConvertOutput(const std::string& path, const formats::Bytes& bytes, std::string* reason);
// Of the sizes a file holds, the import takes the one nearest to
// options.size (--size) when given, else formats::kDefaultImportSize.
bool ImportConvertInput(const std::string& path, const formats::Palette& palette,
                        const std::optional<formats::HotSpot>& hot,
                        const formats::ExportOptions& options, formats::Cursor* cursor,
                        ConvertFailure* failure);

enum class CursorSet : uint8_t { Theme, Windows, Sheet };

struct SetRequest {
    CursorSet kind = CursorSet::Theme;
    std::string in, out;
    std::string role = "default";  // for a single input file: a CSS name
    std::string inherits = "Adwaita";
    std::optional<formats::HotSpot> hot;
    formats::ExportOptions options;
};

// Builds the set at request.out. A file in the directory whose name is no
// role is one "skipped" line on standard error; false with the failure
// (nothing written) when the input holds no role or a cursor fails.
bool WriteCursorSet(const SetRequest& request, const formats::Palette& palette,
                    ConvertFailure* failure);

}  // namespace host
