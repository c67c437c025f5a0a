// SPDX-License-Identifier: GPL-3.0-or-later
// The ODBC backend: unixODBC with the wide calls, so that statements, names and diagnostics
// pass as Unicode whatever the driver's own character set; values come as UTF-16 or, from the
// drivers whose family says their narrow texts are UTF-8, as UTF-8 (query/odbc/).
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "base/utf_text.h"
#include "query/backend.h"
#include "query/deadline.h"
#include "query/odbc/odbc_fetch_plan.h"
#include "query/odbc/odbc_handles.h"
#include "query/odbc/odbc_target.h"
#include "query/odbc/odbc_value_text.h"
#include "query/sqlite/sqlite_statement.h"
#include "query/statement_scan.h"

namespace vintrel {
namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR is UTF-16");

// How often a cancel is sent again while the statement has not yet ended: a cancel that
// arrives just before the driver starts the statement finds nothing to stop.
constexpr auto kCancelRepeat = std::chrono::milliseconds(100);
constexpr auto kOwnTimeoutGrace = std::chrono::seconds(1);

SQLWCHAR* Wide(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }

struct Diagnosis {
  std::string text;   // every record's message, one a line
  std::string state;  // the first SQLSTATE that is not a warning
};

Diagnosis Diagnose(SQLSMALLINT type, SQLHANDLE handle) {
  Diagnosis diagnosis;
  std::string& all = diagnosis.text;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6];
    SQLINTEGER native = 0;
    std::u16string message(1024, u'\0');
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, Wide(message),
                                  static_cast<SQLSMALLINT>(message.size()), &length);
    if (SQL_SUCCEEDED(rc) && length >= static_cast<SQLSMALLINT>(message.size())) {
      message.assign(static_cast<std::size_t>(length) + 1, u'\0');
      rc = SQLGetDiagRecW(type, handle, record, state, &native, Wide(message), static_cast<SQLSMALLINT>(message.size()),
                          &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    // Warnings (01xxx) say nothing of why the call failed.
    if (diagnosis.state.empty() && !(state[0] == u'0' && state[1] == u'1'))
      AppendUtf16AsUtf8(diagnosis.state, reinterpret_cast<const char16_t*>(state), 5);
    std::string text;
    AppendUtf16AsUtf8(text, message.data(), std::min<std::size_t>(static_cast<std::size_t>(length), message.size()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0')) text.pop_back();
    if (text.empty() || all.find(text) != std::string::npos) continue;
    if (!all.empty()) all += '\n';
    all += text;
  }
  return diagnosis;
}

// libpq's complaints about the options psqlODBC hands it (pqopt) quote the string, which may
// hold a password: they are replaced by a message that names no value.
bool QuotesConnectionString(std::string_view text) {
  return text.find("connection info string") != std::string_view::npos ||
         text.find("invalid connection option") != std::string_view::npos;
}

constexpr const char* kNoResultColumnsText =
    "ODBC ドライバがこの文の結果を返しませんでした（0 件として扱わずに止めました）。"
    "VALUES で始まる文は SELECT * FROM (VALUES …) AS v のように SELECT で書いてください。"
    "結果を返さない文はここでは実行できません。";

constexpr const char* kDriverRefusedConnectionStringText =
    "ODBC ドライバが接続文字列の書式を受け付けませんでした（pqopt などの値を確かめてください）。";

// What an SQLSTATE says happened. Drivers give 08001 for a wrong password too: only its text
// tells an unreachable server.
StatusKind KindOfDiagnosis(const Diagnosis& d) {
  const std::string_view state = d.state;
  if (state == "HYT00" || state == "HYT01" || state == "57014") return StatusKind::TimedOut;
  // MariaDB's server stopping a statement at the session's max_statement_time (its driver
  // gives the general HY000).
  if (d.text.find("(max_statement_time exceeded)") != std::string::npos) return StatusKind::TimedOut;
  // A login time-out that the driver words but does not code as one: libpq's through psqlODBC,
  // and MariaDB's (the socket's ETIMEDOUT, 110, while waiting for the server's greeting).
  if (d.text.find("timeout expired") != std::string::npos ||
      (d.text.find("handshake") != std::string::npos && d.text.find("system error: 110") != std::string::npos))
    return StatusKind::TimedOut;
  if (state == "HY001") return StatusKind::OutOfMemory;
  if (state == "08S01" || (state.substr(0, 2) == "08" && SaysServerUnreachable(d.text))) return StatusKind::Unreachable;
  if (state.substr(0, 2) == "IM") return StatusKind::BadConnectionString;
  return StatusKind::Failed;
}

bool IsCharacterType(SQLSMALLINT type) {
  return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_WCHAR || type == SQL_WVARCHAR;
}

OdbcGetDataReach GetDataReach(SQLHDBC dbc, const OdbcDriverProfile& driver) {
  SQLUINTEGER extensions = 0;
  if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))) extensions = 0;
  SQLUSMALLINT setPos = SQL_FALSE;
  if (!SQL_SUCCEEDED(SQLGetFunctions(dbc, SQL_API_SQLSETPOS, &setPos))) setPos = SQL_FALSE;
  const bool block = (extensions & SQL_GD_BLOCK) != 0 && !driver.blockGetDataBroken;
  return {(extensions & SQL_GD_ANY_COLUMN) != 0, (extensions & SQL_GD_BOUND) != 0, block, setPos == SQL_TRUE};
}

