// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue as vintrel-batch --list prints it: one line per category, query and parameter,
// in catalogue order, the level told by the leading tabs (UTF-8).
#include <string>

#include "catalogue/model.h"

namespace vintrel {

// "category", "\ttitle", "\t\tname\tcurrent value\tremark[\tkind]" (the kind for typed parameters
// only: workspace/param_type.h KindListing), each line ended by '\n'. Texts are
// written as they are; bytes that are not CP932 text show as U+FFFD.
std::string ListCatalogue(const QPCatalogue& catalogue);

}  // namespace vintrel
