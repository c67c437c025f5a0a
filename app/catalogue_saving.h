// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's texts about saving the catalogue and converting it.
#include <QString>
#include <filesystem>
#include <vector>

#include "catalogue/value_merge.h"

namespace vintrel {

// The warning after a save into a file that another changed meanwhile, naming each value that
// was not written because its query or parameter is gone from the file.
QString UnplacedValuesText(const std::vector<ChangedValue>& unplaced);

// The notice after a conversion that kept the original under another name than the question
// said, one made meanwhile having taken that one.
QString BackupNameTakenText(const std::filesystem::path& backup);

}  // namespace vintrel