SQLSMALLINT TargetType(bool binary, OdbcTextUnits text) {
  return binary ? SQL_C_BINARY : text == OdbcTextUnits::Utf8 ? SQL_C_CHAR : SQL_C_WCHAR;
}

// The bytes a driver writes after a value in its buffer.
std::size_t TerminatorBytes(bool binary, OdbcTextUnits text) {
  return binary ? 0 : text == OdbcTextUnits::Utf8 ? 1 : sizeof(char16_t);
}

// The buffers a block of rows is fetched into, column by column, and the statement's
// attributes that point at them, taken back when the block's reading ends.
class BoundBlock {
 public:
  BoundBlock(SQLHSTMT stmt, const OdbcFetchPlan& plan, const std::vector<bool>& binary, OdbcTextUnits text)
      : stmt_(stmt) {
    const std::size_t columns = plan.cellBytes.size();
    rows_ = plan.rowsPerBlock;
    offset_.resize(columns);
    std::size_t units = 0;
    for (std::size_t c = 0; c < columns; ++c) {
      offset_[c] = units;
      units += plan.cellBytes[c] / sizeof(char16_t) * rows_;
    }
    data_.resize(units);
    indicators_.resize(columns * rows_);
    status_.resize(rows_);
    ok_ = Set(SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN) && Set(SQL_ATTR_ROW_ARRAY_SIZE, rows_) &&
          SQL_SUCCEEDED(SQLSetStmtAttrW(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0)) &&
          SQL_SUCCEEDED(SQLSetStmtAttrW(stmt, SQL_ATTR_ROW_STATUS_PTR, status_.data(), 0));
    for (std::size_t c = 0; ok_ && c < columns; ++c) {
      if (plan.cellBytes[c] == 0) continue;
      ok_ = SQL_SUCCEEDED(SQLBindCol(stmt, static_cast<SQLUSMALLINT>(c + 1), TargetType(binary[c], text),
                                     data_.data() + offset_[c], static_cast<SQLLEN>(plan.cellBytes[c]),
                                     indicators_.data() + c * rows_));
    }
  }

