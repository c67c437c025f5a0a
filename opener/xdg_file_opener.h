// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file opener for freedesktop desktops: the file's type from its name, the type's default
// application, and that application started without waiting for it.
#include <optional>
#include <string>

#include "opener/file_opener.h"

namespace vintrel {

class XdgFileOpener : public FileOpener {
 public:
  int Open(const std::string& path) override;
};

// The MIME type of `path` judged by its name alone (the extension in any letter case); nullopt
// when the name says nothing.
std::optional<std::string> MimeTypeFromName(const std::string& path);

}  // namespace vintrel
