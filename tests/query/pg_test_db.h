// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A database of its own on the test run's PostgreSQL server, made afresh with a small table.
#include <libpq-fe.h>

#include <string>

#include "tests/query/query_test_util.h"

namespace vintrel::test {

// Runs `sql` on `database` as the test user; returns the first value of the result, or the
// error text prefixed with "error: ".
inline std::string PgExec(const PgServer& server, const std::string& database, const std::string& sql) {
  const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
  const char* values[] = {server.host.c_str(),     server.port.c_str(), server.user.c_str(),
                          server.password.c_str(), database.c_str(),    nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  std::string out;
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  if (PQstatus(conn) != CONNECTION_OK) {
    out = std::string("error: ") + PQerrorMessage(conn);
  } else {
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
      out = std::string("error: ") + PQresultErrorMessage(r);
    else if (st == PGRES_TUPLES_OK && PQntuples(r) > 0)
      out = PQgetvalue(r, 0, 0);
    PQclear(r);
  }
  PQfinish(conn);
  return out;
}

// Makes `database` anew (UTF-8) and runs `setup` in it; "" when all went well, else the error.
inline std::string MakePgDatabase(const PgServer& server, const std::string& database, const std::string& setup) {
  for (const std::string& sql : {"DROP DATABASE IF EXISTS " + database + " WITH (FORCE)",
                                 "CREATE DATABASE " + database + " ENCODING 'UTF8' TEMPLATE template0"})
    if (std::string e = PgExec(server, "postgres", sql); e.rfind("error", 0) == 0) return e;
  return setup.empty() ? "" : PgExec(server, database, setup);
}

// Makes `database` anew with the table t that the tests read.
inline std::string MakePgTestDatabase(const PgServer& server, const std::string& database) {
  return MakePgDatabase(server, database, R"(
    CREATE TABLE t(i integer, big bigint, r double precision, nm numeric(10,2), s varchar(10), c char(4),
                   tx text, d date, ts timestamp, b bytea, bo boolean);
    INSERT INTO t VALUES (1, 9007199254740993, 0.1, 1.5, '日本', 'ab', NULL, '2024-01-02',
                          '2024-01-02 03:04:05', '\x00ff10', true);
    INSERT INTO t VALUES (-42, NULL, 1e300, -0.25, '', NULL, '', '1999-12-31', '2024-12-31 23:59:59.5', '\x', false);
    INSERT INTO t VALUES (3, 0, -2.5, 0, 'x', 'abcd', 'テキスト', NULL, NULL, NULL, NULL);
  )");
}

}  // namespace vintrel::test