  ~BoundBlock() {
    SQLFreeStmt(stmt_, SQL_UNBIND);
    SQLSetStmtAttrW(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttrW(stmt_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    Set(SQL_ATTR_ROW_ARRAY_SIZE, 1);
  }

  BoundBlock(const BoundBlock&) = delete;
  BoundBlock& operator=(const BoundBlock&) = delete;

  bool ok() const { return ok_; }
  std::size_t fetched() const { return static_cast<std::size_t>(fetched_); }
  SQLUSMALLINT status(std::size_t row) const { return status_[row]; }
  SQLLEN indicator(std::size_t column, std::size_t row) const { return indicators_[column * rows_ + row]; }
  const char* cell(std::size_t column, std::size_t row, std::size_t cellBytes) const {
    return reinterpret_cast<const char*>(data_.data() + offset_[column] + row * (cellBytes / sizeof(char16_t)));
  }

 private:
  bool Set(SQLINTEGER attribute, SQLULEN value) {
    return SQL_SUCCEEDED(SQLSetStmtAttrW(stmt_, attribute, reinterpret_cast<SQLPOINTER>(value), 0));
  }

  SQLHSTMT stmt_;
  std::size_t rows_ = 0;
  std::vector<std::size_t> offset_;  // per column, into data_
  std::vector<char16_t> data_;       // UTF-16 cells need their units aligned
  std::vector<SQLLEN> indicators_;   // column after column, a block's rows each
  std::vector<SQLUSMALLINT> status_;
  SQLULEN fetched_ = 0;
  bool ok_ = false;
};

class OdbcBackend final : public Backend {
 public:
  explicit OdbcBackend(bool sqlServer) : sqlServer_(sqlServer) {}

  Status Connect(const ConnectionString& cs, const Timeouts& timeouts) override {
    timeouts_ = timeouts;
    if (Status s = MakeOdbcTarget(cs, sqlServer_, target_, timeouts.connectionSeconds); !s) return s;
    traits_ = target_.profile->traits ? target_.profile->traits() : OdbcDriverTraits{};
    std::optional<std::u16string> wide = Utf8ToUtf16(target_.connectString);
    if (!wide) return Status::Refused(kConnectionStringNotUtf8Text);
    if (!SQL_SUCCEEDED(AllocateOdbcHandle(SQL_NULL_HANDLE, env_)))
      return Status::Fail("ODBC ドライバマネージャを開始できません。");
    SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(AllocateOdbcHandle(env_.get(), dbc_)))
      return Failure(RunPhase::Connect, SQL_HANDLE_ENV, env_.get());
    const SQLHDBC dbc = dbc_.get();
    const int login = LoginSeconds(target_, timeouts.connectionSeconds);
    SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(login)), 0);
    SQLSetConnectAttrW(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    if (cancelled_) return Cancelled();
    SQLSMALLINT written = 0;
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, Wide(*wide), static_cast<SQLSMALLINT>(wide->size()), nullptr,
                                           0, &written, SQL_DRIVER_NOPROMPT);
    // Also when the run was cancelled meanwhile, so that the connection is ended with the backend.
    if (SQL_SUCCEEDED(rc)) session_.reset(dbc);
    if (cancelled_) return Cancelled();
    if (!session_) return Failure(RunPhase::Connect, SQL_HANDLE_DBC, dbc);
    // Some drivers take the access mode only once connected.
    SQLSetConnectAttrW(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    // Many drivers ignore the access mode: with a transaction that is always rolled back,
    // a statement that writes anyway leaves nothing behind where the database has transactions.
    SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    for (const std::string& sql : SessionStatements(target_, timeouts.commandSeconds)) {
      if (cancelled_) return Cancelled();
      if (Status s = RunOwnStatement(sql, RunPhase::Connect); !s) return s;
    }
    return cancelled_ ? Cancelled() : Status::Ok();
  }

