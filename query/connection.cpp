#include "query/connection.h"

#include <exception>
#include <new>

#include <algorithm>

#include "query/connection_string.h"
#include "query/provider.h"
#include "query/text_forms.h"

namespace vintrel {
namespace {

std::unique_ptr<Backend> MakeBackend(Provider provider) {
  switch (provider) {
    case Provider::SQLite:
      return MakeSqliteBackend();
    case Provider::PostgreSQL:
      return MakePostgresBackend();
    case Provider::Odbc:
      return MakeOdbcBackend(false);
    case Provider::SqlServer:
      return MakeOdbcBackend(true);
  }
  return nullptr;
}

Status Prepare(const std::string& connectionString, const std::string& sql, ConnectionString& parsed,
               Provider& provider) {
  if (!IsValidUtf8(connectionString)) return Status::Fail("接続文字列に UTF-8 として読めない文字があります。");
  if (!IsValidUtf8(sql)) return Status::Fail("クエリーに UTF-8 として読めない文字があります。");
  if (connectionString.find_first_not_of(" \t\r\n") == std::string::npos)
    return Status::Fail("接続文字列が空です。" + SupportedProviders());
  if (Status s = ConnectionString::Parse(connectionString, parsed); !s)
    return Status::Fail("接続文字列の書式が正しくありません（" + s.message() + "）。" + SupportedProviders());
  return ChooseProvider(parsed, provider);
}

}  // namespace

Connection::~Connection() { Close(); }

void Connection::Close() {
  std::unique_ptr<Backend> closing;
  {
    std::lock_guard lock(mutex_);
    closing = std::move(open_);
    if (opening_) {
      cancelRequested_ = true;
      if (running_) running_->Cancel();
    } else {
      cancelRequested_ = false;
    }
  }
}

void Connection::SetTimeouts(int connectionSeconds, int commandSeconds) {
  std::lock_guard lock(mutex_);
  timeouts_ = {std::max(0, connectionSeconds), std::max(0, commandSeconds)};
}

Timeouts Connection::timeouts() const {
  std::lock_guard lock(mutex_);
  return timeouts_;
}

Status Connection::Open(const std::string& connectionString, const std::string& sql, ResultStore& out) {
  std::unique_ptr<Backend> previous;
  Timeouts timeouts;
  {
    std::lock_guard lock(mutex_);
    previous = std::move(open_);
    timeouts = timeouts_;
    opening_ = true;
  }
  Status status = Status::Ok();
  std::unique_ptr<Backend> backend;
  // Runs on a worker thread: nothing may escape it, or the whole program would end.
  try {
    previous.reset();
    out = ResultStore();
    ConnectionString parsed;
    Provider provider = Provider::SQLite;
    status = Prepare(connectionString, sql, parsed, provider);
    if (status) {
      backend = MakeBackend(provider);
      std::lock_guard lock(mutex_);
      if (cancelRequested_) status = Status::Fail(kCancelledText);
      else running_ = backend.get();
    }
    if (status) status = backend->Connect(parsed, timeouts);
    if (status) status = backend->Run(sql, out);
  } catch (const std::bad_alloc&) {
    status = Status::Fail("メモリが不足しています。結果が大きすぎるため、取り出せませんでした。");
  } catch (const std::exception& e) {
    status = Status::Fail(std::string("データベースの処理中にエラーが発生しました（") + e.what() + "）。");
  }

  std::lock_guard lock(mutex_);
  running_ = nullptr;
  opening_ = false;
  // A Cancel or Close that came during this Open has been used by it.
  if (status && cancelRequested_) status = Status::Fail(kCancelledText);
  cancelRequested_ = false;
  if (status) {
    open_ = std::move(backend);
  } else {
    out = ResultStore();
  }
  return status;
}

void Connection::Cancel() {
  std::lock_guard lock(mutex_);
  cancelRequested_ = true;
  if (running_) running_->Cancel();
}

bool Connection::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_ != nullptr;
}

}  // namespace vintrel
