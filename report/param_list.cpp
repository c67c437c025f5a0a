// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/param_list.h"

#include <optional>

#include "base/codepage.h"
#include "base/sjis.h"
#include "catalogue/tags.h"

namespace vintrel {

// The list's SQL replaces the query's own text, while the parameters and the connection stay the
// query's, so the list is built with the values the query holds now.
RunRequest ListRequest(const QPRec& query, const ParamType& type) {
  QPRec list;
  list.SqlText = type.sql;
  list.Params = query.Params;
  RunRequest request;
  request.connectCp932 = query.Connect;
  request.sqlCp932 = PaneSql(list);
  return request;
}

// SjisFind rather than a plain byte search: the second byte of a Shift-JIS character can equal an
// ASCII one, and a match could begin inside a character.
bool ListUses(const ParamType& type, std::string_view name) {
  if (type.kind != ParamKind::Query) return false;
  const std::string placeholder =
      std::string(tags::kOpenBracket) + std::string(name) + std::string(tags::kCloseBracket);
  return SjisFind(type.sql, placeholder) != std::string::npos;
}

// total counts every record, skipped ones included: 10 records with 2 NULL values give a total of
// 10 and 8 entries, if the limit allows as many.
ParamList ListFromResult(const ResultStore& result) {
  ParamList list;
  list.state = ParamList::State::Filled;
  list.total = result.RecordCount();
  if (result.FieldCount() == 0) return list;
  const bool labelled = result.FieldCount() > 1;
  // The limit applies to the entries kept, so skipped records do not use it up.
  for (std::size_t row = 0; row < result.RecordCount() && list.entries.size() < kMaxListEntries; ++row) {
    if (result.IsNull(row, 0)) continue;
    std::optional<std::string> value = Utf8ToCp932(result.Value(row, 0));
    if (!value) continue;
    // A label that code page 932 cannot hold becomes empty and the entry stays, whereas such a
    // value drops its entry.
    std::string label = labelled ? Utf8ToCp932(result.Value(row, 1)).value_or(std::string()) : std::string();
    list.entries.push_back({std::move(*value), std::move(label)});
  }
  return list;
}

ParamList LoadParamList(Connection& connection, const RunRequest& request, const std::atomic<bool>* stop) {
  RunCallbacks callbacks;
  callbacks.stop = stop;
  const RunOutcome run = ExecuteRun(connection, request, callbacks);
  if (run.status) return ListFromResult(run.result);
  ParamList failed;
  failed.state = ParamList::State::Failed;
  failed.error = run.status.message();
  return failed;
}

std::vector<std::string> ListValues(const ParamList& list) {
  std::vector<std::string> values;
  values.reserve(list.entries.size());
  for (const ListEntry& entry : list.entries) values.push_back(entry.value);
  return values;
}

}  // namespace vintrel
