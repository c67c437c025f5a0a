// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A parameter's list of values from the database (a "query:" type): its SQL composed with the
// current values and run through the run command's own path (guards, time-outs, cancel), the
// first column the values, an optional second the texts shown beside them.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/model.h"
#include "query/connection.h"
#include "records/result_store.h"
#include "report/run_workflow.h"
#include "workspace/param_type.h"

namespace vintrel {

// More entries than this are not shown: a list to pick from, not a result to browse.
inline constexpr std::size_t kMaxListEntries = 10000;

struct ListEntry {
  std::string value;  // CP932
  std::string label;  // CP932; empty without a second column
  bool operator==(const ListEntry&) const = default;
};

struct ParamList {
  enum class State { NotLoaded, Loading, Filled, Failed };
  State state = State::NotLoaded;
  std::vector<ListEntry> entries;
  std::size_t total = 0;  // the rows the SQL returned: more than the entries when cut
  std::string error;      // Failed: the run's message (UTF-8)
};

// The run of `type`'s SQL for `query`: its connection, the SQL composed with the current values.
RunRequest ListRequest(const QPRec& query, const ParamType& type);

// Whether `type`'s SQL holds the placeholder of `name`: a new value of it makes another list.
bool ListUses(const ParamType& type, std::string_view name);

// The entries of a result: NULL values and values CP932 cannot hold are left out, and no more
// than kMaxListEntries are kept.
ParamList ListFromResult(const ResultStore& result);

// Runs the request through `connection` and waits for it (report/run_waiter.h); `stop` cancels.
ParamList LoadParamList(Connection& connection, const RunRequest& request, const std::atomic<bool>* stop);

// The "value" side of each entry, for judging a value against the list (workspace/param_type.h).
std::vector<std::string> ListValues(const ParamList& list);

}  // namespace vintrel
