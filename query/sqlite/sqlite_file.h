// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A SQLite database file as this program opens it: only a regular file, read-only, and where
// nothing beside it says that another process writes it, without the files SQLite would
// otherwise leave beside it.
#include <filesystem>
#include <string>

#include "base/status.h"

namespace vintrel {

// Refuses a database that does not exist or is not a regular file once links are followed:
// opening a FIFO or a device would wait without end. `shown` names it in the message.
Status CheckSqliteDatabaseFile(const std::filesystem::path& file, const std::string& shown);

// A URI that opens `file` read-only. Reading a database in WAL mode makes SQLite create its
// -wal and -shm files in a folder it may write, owned by the reader; where neither is there, no
// other process has the database open, and it is opened as immutable, which creates nothing.
// (A process that starts writing it during the run may then be read inconsistently.) Either
// file, once there, is never removed: a -wal may hold another process's commits.
std::string SqliteReadOnlyUri(const std::filesystem::path& file);

// `database` as the SQLite3 ODBC driver is given it: a file name, or a "file:" URI of which only
// the parameters cache= and psow= are kept, mode= and immutable= set here as above.
std::string SqliteReadOnlyUri(const std::string& database);

// The file a "file:" URI names (percent-escapes decoded, "//localhost" dropped), or `database`
// itself when it is no URI.
std::filesystem::path SqliteUriFile(const std::string& database);

}  // namespace vintrel
