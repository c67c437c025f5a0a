// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/connection.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <thread>

#include <algorithm>

#include "base/utf_text.h"
#include "query/connection_string.h"
#include "query/deadline.h"
#include "query/provider.h"

namespace vintrel {
namespace {

// How long a cancelled run may take to end by itself before it is left to its thread.
constexpr auto kCancelGrace = std::chrono::milliseconds(250);

// The deadline kept here, over drivers that do not keep theirs (or are told by the string not
// to), comes this long after the phase's own time-out, so that those that do keep it report it
// in their own words first.
constexpr auto kDeadlineGrace = std::chrono::seconds(2);
// How often the waiting thread looks at the deadline and at the rows fetched.
constexpr auto kWatchSlice = std::chrono::milliseconds(100);

std::atomic<int> abandonedRuns{0};

Status Prepare(const std::string& connectionString, const std::string& sql, ConnectionString& parsed,
               const Provider*& provider) {
  if (!IsValidUtf8(connectionString)) return Status::Refused(kConnectionStringNotUtf8Text);
  if (!IsValidUtf8(sql)) return Status::Refused(kQueryNotUtf8Text);
  if (connectionString.find_first_not_of(" \t\r\n") == std::string::npos)
    return Status::Fail(StatusKind::BadConnectionString, "接続文字列が空です。" + SupportedProviders());
  if (Status s = ConnectionString::Parse(connectionString, parsed); !s)
    return Status::Fail(StatusKind::BadConnectionString,
                        "接続文字列の書式が正しくありません（" + s.message() + "）。" + SupportedProviders());
  if (Status s = ChooseProvider(parsed, provider); !s)
    return Status::Fail(StatusKind::BadConnectionString, s.message());
  return Status::Ok();
}

// Nothing may escape a worker thread, or the whole program would end.
Status Guarded(const std::function<Status()>& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return DriverFailure(StatusKind::OutOfMemory, RunPhase::Execute, 0, "");
  } catch (const std::exception& e) {
    return Status::Fail(std::string("データベースの処理中に予期しないエラーが発生しました。\r") + e.what());
  }
}

// Passes batches on to the Open's sink until the Open returns: a run left to a driver that
// has not returned may still be fetching then, and the sink is gone.
class SinkGate : public RecordSink {
 public:
  void Attach(RecordSink* sink) {
    std::lock_guard lock(mutex_);
    sink_ = sink;
  }
  void Records(ResultStore& store) override {
    std::lock_guard lock(mutex_);
    if (sink_) sink_->Records(store);
  }
  bool Failed() const override {
    std::lock_guard lock(mutex_);
    return sink_ && sink_->Failed();
  }
  void Close() {
    std::lock_guard lock(mutex_);
    sink_ = nullptr;
  }

 private:
  mutable std::mutex mutex_;
  RecordSink* sink_ = nullptr;
};

}  // namespace

// What an Open shares with the thread that connects and fetches: the thread may outlive the
// Open when it is left to a driver that does not return.
struct Connection::Run {
  std::unique_ptr<Backend> backend;
  std::mutex mutex;
  std::condition_variable changed;
  bool finished = false;   // guarded by mutex
  bool cancelled = false;  // guarded by mutex
  bool abandoned = false;  // guarded by mutex: the Open returned without waiting for the thread
  Status status = Status::Ok();
  SinkGate sink;
  ResultStore result;
  std::atomic<std::size_t> fetched{0};  // the records in `result` so far
  // The phase the thread is in, and since when; guarded by mutex.
  RunPhase phase = RunPhase::Connect;
  Deadline::Clock::time_point phaseBegan = Deadline::Clock::now();

  void Enter(RunPhase next) {
    std::lock_guard lock(mutex);
    phase = next;
    phaseBegan = Deadline::Clock::now();
  }

  void Cancel() {
    backend->Cancel();
    std::lock_guard lock(mutex);
    cancelled = true;
    changed.notify_all();
  }
};

Connection::~Connection() { Close(); }

