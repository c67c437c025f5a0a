// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small results for the export tests.
#include <optional>
#include <string>
#include <vector>

#include "records/result_store.h"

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

struct TypedField {
  std::string name;
  ValueKind kind;
  int scale = -1;
};

// A cell of a typed store: its text, and for a Dynamic field the kind it was stored with.
struct TypedCell {
  Cell text;
  ValueKind kind = ValueKind::Text;
  TypedCell(const char* t) : text(std::string(t)) {}
  TypedCell(std::string t) : text(std::move(t)) {}
  TypedCell(std::nullopt_t) : text(std::nullopt) {}
  TypedCell(std::string t, ValueKind k) : text(std::move(t)), kind(k) {}
};

inline ResultStore MakeTypedStore(const std::vector<TypedField>& names,
                                  const std::vector<std::vector<TypedCell>>& rows) {
  std::vector<FieldInfo> fields;
  for (const TypedField& f : names) fields.push_back({f.name, -1, f.kind, {}, f.scale});
  ResultStore store;
  store.SetFields(std::move(fields));
  for (const auto& row : rows)
    for (const TypedCell& c : row) c.text ? store.AppendValue(*c.text, c.kind) : store.AppendNull();
  return store;
}

}  // namespace vintrel::test
