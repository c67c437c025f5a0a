// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning a query's SQL template into the SQL that is shown and run.
#include <cstddef>
#include <string>

#include "catalogue/model.h"

namespace vintrel {

// The largest composed text: a parameter whose values would make it larger, and the ones
// after it, are left unreplaced.
inline constexpr std::size_t kMaxComposedBytes = std::size_t{16} << 20;

// The SQL text with every placeholder 【Name】 of each parameter, in parameter order,
// replaced by the parameter's current value.
std::string SqlCompose(const QPRec& query);

// Stores an edited parameter-grid cell (row 0 is the header) as a current value. Only column
// 1 of a query with parameters is stored; returns whether it was.
bool ParamStore(QPRec& query, int ACol, int ARow, const std::string& Value);

// Every current value back to its initial value.
void ParamReset(QPRec& query);

}  // namespace vintrel