  Status Run(const std::string& sql, ResultStore& out) override {
    if (const std::string_view refused = ReadOnlyRefusal(sql, target_.dialect); !refused.empty())
      return Status::Refused(std::string(refused));
    // The SQLite driver would run what a read-only open does not stop, such as VACUUM INTO.
    if (!target_.sqliteUri.empty()) {
      Status s = CheckReadingStatement(target_.sqliteUri, sql, timeouts_.connectionSeconds);
      if (s.kind() == StatusKind::Failed)
        return DriverFailure(StatusKind::Failed, RunPhase::Execute, timeouts_.commandSeconds, s.message());
      if (!s) return s;
    }
    std::optional<std::u16string> wide = Utf8ToUtf16(sql);
    if (!wide) return Status::Refused(kQueryNotUtf8Text);
    if (!target_.beginStatement.empty())
      if (Status s = RunOwnStatement(target_.beginStatement, RunPhase::Execute); !s) return s;
    if (wide->size() >= INT_MAX) return Status::Refused("クエリーが長すぎます。");
    OdbcStatement owned;
    if (!SQL_SUCCEEDED(AllocateOdbcHandle(dbc_.get(), owned)))
      return Failure(RunPhase::Execute, SQL_HANDLE_DBC, dbc_.get());
    const SQLHSTMT stmt = owned.get();
    {
      std::lock_guard lock(mutex_);
      stmt_ = std::move(owned);
    }
    SQLSetStmtAttrW(stmt, SQL_ATTR_QUERY_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(timeouts_.commandSeconds)), 0);
    if (target_.profile->forwardOnlyCursor)
      SQLSetStmtAttrW(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
    sessionZone_.reset();
    Status s = Execute(stmt, *wide);
    if (s) s = Fetch(stmt, out);
    if (!s) out = ResultStore();
    FreeStatement();
    SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
    return s;
  }

  void Cancel() override {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
  }

 private:
  // The driver's diagnostics, behind the sentence that their SQLSTATE calls for.
  Status Failure(RunPhase phase, SQLSMALLINT type, SQLHANDLE handle) const {
    const Diagnosis d = Diagnose(type, handle);
    if (phase == RunPhase::Connect && QuotesConnectionString(d.text))
      return Status::Fail(StatusKind::BadConnectionString, kDriverRefusedConnectionStringText);
    const int seconds =
        phase == RunPhase::Connect ? LoginSeconds(target_, timeouts_.connectionSeconds) : timeouts_.commandSeconds;
    return DriverFailure(KindOfDiagnosis(d), phase, seconds, d.text, d.state);
  }

  // One of this program's own statements that set up the session or the transaction.
  Status RunOwnStatement(const std::string& sql, RunPhase phase) {
    std::u16string wide = *Utf8ToUtf16(sql);
    OdbcStatement stmt;
    if (!SQL_SUCCEEDED(AllocateOdbcHandle(dbc_.get(), stmt))) return Failure(phase, SQL_HANDLE_DBC, dbc_.get());
    const SQLRETURN rc = SQLExecDirectW(stmt.get(), Wide(wide), static_cast<SQLINTEGER>(wide.size()));
    return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA ? Status::Ok() : Failure(phase, SQL_HANDLE_STMT, stmt.get());
  }

  Status Execute(SQLHSTMT stmt, std::u16string& sql) {
    if (cancelled_) return Cancelled();
    deadline_ = Deadline::In(timeouts_.commandSeconds);
    // Drivers that ignore the query time-out are stopped a little after it, so that those
    // that keep it report it in their own words.
    const Deadline ownDeadline = deadline_.Extended(kOwnTimeoutGrace);
    bool done = false;
    // While the statement runs, a helper sends the cancel that Cancel or the time-out asks for.
    std::thread canceller([&] {
      std::unique_lock lock(mutex_);
      while (!done) {
        if (!cancelled_ && !timedOut_ && ownDeadline.Passed()) timedOut_ = true;
        if (cancelled_ || timedOut_) {
          // Not under the lock: a driver's cancel may itself wait for the server, and Cancel()
          // on the window's thread must never wait for that.
          lock.unlock();
          SQLCancel(stmt);
          lock.lock();
          if (!done) changed_.wait_for(lock, kCancelRepeat);
        } else if (!ownDeadline.limited()) {
          changed_.wait(lock);
        } else {
          changed_.wait_until(lock, ownDeadline.at());
        }
      }
    });
    const SQLRETURN rc = SQLExecDirectW(stmt, Wide(sql), static_cast<SQLINTEGER>(sql.size()));
    {
      std::lock_guard lock(mutex_);
      done = true;
      changed_.notify_all();
    }
    canceller.join();
    if (cancelled_) return Cancelled();
    if (timedOut_) return TimedOut(RunPhase::Execute, deadline_.seconds());
    if (rc == SQL_NO_DATA || SQL_SUCCEEDED(rc)) return Status::Ok();
    return Failure(RunPhase::Execute, SQL_HANDLE_STMT, stmt);
  }

