// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The database connection of the window: opens a connection string read-only, runs one SQL
// text and fetches its whole result onto the client.
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/status.h"
#include "query/backend.h"
#include "records/result_store.h"

namespace vintrel {

class Connection {
 public:
  Connection() = default;
  ~Connection();  // only once no Open runs any more
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Withdraws a Cancel that no run has used, so the window calls it before it starts each run.
  // Called while an Open runs, it cancels that run. A result already fetched is the caller's
  // and stays valid.
  void Close();

  // Whole seconds, 0 = no limit; both 180 at first. They take effect at the next Open.
  void SetTimeouts(int connectionSeconds, int commandSeconds);
  Timeouts timeouts() const;

  // Closes the connection, connects with `connectionString` (UTF-8, ADO form) within the
  // connection time-out, runs `sql` (UTF-8, one statement) within the command time-out and
  // fetches every row into `out`. Blocks until all is done. Given a `sink`, the rows go to it in
  // batches as they come (ResultStore::HandRecordsTo), on the fetching thread and never after
  // Open has returned, and `out` ends holding the last batch. The connection is closed before it
  // returns, once the rows are held (and the transaction rolled back), so that nothing the
  // statement took outlives the run; on failure `out` is empty, and the status's kind says
  // what happened (run_errors.h).
  Status Open(const std::string& connectionString, const std::string& sql, ResultStore& out,
              RecordSink* sink = nullptr);

  // Each phase ends by its time-out whatever the driver does: the Open returns with the time-out
  // message a little after it, the driver left to finish as after a Cancel.
  //
  // Thread-safe: stops the Open under way, which then fails as Cancelled(). The Open returns
  // at once even when the client library does not: a driver that does not give up its call
  // is left to finish on a thread of its own, which releases its handles when it returns. A
  // Cancel that comes before the Open has begun stops it as soon as it begins, unless Close
  // comes between.
  void Cancel();

  // Thread-safe: the records the Open under way has fetched so far; 0 when none runs.
  std::size_t RecordsFetched() const;

  // How many runs were left to a driver that had not returned when they were cancelled and
  // have not ended since.
  static int AbandonedRuns();

 private:
  struct Run;

  static std::optional<Status> WaitWithinDeadline(Run& run, std::unique_lock<std::mutex>& lock,
                                                  const Timeouts& timeouts);

  mutable std::mutex mutex_;
  Timeouts timeouts_;
  std::shared_ptr<Run> running_;  // the run of the Open under way, once it has its backend
  bool opening_ = false;          // an Open is under way (with or without its backend yet)
  bool cancelRequested_ = false;
};

}  // namespace vintrel
