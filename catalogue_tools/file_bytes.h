// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a whole file, for the catalogue tools that take a path.
#include <filesystem>
#include <string>

#include "base/status.h"

namespace vintrel {

// The bytes of the plain file at `path`. A failure names the path and says the cause in
// Japanese; anything but a plain file is refused rather than read (a FIFO would never end).
Status ReadFileBytes(const std::filesystem::path& path, std::string& bytes);

}  // namespace vintrel
