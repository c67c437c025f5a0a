// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How counts of records are written for the user: while a run or a save goes on, above the
// grid, in the save dialog.
#include <cstddef>
#include <string>

#include "base/grouped_count.h"

namespace vintrel {

// "12,345 件取得" (UTF-8): the records fetched so far.
std::string FetchedText(std::size_t records);

// "12,345 件 / 1,000,000 件" (UTF-8): the records saved of all.
std::string WrittenText(std::size_t written, std::size_t total);

}  // namespace vintrel