// Waits, with `lock` on run.mutex, until the run finishes or is cancelled, or its phase has
// gone its time-out (and the grace) without ending; while rows come, the command's time-out
// counts from the last of them. At the deadline the run is cancelled, and the time-out it ran
// out of is returned.
std::optional<Status> Connection::WaitWithinDeadline(Run& run, std::unique_lock<std::mutex>& lock,
                                                     const Timeouts& timeouts) {
  std::size_t lastFetched = 0;
  Deadline::Clock::time_point lastRow = run.phaseBegan;
  while (!run.finished && !run.cancelled) {
    const int seconds = run.phase == RunPhase::Connect ? timeouts.connectionSeconds : timeouts.commandSeconds;
    const auto now = Deadline::Clock::now();
    if (const std::size_t fetched = run.fetched.load(std::memory_order_relaxed); fetched != lastFetched) {
      lastFetched = fetched;
      lastRow = now;
    }
    const auto since = std::max(run.phaseBegan, lastRow);
    if (seconds > 0 && now >= since + std::chrono::seconds(seconds) + kDeadlineGrace) {
      const RunPhase phase = run.phase;
      lock.unlock();
      run.backend->Cancel();
      lock.lock();
      return TimedOut(phase, seconds);
    }
    run.changed.wait_for(lock, kWatchSlice);
  }
  return std::nullopt;
}

void Connection::Close() {
  std::lock_guard lock(mutex_);
  if (opening_) {
    cancelRequested_ = true;
    if (running_) running_->Cancel();
  } else {
    cancelRequested_ = false;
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

int Connection::AbandonedRuns() { return abandonedRuns.load(); }

Status Connection::Open(const std::string& connectionString, const std::string& sql, ResultStore& out,
                        RecordSink* sink) {
  Timeouts timeouts;
  {
    std::lock_guard lock(mutex_);
    timeouts = timeouts_;
    opening_ = true;
  }
  ConnectionString parsed;
  auto run = std::make_shared<Run>();
  run->result.ReportRecordsTo(&run->fetched);
  if (sink) {
    run->sink.Attach(sink);
    run->result.HandRecordsTo(&run->sink);
  }
  Status status = Guarded([&] {
    out = ResultStore();
    const Provider* provider = nullptr;
    if (Status s = Prepare(connectionString, sql, parsed, provider); !s) return s;
    run->backend = provider->make();
    std::lock_guard lock(mutex_);
    if (cancelRequested_) return Cancelled();
    running_ = run;
    return Status::Ok();
  });

  if (status) {
    status = Guarded([&] {
      std::thread worker([run, parsed, sql, timeouts] {
        Status s = Guarded([&] {
          Status connected = run->backend->Connect(parsed, timeouts);
          if (!connected) return connected;
          run->Enter(RunPhase::Execute);
          return run->backend->Run(sql, run->result);
        });
        std::lock_guard lock(run->mutex);
        run->status = std::move(s);
        run->finished = true;
        if (run->abandoned) --abandonedRuns;
        run->changed.notify_all();
      });
      std::unique_lock lock(run->mutex);
      const std::optional<Status> timedOut = WaitWithinDeadline(*run, lock, timeouts);
      // Most libraries end a cancelled call at once; a driver that does not is not waited for.
      run->changed.wait_for(lock, kCancelGrace, [&] { return run->finished; });
      if (run->finished) {
        lock.unlock();
        worker.join();
        return timedOut && !run->status ? *timedOut : run->status;
      }
      run->abandoned = true;
      ++abandonedRuns;
      lock.unlock();
      // The thread keeps `run`, and with it the backend, until the driver returns.
      worker.detach();
      return timedOut ? *timedOut : Cancelled();
    });
  }

  run->sink.Close();
  {
    std::lock_guard lock(mutex_);
    running_ = nullptr;
    opening_ = false;
    // A Cancel or Close that came during this Open has been used by it.
    if (status && cancelRequested_) status = Cancelled();
    cancelRequested_ = false;
  }
  if (status) {
    run->result.ReportRecordsTo(nullptr);
    run->result.HandRecordsTo(nullptr);
    out = std::move(run->result);
    // The rows are held: the connection goes now, rather than keeping what the statement took
    // (an advisory lock, GET_LOCK) from other users until the next run.
    run->backend.reset();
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

std::size_t Connection::RecordsFetched() const {
  std::lock_guard lock(mutex_);
  return running_ ? running_->fetched.load(std::memory_order_relaxed) : 0;
}

}  // namespace vintrel
