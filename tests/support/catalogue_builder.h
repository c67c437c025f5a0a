// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Queries for the catalogues the tests write, from UTF-8 texts.
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/model.h"
#include "tests/test_util.h"

namespace vintrel::test {

struct ParamSpec {
  ParamSpec(const char* n, const char* v) : ParamSpec(n, "備考", v) {}
  ParamSpec(const char* n, const char* r, const char* v) : name(n), remark(r), value(v) {}
  const char* name;
  const char* remark;
  const char* value;  // initial and current
};

// A query; texts are UTF-8 here and CP932 in the record. `sql` holds lines separated by '\n'.
inline QPRec MakeQuery(const char* title, const std::vector<ParamSpec>& params, std::string_view sql,
                       std::string_view connect = "Provider=SQLite;Data Source=sample.db", const char* use = "") {
  QPRec query;
  query.Title = Sj(title);
  query.Use = Sj(use);
  query.Connect = Sj(connect);
  for (const ParamSpec& p : params) query.Params.push_back({Sj(p.name), Sj(p.remark), Sj(p.value), Sj(p.value)});
  for (std::string_view rest = sql; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    query.SqlText += Sj(rest.substr(0, end)) + "\r";
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return query;
}

}  // namespace vintrel::test
