// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared by the data layer's and the exports' benchmarks: a sample SQLite table, running the
// reference programs, and memory figures.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_clock.h"

extern char** environ;

namespace vintrel::bench {

// Table `t` with `rows` rows of 8 columns: integers, a real, ASCII and Japanese texts, dates,
// and every tenth note holding a quote and a comma.
inline bool MakeTable(const std::string& dbPath, long rows) {
  std::remove(dbPath.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  const std::string sql =
      "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
      "CREATE TABLE t(id INTEGER, code TEXT, name TEXT, price REAL, qty INTEGER, day TEXT, note TEXT, flag INTEGER);"
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
      std::to_string(rows) +
      ") "
      "INSERT INTO t SELECT x, printf('A%07d', x), '山田太郎' || x, x * 1.25, x % 100, "
      "date('2024-01-01', '+' || (x % 365) || ' days'), "
      "CASE WHEN x % 10 = 0 THEN 'say \"hi\", ok' ELSE '備考' || x END, x % 2 FROM c;";
  const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Runs a program with its standard output going to `outPath`; false when it did not succeed.
inline bool RunTo(const std::vector<std::string>& argv, const std::string& outPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
inline long StatusKb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, key.size() + 1, key + ":") == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

// Starts a new peak of the resident set (VmHWM) at the present size; false when the kernel
// does not allow it.
inline bool ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.close();
  return static_cast<bool>(out);
}

}  // namespace vintrel::bench
