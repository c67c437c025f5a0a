// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A held result from a table of texts, for the chart tests.
#include <optional>
#include <string>
#include <vector>

#include "records/result_store.h"

namespace vintrel::test {

using Cell = std::optional<std::string>;  // nullopt: NULL

inline ResultStore ResultRows(std::vector<FieldInfo> fields, const std::vector<std::vector<Cell>>& rows) {
  ResultStore store;
  store.SetFields(std::move(fields));
  for (const auto& row : rows)
    for (const Cell& cell : row) cell ? store.AppendValue(*cell) : store.AppendNull();
  return store;
}

}  // namespace vintrel::test