  Status Fetch(SQLHSTMT stmt, ResultStore& out) {
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    if (columns <= 0 && target_.profile->resultAlwaysHasColumns) return Status::Fail(kNoResultColumnsText);
    std::vector<FieldInfo> fields;
    std::vector<OdbcColumnShape> shapes;
    binary_.assign(static_cast<std::size_t>(columns), false);
    forms_.clear();
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
      std::u16string name(256, u'\0');
      SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      SQLRETURN rc = SQLDescribeColW(stmt, c, Wide(name), static_cast<SQLSMALLINT>(name.size()), &nameLength, &type,
                                     &size, &digits, &nullable);
      if (SQL_SUCCEEDED(rc) && nameLength >= static_cast<SQLSMALLINT>(name.size())) {
        name.assign(static_cast<std::size_t>(nameLength) + 1, u'\0');
        rc = SQLDescribeColW(stmt, c, Wide(name), static_cast<SQLSMALLINT>(name.size()), &nameLength, &type, &size,
                             &digits, &nullable);
      }
      if (!SQL_SUCCEEDED(rc)) return Failure(RunPhase::Execute, SQL_HANDLE_STMT, stmt);
      FieldInfo field;
      AppendUtf16AsUtf8(field.name, name.data(),
                        std::min<std::size_t>(static_cast<std::size_t>(nameLength), name.size()));
      if (IsCharacterType(type) && size > 0 && size < INT_MAX) field.declaredSize = static_cast<int>(size);
      binary_[c - 1u] = IsOdbcBinaryType(type);
      field.declaredType = TypeName(stmt, c);
      forms_.push_back(DescribeOdbcColumn(*target_.profile, type, field.declaredType));
      field.kind = forms_.back().kind;
      // Decimal digits are the scale only for these types (for a timestamp they are its fraction's),
      // and never more than the precision (psqlODBC's for numeric(6,-2) is 2046).
      if ((type == SQL_DECIMAL || type == SQL_NUMERIC) && field.kind == ValueKind::Decimal && digits >= 0 &&
          static_cast<SQLULEN>(digits) <= size)
        field.scale = digits;
      if (NeedsSessionZone(forms_.back())) SetSessionZone(forms_.back(), SessionTimeZone());
      SQLLEN display = 0;
      if (!SQL_SUCCEEDED(SQLColAttributeW(stmt, c, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display))) display = 0;
      shapes.push_back({type, size, display > 0 ? static_cast<std::size_t>(display) : 0});
      fields.push_back(std::move(field));
    }
    out.SetFields(std::move(fields));
    if (columns == 0) return Status::Ok();
    const OdbcFetchPlan plan = PlanOdbcFetch(shapes, GetDataReach(dbc_.get(), *target_.profile), traits_);
    if (plan.rowsPerBlock == 0) return FetchValueByValue(stmt, out);
    BoundBlock block(stmt, plan, binary_, traits_.text);
    // A driver that takes none of it is read as drivers always could be.
    if (!block.ok()) return FetchValueByValue(stmt, out);
    return FetchBlocks(stmt, plan, block, out);
  }

  Status FetchValueByValue(SQLHSTMT stmt, ResultStore& out) {
    const auto columns = static_cast<SQLUSMALLINT>(binary_.size());
    SQLRETURN rc;
    while ((rc = SQLFetch(stmt)) != SQL_NO_DATA) {
      if (cancelled_) return Cancelled();
      if (deadline_.Passed()) return TimedOut(RunPhase::Execute, deadline_.seconds());
      if (!SQL_SUCCEEDED(rc)) return Failure(RunPhase::Execute, SQL_HANDLE_STMT, stmt);
      for (SQLUSMALLINT c = 1; c <= columns; ++c)
        if (Status s = AppendCell(stmt, c, out); !s) return s;
    }
    return Status::Ok();
  }

  // Bound values come from the block's buffers; a column without a buffer, and a value cut
  // short in its buffer, are read whole with SQLGetData on that row.
  Status FetchBlocks(SQLHSTMT stmt, const OdbcFetchPlan& plan, const BoundBlock& block, ResultStore& out) {
    const std::size_t columns = binary_.size();
    SQLRETURN rc;
    while ((rc = SQLFetch(stmt)) != SQL_NO_DATA) {
      if (cancelled_) return Cancelled();
      if (deadline_.Passed()) return TimedOut(RunPhase::Execute, deadline_.seconds());
      if (!SQL_SUCCEEDED(rc)) return Failure(RunPhase::Execute, SQL_HANDLE_STMT, stmt);
      const std::size_t rows = std::min(block.fetched(), plan.rowsPerBlock);
      for (std::size_t r = 0; r < rows; ++r) {
        const SQLUSMALLINT status = block.status(r);
        if (status == SQL_ROW_NOROW) break;
        if (status == SQL_ROW_ERROR) return Failure(RunPhase::Execute, SQL_HANDLE_STMT, stmt);
        bool positioned = plan.rowsPerBlock == 1;
        for (std::size_t c = 0; c < columns; ++c) {
          const std::size_t bytes = plan.cellBytes[c];
          if (bytes > 0) {
            const SQLLEN indicator = block.indicator(c, r);
            if (indicator == SQL_NULL_DATA) {
              out.AppendNull();
              continue;
            }
            const std::size_t terminator = TerminatorBytes(binary_[c], traits_.text);
            if (indicator >= 0 && static_cast<std::size_t>(indicator) + terminator <= bytes) {
              AppendDriverValue(c, block.cell(c, r, bytes), static_cast<std::size_t>(indicator), out);
              continue;
            }
          }
          // Only a driver whose sizes do not hold leaves a value in a block that SQLGetData
          // cannot reach: its rows come one a fetch.
          if (!plan.rowsReachable && plan.rowsPerBlock > 1)
            return Status::Fail("列「" + out.Field(c).name + "」の値がドライバの示した長さより長く、読み取れません。");
          if (!positioned) {
            if (!SQL_SUCCEEDED(SQLSetPos(stmt, static_cast<SQLSETPOSIROW>(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
              return Failure(RunPhase::Execute, SQL_HANDLE_STMT, stmt);
            positioned = true;
          }
          if (Status s = AppendCell(stmt, static_cast<SQLUSMALLINT>(c + 1), out); !s) return s;
        }
      }
    }
    return Status::Ok();
  }

  // Reads one value in pieces as long as the driver has more.
  Status AppendCell(SQLHSTMT stmt, SQLUSMALLINT column, ResultStore& out) {
    const bool binary = binary_[column - 1u];
    const SQLSMALLINT target = TargetType(binary, traits_.text);
    const std::size_t terminator = TerminatorBytes(binary, traits_.text);
    std::size_t have = 0;  // bytes read so far into piece_
    if (piece_.size() < 512) piece_.resize(512);
    while (true) {
      SQLLEN indicator = 0;
      const std::size_t room = piece_.size() * sizeof(char16_t) - have;
      const SQLRETURN rc = SQLGetData(stmt, column, target, reinterpret_cast<char*>(piece_.data()) + have,
                                      static_cast<SQLLEN>(room), &indicator);
      if (rc == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(rc)) return Failure(RunPhase::Execute, SQL_HANDLE_STMT, stmt);
      if (indicator == SQL_NULL_DATA) {
        out.AppendNull();
        return Status::Ok();
      }
      const bool whole = indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) + terminator <= room;
      if (whole) {
        have += static_cast<std::size_t>(indicator);
        break;
      }
      // Truncated: keep what came (without its terminator) and make room for the rest.
      have += room - terminator;
      const std::size_t rest =
          indicator == SQL_NO_TOTAL ? piece_.size() * sizeof(char16_t) : static_cast<std::size_t>(indicator);
      piece_.resize((have + rest + terminator) / sizeof(char16_t) + 2);
    }
    AppendDriverValue(column - 1u, reinterpret_cast<const char*>(piece_.data()), have, out);
    return Status::Ok();
  }

  // The one place where a value as the driver gives it (UTF-16 or UTF-8 text, or a binary
  // column's bytes) becomes the store's text.
  void AppendDriverValue(std::size_t column, const char* data, std::size_t bytes, ResultStore& out) {
    text_.clear();
    if (binary_[column]) {
      AppendHex(text_, reinterpret_cast<const unsigned char*>(data), bytes);
    } else {
      if (traits_.text == OdbcTextUnits::Utf8)
        AppendRepairedUtf8(text_, std::string_view(data, bytes));
      else
        AppendUtf16AsUtf8(text_, reinterpret_cast<const char16_t*>(data), bytes / sizeof(char16_t));
      ToStoreText(forms_[column], text_);
    }
    out.AppendValue(text_);
  }

  // The database's name for a column's type, or "" when the driver gives none.
  static std::string TypeName(SQLHSTMT stmt, SQLUSMALLINT column) {
    std::u16string name(128, u'\0');
    SQLSMALLINT bytes = 0;
    const SQLRETURN rc = SQLColAttributeW(stmt, column, SQL_DESC_TYPE_NAME, Wide(name),
                                          static_cast<SQLSMALLINT>(name.size() * sizeof(char16_t)), &bytes, nullptr);
    std::string utf8;
    if (SQL_SUCCEEDED(rc) && bytes > 0)
      AppendUtf16AsUtf8(utf8, name.data(),
                        std::min(static_cast<std::size_t>(bytes) / sizeof(char16_t), name.size() - 1));
    return utf8;
  }

  // The session's time zone, by the family's query, asked once a run for a column that needs
  // it; "" when it cannot be read.
  std::string SessionTimeZone() {
    if (sessionZone_) return *sessionZone_;
    sessionZone_.emplace();
    if (target_.profile->sessionZoneQuery.empty()) return *sessionZone_;
    OdbcStatement owned;
    if (!SQL_SUCCEEDED(AllocateOdbcHandle(dbc_.get(), owned))) return *sessionZone_;
    const SQLHSTMT stmt = owned.get();
    std::u16string sql = *Utf8ToUtf16(target_.profile->sessionZoneQuery);
    std::u16string zone(64, u'\0');
    SQLLEN length = 0;
    if (SQL_SUCCEEDED(SQLExecDirectW(stmt, Wide(sql), SQL_NTS)) && SQL_SUCCEEDED(SQLFetch(stmt)) &&
        SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_WCHAR, zone.data(), static_cast<SQLLEN>(zone.size() * sizeof(char16_t)),
                                 &length)) &&
        length > 0 && static_cast<std::size_t>(length) < zone.size() * sizeof(char16_t))
      AppendUtf16AsUtf8(*sessionZone_, zone.data(), static_cast<std::size_t>(length) / sizeof(char16_t));
    return *sessionZone_;
  }

  void FreeStatement() {
    OdbcStatement stmt;
    {
      std::lock_guard lock(mutex_);
      stmt = std::move(stmt_);
    }
  }

  const bool sqlServer_;
  OdbcTarget target_;
  Timeouts timeouts_;
  // Declared in the order of their making, so that they are freed in the reverse: the statement,
  // then the connection ended, its handle and the environment.
  OdbcEnvironment env_;
  OdbcConnectionHandle dbc_;
  OdbcSession session_;  // of dbc_, once connected
  std::mutex mutex_;     // guards stmt_ and the cancel flag's waiters
  std::condition_variable changed_;
  OdbcStatement stmt_;
  std::atomic<bool> cancelled_{false};
  bool timedOut_ = false;  // guarded by mutex_ while the statement runs
  Deadline deadline_;      // of the statement
  OdbcDriverTraits traits_;
  std::vector<bool> binary_;                // per field
  std::vector<OdbcColumnForm> forms_;       // per field: its kind and how its texts become the store's
  std::optional<std::string> sessionZone_;  // of this run
  std::vector<char16_t> piece_;             // one value as SQLGetData gives it
  std::string text_;
};

}  // namespace

std::unique_ptr<Backend> MakeOdbcBackend(bool sqlServer) { return std::make_unique<OdbcBackend>(sqlServer); }

}  // namespace vintrel
