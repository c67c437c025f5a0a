// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/sqlite/sqlite_statement.h"

#include <algorithm>
#include <climits>
#include <span>
#include <string>

#include "query/run_errors.h"

namespace vintrel {
namespace {

const char* const kWrites = "データを読み出す文だけが実行できます。この文はデータベースを変更します。";

// Pragmas that only report, whatever their argument names (a table, an index, a limit).
constexpr std::string_view kReportingPragmas[] = {
    "collation_list", "compile_options", "database_list", "foreign_key_check", "foreign_key_list", "function_list",
    "index_info",     "index_list",      "index_xinfo",   "integrity_check",   "module_list",      "pragma_list",
    "quick_check",    "table_info",      "table_list",    "table_xinfo"};

// Pragmas that report a setting when they are given no value, and change it when they are.
constexpr std::string_view kSettingPragmas[] = {
    "application_id", "auto_vacuum", "cache_size", "data_version", "encoding",       "foreign_keys", "freelist_count",
    "journal_mode",   "page_count",  "page_size",  "query_only",   "schema_version", "user_version"};

constexpr std::string_view kSchemaTables[] = {"sqlite_master", "sqlite_schema"};

// Functions that load code, touch files, run further SQL or change settings: a text that
// reads is still refused when it calls one of them.
constexpr std::string_view kDeniedFunctions[] = {
    "load_extension", "fts3_tokenizer", "readfile",   "writefile",  "edit",       "eval",       "sha3_query",
    "blob_import",    "blob_export",    "import_sql", "export_sql", "export_csv", "export_xml", "export_json"};

bool Listed(const char* name, std::span<const std::string_view> list) {
  if (!name) return false;
  return std::any_of(list.begin(), list.end(), [&](std::string_view entry) {
    return entry.size() == std::char_traits<char>::length(name) &&
           sqlite3_strnicmp(entry.data(), name, static_cast<int>(entry.size())) == 0;
  });
}

// The first thing the authorizer said no to, for the message.
struct Denial {
  int action = 0;
  std::string name;
};

// Allows reading and nothing else. SQLite asks while it prepares a statement, for every
// table, column, function and pragma it uses, views included.
int AuthorizeReading(void* denial, int action, const char* arg1, const char* arg2, const char*, const char*) {
  bool allowed = false;
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
      allowed = true;
      break;
    case SQLITE_FUNCTION:
      allowed = !Listed(arg2, kDeniedFunctions);
      break;
    case SQLITE_PRAGMA:
      allowed = Listed(arg1, kReportingPragmas) || (Listed(arg1, kSettingPragmas) && !arg2);
      break;
    case SQLITE_UPDATE:
      // SQLite asks this while it first sets up a table-valued pragma such as
      // pragma_table_info(), and writes nothing. A statement that would really change the
      // schema table is refused all the same: it is not read-only.
      allowed = Listed(arg1, kSchemaTables);
      break;
    default:
      break;
  }
  if (allowed) return SQLITE_OK;
  auto* d = static_cast<Denial*>(denial);
  if (d && d->action == 0) *d = {action, action == SQLITE_FUNCTION ? (arg2 ? arg2 : "") : (arg1 ? arg1 : "")};
  return SQLITE_DENY;
}

Status Refusal(const Denial& d) {
  switch (d.action) {
    case SQLITE_FUNCTION:
      return Status::Refused(
          "関数 " + d.name +
          "() はここでは使えません。ファイルやプログラムを扱う関数、設定を変える関数は実行できません。");
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
      return Status::Refused("ほかのデータベースファイルを開く文（ATTACH、DETACH）はここでは実行できません。");
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      return Status::Refused(
          "トランザクションを操作する文はここでは実行できません。データを読み出す文だけが実行できます。");
    default:
      return Status::Refused(kWrites);
  }
}

}  // namespace

Status PrepareReadingStatement(sqlite3* db, std::string_view sql, SqliteStatement& out) {
  if (sql.size() >= INT_MAX) return Status::Refused("クエリーが長すぎて SQLite では実行できません。");
  const char* end = sql.data() + sql.size();
  const char* tail = nullptr;
  sqlite3_stmt* raw = nullptr;
  Denial denial;
  sqlite3_set_authorizer(db, &AuthorizeReading, &denial);
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
  // Stays on without the record of this call, for when SQLite prepares the statement again
  // after a change of the schema.
  sqlite3_set_authorizer(db, &AuthorizeReading, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(raw);
    if (denial.action != 0) return Refusal(denial);
    return Status::Fail(sqlite3_errmsg(db));
  }
  SqliteStatement statement(raw);
  if (!statement) return Status::Refused(kNoStatementText);
  while (tail && tail < end) {
    sqlite3_stmt* nextRaw = nullptr;
    const char* after = nullptr;
    const int nextRc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &nextRaw, &after);
    SqliteStatement next(nextRaw);
    if (nextRc != SQLITE_OK || next) return Status::Refused(kSeveralStatementsText);
    if (after == tail) break;
    tail = after;
  }
  if (!sqlite3_stmt_readonly(statement.get())) return Status::Refused(kWrites);
  out = std::move(statement);
  return Status::Ok();
}

Status CheckReadingStatement(const std::string& uri, std::string_view sql, int busySeconds) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(db, &sqlite3_close_v2);
  if (rc != SQLITE_OK) return Status::Fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  // Preparing reads the schema, which waits for a writer like the run itself would.
  sqlite3_busy_timeout(db, busySeconds > 0 && busySeconds < INT_MAX / 1000 ? busySeconds * 1000 : INT_MAX);
  SqliteStatement statement;
  return PrepareReadingStatement(db, sql, statement);
}

}  // namespace vintrel
