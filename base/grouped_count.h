// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counts written for the user: records, bytes.
#include <cstdint>
#include <string>

namespace vintrel {

// "12,345": a count with its digits grouped by threes.
std::string GroupedCount(std::uintmax_t count);

}  // namespace vintrel
