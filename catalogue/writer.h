#pragma once
// Writing the catalogue in the catalogue file format.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "catalogue/model.h"

namespace vintrel {

// Receives the content in pieces; returns false to stop.
using ByteSink = std::function<bool(std::string_view)>;

// The file content, one block per query of every category but the placeholder, handed to
// `sink` in pieces of about a megabyte so that a large catalogue is never held twice.
bool FormatCatalogue(const QPCatalogue& catalogue, const ByteSink& sink);
// The whole content at once.
std::string FormatCatalogue(const QPCatalogue& catalogue);

// Replaces the file at `path` with what `produce` writes to the sink it is given, so that a
// failure part of the way never leaves the file truncated: the bytes go to a temporary file
// in the same folder, are flushed to disk, and the temporary file is renamed over the old
// one. The old file's mode and owner are kept, a symbolic link is written through, and a file
// the user may not write is refused.
Status ReplaceFile(const std::filesystem::path& path, const std::function<bool(const ByteSink&)>& produce);

}  // namespace vintrel
