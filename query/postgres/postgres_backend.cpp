// SPDX-License-Identifier: GPL-3.0-or-later
// The PostgreSQL backend: libpq, every statement in a read-only transaction, rows fetched one
// by one straight into the store.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string_view>

#include "base/utf_text.h"
#include "query/backend.h"
#include "query/deadline.h"
#include "query/postgres/postgres_types.h"
#include "query/statement_scan.h"

namespace vintrel {
namespace {

constexpr Oid kByteaOid = 17;
constexpr Oid kBpcharOid = 1042;
constexpr Oid kVarcharOid = 1043;
// How often a wait looks at the cancel flag.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);

std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

void IgnoreNotice(void*, const char*) {}

// The kind of a statement's error, from its SQLSTATE.
StatusKind StatementFailureKind(const PGresult* result) {
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  const std::string_view code = state ? state : "";
  if (code == "57014") return StatusKind::TimedOut;  // statement_timeout, or someone else's cancel
  if (code == "53200") return StatusKind::OutOfMemory;
  if (code.substr(0, 2) == "08") return StatusKind::Unreachable;
  return StatusKind::Failed;
}

class PostgresBackend final : public Backend {
 public:
  ~PostgresBackend() override { PQfinish(conn_); }

  Status Connect(const ConnectionString& cs, const Timeouts& timeouts) override {
    std::string options = "-c default_transaction_read_only=on -c bytea_output=hex -c statement_timeout=" +
                          std::to_string(static_cast<long long>(timeouts.commandSeconds) * 1000);
    std::vector<const char*> keys;
    std::vector<const char*> values;
    const auto add = [&](const char* key, const std::string* value) {
      if (value && !value->empty()) {
        keys.push_back(key);
        values.push_back(value->c_str());
      }
    };
    add("host", cs.Find({"Data Source", "Server", "Host"}));
    add("port", cs.Find("Port"));
    add("dbname", cs.Find({"Initial Catalog", "Database", "Location"}));
    add("user", cs.Find({"User ID", "UID"}));
    add("password", cs.Find({"Password", "PWD"}));
    const std::string encoding = "UTF8", application = "Vintrel";
    add("client_encoding", &encoding);
    add("application_name", &application);
    add("options", &options);
    keys.push_back(nullptr);
    values.push_back(nullptr);

    timeouts_ = timeouts;
    conn_ = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!conn_) return DriverFailure(StatusKind::OutOfMemory, RunPhase::Connect, timeouts.connectionSeconds, "");
    if (PQstatus(conn_) == CONNECTION_BAD) return ConnectFailure(false);
    PQsetNoticeProcessor(conn_, &IgnoreNotice, nullptr);

    // libpq leaves the time-out of a connection made step by step to its caller.
    const Deadline deadline = Deadline::In(timeouts.connectionSeconds);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    bool reached = false;
    while (state != PGRES_POLLING_OK) {
      if (state == PGRES_POLLING_FAILED) return ConnectFailure(reached);
      switch (WaitSocket(state == PGRES_POLLING_WRITING, deadline)) {
        case Wait::Cancelled:
          return Cancelled();
        case Wait::TimedOut:
          return TimedOut(RunPhase::Connect, deadline.seconds());
        case Wait::Ready:
          break;
      }
      // Past CONNECTION_STARTED the server has answered: what fails later is not the network.
      reached = reached || PQstatus(conn_) != CONNECTION_STARTED;
      state = PQconnectPoll(conn_);
    }
    return cancelled_ ? Cancelled() : Status::Ok();
  }

  Status Run(const std::string& sql, ResultStore& out) override {
    if (const std::string_view refused = ReadOnlyRefusal(sql, SqlDialect::PostgreSql); !refused.empty())
      return Status::Refused(std::string(refused));
    // default_transaction_read_only alone gives way to BEGIN READ WRITE in the same text;
    // a second statement is refused above (and by the extended protocol below), and the explicit read-only
    // transaction holds whatever the session's defaults have become. It always ends in
    // ROLLBACK: large objects (lo_create, lo_import, ...) are written even in a read-only
    // transaction, and must not outlive it.
    Status s = Exchange("BEGIN READ ONLY", false, nullptr);
    if (s) s = Exchange(sql, true, &out);
    if (s) s = Exchange("ROLLBACK", false, nullptr);
    if (!s) {
      // The connection may be in the middle of a result; closing it ends the transaction.
      out = ResultStore();
      PQfinish(conn_);
      conn_ = nullptr;
    }
    return s;
  }

  // The worker's waits look at the flag and send the cancel request themselves, so no
  // handle is shared between threads.
  void Cancel() override { cancelled_ = true; }

 private:
  enum class Wait { Ready, Cancelled, TimedOut };

