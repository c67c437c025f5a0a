// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one statement of an SQL text, prepared on SQLite and refused when it would write.
#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"

namespace vintrel {

struct SqliteFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

// Prepares the statement of `sql` on `db`. Fails with the database's own message, or when
// the text holds no statement, more than one (anything but blanks and comments after the
// first), or one that would change the database: a read-only connection does not stop
// everything (VACUUM INTO writes a new file).
Status PrepareReadingStatement(sqlite3* db, std::string_view sql, SqliteStatement& out);

// The same check on the database at `uri` (a file: URI), opened read-only for the purpose:
// for a driver that runs SQLite statements without it. A lock held elsewhere is waited for up
// to `busySeconds` (0 = without limit).
Status CheckReadingStatement(const std::string& uri, std::string_view sql, int busySeconds);

}  // namespace vintrel
