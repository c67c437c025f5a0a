#pragma once
// Writing the catalogue in the catalogue file format.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"
#include "catalogue/model.h"

namespace vintrel {

// The whole file content: one block per query of every category but the placeholder.
std::string FormatCatalogue(const QPCatalogue& catalogue);

// Replaces the file at `path` with `bytes` so that a failure part of the way never leaves it
// truncated: the bytes go to a temporary file in the same folder, are flushed to disk, and
// the temporary file is renamed over the old one. The old file's mode and owner are kept, a
// symbolic link is written through, and a file the user may not write is refused.
Status ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vintrel