  Wait WaitSocket(bool forWrite, const Deadline& deadline) {
    pollfd fd{PQsocket(conn_), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    while (true) {
      if (cancelled_) return Wait::Cancelled;
      const auto now = Deadline::Clock::now();
      if (now >= deadline.at()) return Wait::TimedOut;
      const auto slice = std::min<Deadline::Clock::duration>(kWaitSlice, deadline.at() - now);
      const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
      const int n = poll(&fd, 1, ms);
      if (n > 0 || (n < 0 && errno != EINTR)) return Wait::Ready;  // libpq reports the socket's error
    }
  }

  // libpq gives no code for a failed connection; messages may come translated.
  Status ConnectFailure(bool reached) const {
    const std::string message = Trimmed(PQerrorMessage(conn_));
    const StatusKind kind = !reached || SaysServerUnreachable(message) ? StatusKind::Unreachable : StatusKind::Failed;
    return DriverFailure(kind, RunPhase::Connect, timeouts_.connectionSeconds, message);
  }

  Status ExecuteFailure(StatusKind kind, const std::string& message) const {
    return DriverFailure(kind, RunPhase::Execute, timeouts_.commandSeconds, message);
  }

  void SendCancel() {
    PGcancel* request = PQgetCancel(conn_);
    if (!request) return;
    char error[256];
    PQcancel(request, error, sizeof error);
    PQfreeCancel(request);
  }

  // Sends one text (through the extended protocol when `extended`) and reads its results;
  // rows go into `out` when given.
  Status Exchange(const std::string& text, bool extended, ResultStore* out) {
    if (cancelled_) return Cancelled();
    const int sent = extended ? PQsendQueryParams(conn_, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                              : PQsendQuery(conn_, text.c_str());
    if (!sent) return ConnectionLost();
    if (out && !PQsetSingleRowMode(conn_)) return Status::Fail("PostgreSQL から行を一行ずつ取り出せません。");
    Status status = Status::Ok();
    bool haveFields = false;
    while (true) {
      while (PQisBusy(conn_)) {
        if (WaitSocket(false, Deadline()) == Wait::Cancelled) {
          SendCancel();
          return Cancelled();
        }
        if (!PQconsumeInput(conn_)) return ConnectionLost();
      }
      if (cancelled_) {
        SendCancel();
        return Cancelled();
      }
      Result result(PQgetResult(conn_));
      if (!result) return status;
      switch (PQresultStatus(result.get())) {
        case PGRES_SINGLE_TUPLE:
          if (!status || !out) break;
          if (!haveFields) haveFields = SetFields(result.get(), *out);
          AppendRow(result.get(), *out);
          break;
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
          if (status && out && !haveFields) haveFields = SetFields(result.get(), *out);
          break;
        case PGRES_EMPTY_QUERY:
          if (status) status = Status::Refused(kNoStatementText);
          break;
        case PGRES_COPY_IN:
        case PGRES_COPY_OUT:
        case PGRES_COPY_BOTH:
          // The connection stays in the copy until it is closed.
          return Status::Refused("COPY はここでは実行できません。SELECT を使ってください。");
        default:
          if (status)
            status = ExecuteFailure(StatementFailureKind(result.get()), Trimmed(PQresultErrorMessage(result.get())));
      }
    }
  }

  bool SetFields(const PGresult* result, ResultStore& out) {
    const int n = PQnfields(result);
    std::vector<FieldInfo> fields;
    bytea_.assign(static_cast<std::size_t>(n), false);
    for (int c = 0; c < n; ++c) {
      const Oid type = PQftype(result, c);
      const int mod = PQfmod(result, c);
      const int size = (type == kVarcharOid || type == kBpcharOid) && mod >= 4 ? mod - 4 : -1;
      const PostgresType known = PostgresTypeOf(type);
      FieldInfo field{PQfname(result, c), size, known.kind, std::string(known.name)};
      if (known.kind == ValueKind::Decimal) field.scale = PostgresNumericScale(mod);
      fields.push_back(std::move(field));
      bytea_[static_cast<std::size_t>(c)] = type == kByteaOid;
    }
    out.SetFields(std::move(fields));
    return true;
  }

  void AppendRow(const PGresult* result, ResultStore& out) {
    const int n = PQnfields(result);
    for (int c = 0; c < n; ++c) {
      if (PQgetisnull(result, 0, c)) {
        out.AppendNull();
        continue;
      }
      std::string_view value(PQgetvalue(result, 0, c), static_cast<std::size_t>(PQgetlength(result, 0, c)));
      if (bytea_[static_cast<std::size_t>(c)] && value.substr(0, 2) == "\\x") {
        hex_.assign(value.substr(2));
        std::transform(hex_.begin(), hex_.end(), hex_.begin(),
                       [](char h) { return h >= 'a' && h <= 'f' ? static_cast<char>(h - 'a' + 'A') : h; });
        out.AppendValue(hex_);
      } else {
        out.AppendValue(value);
      }
    }
  }

  Status ConnectionLost() const {
    const std::string message = Trimmed(PQerrorMessage(conn_));
    return ExecuteFailure(SaysServerUnreachable(message) ? StatusKind::Unreachable : StatusKind::Failed, message);
  }

  PGconn* conn_ = nullptr;
  Timeouts timeouts_;
  std::atomic<bool> cancelled_{false};
  std::vector<bool> bytea_;  // per field of the result being read
  std::string hex_;
};

}  // namespace

std::unique_ptr<Backend> MakePostgresBackend() { return std::make_unique<PostgresBackend>(); }

}  // namespace vintrel
