#pragma once
// Small results for the export tests.
#include <optional>
#include <string>
#include <vector>

#include "query/result_store.h"

namespace vintrel::test {

using Cell = std::optional<std::string>;  // nullopt is NULL

inline ResultStore MakeStore(const std::vector<std::string>& names, const std::vector<std::vector<Cell>>& rows) {
  std::vector<FieldInfo> fields;
  for (const std::string& n : names) fields.push_back({n, -1});
  ResultStore store;
  store.SetFields(std::move(fields));
  for (const auto& row : rows)
    for (const Cell& c : row) c ? store.AppendValue(*c) : store.AppendNull();
  return store;
}

}  // namespace vintrel::test
