// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One client library behind the connection: connects, runs one statement and fetches every
// row into a ResultStore, and can be cancelled from another thread.
#include <memory>
#include <string>

#include "base/status.h"
#include "query/connection_string.h"
#include "query/run_errors.h"
#include "records/result_store.h"

namespace vintrel {

struct Timeouts {
  int connectionSeconds = 180;  // 0 = no limit
  int commandSeconds = 180;     // 0 = no limit
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Opens the connection, read-only, within the connection time-out. Failures carry their
  // kind, and the driver's or server's own words after a sentence that says what happened
  // (DriverFailure); the checks of this program say theirs in Japanese alone.
  virtual Status Connect(const ConnectionString& cs, const Timeouts& timeouts) = 0;

  // Runs `sql` (UTF-8, one statement) within the command time-out and fetches every row into
  // `out`. The connection stays open afterwards.
  virtual Status Run(const std::string& sql, ResultStore& out) = 0;

  // Thread-safe. Ends the Connect or Run under way as soon as the library allows, as
  // Cancelled(); one that starts afterwards ends at once.
  virtual void Cancel() = 0;
};

std::unique_ptr<Backend> MakeSqliteBackend();
std::unique_ptr<Backend> MakePostgresBackend();
// `sqlServer`: the string uses the SQL Server OLE DB providers' attributes, to be mapped to an
// installed SQL Server ODBC driver.
std::unique_ptr<Backend> MakeOdbcBackend(bool sqlServer);

}  // namespace vintrel
