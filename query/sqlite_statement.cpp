/*
 * Prepares an SQL text and hands its statement back only when it is the sole one and SQLite calls
 * it read-only. The check by URI opens a connection of its own, sends the text through the same
 * preparation and keeps just the resulting status. Neither function steps the statement.
 */
#include "query/sqlite_statement.h"

#include <climits>

namespace vintrel {

Status PrepareReadingStatement(sqlite3* db, std::string_view sql, SqliteStatement& out) {
  if (sql.size() >= INT_MAX) return Status::Refused("クエリーが長すぎて SQLite では実行できません。");
  const char* end = sql.data() + sql.size();
  const char* tail = nullptr;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return Status::Fail(sqlite3_errmsg(db));
  }
  SqliteStatement statement(raw);
  if (!statement) return Status::Refused("クエリーに実行する文がありません。");
  // Blanks and comments prepare to a null statement, so "SELECT 1; -- x" passes while "SELECT 1;
  // SELECT 2" is refused.
  while (tail && tail < end) {
    sqlite3_stmt* nextRaw = nullptr;
    const char* after = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &nextRaw, &after);
    SqliteStatement next(nextRaw);
    if (rc != SQLITE_OK || next)
      return Status::Refused("クエリーに複数の文が含まれています。実行できるのは一つの文だけです。");
    if (after == tail) break;
    tail = after;
  }
  if (!sqlite3_stmt_readonly(statement.get()))
    return Status::Refused("データを読み出す文だけが実行できます。この文はデータベースを変更します。");
  out = std::move(statement);
  return Status::Ok();
}

Status CheckReadingStatement(const std::string& uri, std::string_view sql) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> owner(db, &sqlite3_close_v2);
  if (rc != SQLITE_OK) return Status::Fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  // Declared after the connection's owner, so it is finalized before the connection closes.
  SqliteStatement statement;
  return PrepareReadingStatement(db, sql, statement);
}

}  // namespace vintrel
