// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SQLite database files that the tests run their queries against.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace vintrel::test {

// Creates the database `path` (UTF-8 SQL) afresh.
inline void MakeSqliteDb(const std::filesystem::path& path, const std::string& sql) {
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// The connection string of a SQLite file.
inline std::string SqliteConnect(const std::filesystem::path& path) {
  return "Provider=SQLite;Data Source=" + path.string();
}

// A statement that runs until it is stopped.
inline constexpr const char* kEndless =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT max(x) FROM c";

}  // namespace vintrel::test
