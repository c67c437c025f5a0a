#pragma once
// One run of the run command: the texts turned from CP932 into the database's UTF-8, the
// connection closed and opened again on a worker thread behind the run dialog, and the time it
// took.
#include <QWidget>
#include <chrono>
#include <string_view>

#include "base/status.h"
#include "query/connection.h"
#include "query/result_store.h"

namespace vintrel {

struct QueryRun {
  Status status = Status::Ok();
  // Whether the connection was closed and opened again; a text refused before that leaves
  // the connection and its result as they were.
  bool started = false;
  ResultStore result;
  // From just before the connection is closed to the moment the rows are counted.
  std::chrono::nanoseconds elapsed{};
};

// Runs `sqlCp932` against `connectCp932` through `connection`. Text that cannot be read as
// CP932 is never sent: the run fails with a message that says so.
QueryRun RunQuery(QWidget* parent, Connection& connection, std::string_view connectCp932, std::string_view sqlCp932);

}  // namespace vintrel
