// SPDX-License-Identifier: GPL-3.0-or-later
// The SQLite backend: libsqlite3 on a file opened read-only.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/ascii_case.h"
#include "base/utf_text.h"
#include "query/backend.h"
#include "query/deadline.h"
#include "query/sqlite/sqlite_file.h"
#include "query/sqlite/sqlite_statement.h"
#include "query/sqlite/sqlite_type_kind.h"
#include "query/statement_scan.h"

namespace vintrel {
namespace {

// The width that a declared type such as VARCHAR(20) gives a text column, or -1. SQLite
// keeps the declaration without enforcing it, as other drivers report it.
int DeclaredSize(const char* declared) {
  if (!declared) return -1;
  const std::string_view type(declared);
  std::string upper(type);
  UpperAscii(upper);
  if (upper.find("CHAR") == std::string::npos && upper.find("TEXT") == std::string::npos &&
      upper.find("CLOB") == std::string::npos)
    return -1;
  const std::size_t open = type.find('(');
  const std::size_t close = type.find(')', open);
  if (open == std::string_view::npos || close == std::string_view::npos) return -1;
  std::string_view digits = type.substr(open + 1, close - open - 1);
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return -1;
  return std::stoi(std::string(digits));
}

class SqliteBackend final : public Backend {
 public:
  ~SqliteBackend() override {
    std::lock_guard lock(mutex_);
    sqlite3_close_v2(db_);
  }

  Status Connect(const ConnectionString& cs, const Timeouts& timeouts) override {
    timeouts_ = timeouts;
    const std::string* source = cs.Find("Data Source");
    if (!source || source->empty())
      return Status::Fail(StatusKind::BadConnectionString,
                          "Provider=SQLite では Data Source にデータベースファイルを指定してください。");
    const std::filesystem::path path(*source);
    if (Status s = CheckSqliteDatabaseFile(path, *source); !s) return s;
    // The name is a file's, even one beginning with "file:": the URI made from it asks for
    // nothing but reading.
    const std::string uri = SqliteReadOnlyUri(path);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
      const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      sqlite3_close_v2(db);
      return DriverFailure(KindOf(rc), RunPhase::Connect, timeouts.connectionSeconds, *source + ": " + message);
    }
    sqlite3_busy_handler(db, &SqliteBackend::OnBusy, this);
    sqlite3_progress_handler(db, 1000, &SqliteBackend::OnProgress, this);
    {
      std::lock_guard lock(mutex_);
      db_ = db;
    }
    if (cancelled_) return Cancelled();
    return Status::Ok();
  }

  Status Run(const std::string& sql, ResultStore& out) override {
    timedOut_ = false;
    deadline_ = Deadline::In(timeouts_.commandSeconds);
    if (cancelled_) return Cancelled();
    if (const std::string_view refused = ReadOnlyRefusal(sql, SqlDialect::Plain); !refused.empty())
      return Status::Refused(std::string(refused));
    SqliteStatement statement;
    if (Status s = PrepareReadingStatement(db_, sql, statement); !s) {
      if (timedOut_ || cancelled_) return Error();
      if (s.kind() == StatusKind::Failed)
        return DriverFailure(KindOf(sqlite3_extended_errcode(db_)), RunPhase::Execute, deadline_.seconds(),
                             s.message());
      return s;
    }

    const int columns = sqlite3_column_count(statement.get());
    std::vector<FieldInfo> fields;
    for (int c = 0; c < columns; ++c) {
      const char* name = sqlite3_column_name(statement.get(), c);
      std::string utf8;
      AppendRepairedUtf8(utf8, name ? name : "");
      const char* declared = sqlite3_column_decltype(statement.get(), c);
      FieldInfo field{std::move(utf8), DeclaredSize(declared)};
      field.kind = SqliteDeclaredKind(declared ? declared : "");
      field.scale = SqliteDeclaredScale(declared ? declared : "");
      AppendRepairedUtf8(field.declaredType, declared ? declared : "");
      fields.push_back(std::move(field));
    }
    out.SetFields(std::move(fields));
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
      for (int c = 0; c < columns; ++c) AppendCell(statement.get(), c, out);
    }
    if (rc != SQLITE_DONE) {
      out = ResultStore();
      return Error();
    }
    return Status::Ok();
  }

  void Cancel() override {
    cancelled_ = true;
    std::lock_guard lock(mutex_);
    if (db_) sqlite3_interrupt(db_);
  }

 private:
  // A value goes from SQLite's copy straight into the store: made there (hexadecimal,
  // repaired UTF-8) rather than made apart and copied, so that a large value is held twice at most.
  static void AppendCell(sqlite3_stmt* statement, int c, ResultStore& out) {
    const int storage = sqlite3_column_type(statement, c);
    switch (storage) {
      case SQLITE_NULL:
        out.AppendNull();
        return;
      case SQLITE_BLOB: {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, c));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
        out.AppendValueFilled(size * 2, ValueKind::Binary, [&](char* where) { PutHex(where, bytes, size); });
        return;
      }
      default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        const std::string_view value(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, c)));
        const ValueKind kind = storage == SQLITE_INTEGER ? ValueKind::Integer
                               : storage == SQLITE_FLOAT ? ValueKind::Float
                                                         : ValueKind::Text;
        if (IsValidUtf8(value))
          out.AppendValue(value, kind);
        else
          out.AppendValueFilled(RepairedUtf8Size(value), kind, [&](char* where) { PutRepairedUtf8(where, value); });
      }
    }
  }

  static StatusKind KindOf(int rc) {
    switch (rc & 0xFF) {
      case SQLITE_NOMEM:
        return StatusKind::OutOfMemory;
      case SQLITE_CANTOPEN:
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
        return StatusKind::CannotOpenDatabase;
      default:
        return StatusKind::Failed;
    }
  }

  Status Error() const {
    if (timedOut_) return TimedOut(RunPhase::Execute, deadline_.seconds());
    if (cancelled_) return Cancelled();
    return DriverFailure(KindOf(sqlite3_extended_errcode(db_)), RunPhase::Execute, deadline_.seconds(),
                         sqlite3_errmsg(db_));
  }

  // Stops a running statement when the run is cancelled or its command time-out runs out.
  static int OnProgress(void* self) {
    auto* b = static_cast<SqliteBackend*>(self);
    if (b->cancelled_) return 1;
    if (b->deadline_.Passed()) {
      b->timedOut_ = true;
      return 1;
    }
    return 0;
  }

  // Waits for a lock that another process holds, up to the connection time-out (0: without
  // limit), and gives up at once when the run is cancelled.
  static int OnBusy(void* self, int count) {
    auto* b = static_cast<SqliteBackend*>(self);
    if (count == 0) b->busyDeadline_ = Deadline::In(b->timeouts_.connectionSeconds);
    if (b->cancelled_ || b->busyDeadline_.Passed()) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 1;
  }

  std::mutex mutex_;  // keeps db_ from being closed while Cancel interrupts it
  sqlite3* db_ = nullptr;
  std::atomic<bool> cancelled_{false};
  Timeouts timeouts_;
  Deadline deadline_;      // of the statement
  Deadline busyDeadline_;  // of the wait for a lock held elsewhere
  bool timedOut_ = false;
};

}  // namespace

std::unique_ptr<Backend> MakeSqliteBackend() { return std::make_unique<SqliteBackend>(); }

}  // namespace vintrel
