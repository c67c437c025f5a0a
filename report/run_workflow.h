// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running a catalogue query, the same way for the window and for programs without one: the
// SQL text as the query text pane holds it, the checks in the run command's order (blank text,
// forbidden word, blank parameters as a question, values that do not fit their types), the texts turned from CP932 into
// UTF-8, and the run on the read-only connection with its time-outs, cancellable, reporting the records fetched so far
// while it goes on.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "catalogue/model.h"
#include "query/connection.h"
#include "records/result_store.h"

namespace vintrel {

// The texts a run is refused with (UTF-8); the window shows the first in a box of its own and
// the unreadable-text ones inside its run-error box.
inline constexpr std::string_view kForbiddenWordText = "クエリー内に禁止文法が含まれています。";
inline constexpr std::string_view kBlankParameterQuestion =
    "指定パラメータが空欄になっている箇所が有ります。\r クエリーエラーになる可能性が有りますが実行しますか？";
inline constexpr std::string_view kBlankParameterRefusal =
    "指定パラメータが空欄になっている箇所が有るため、実行しませんでした。";
inline constexpr std::string_view kBlankSqlText = "クエリーが空欄のため、実行しませんでした。";
inline constexpr std::string_view kUnreadableSqlText =
    "クエリーに Shift-JIS として読めない文字が含まれているため、実行しませんでした。";
inline constexpr std::string_view kUnreadableConnectText =
    "接続文字列に Shift-JIS として読めない文字が含まれているため、実行しませんでした。";

// What to run: CP932 texts, exactly as the window would run them.
struct RunRequest {
  std::string connectCp932;     // the query's connection string
  std::string sqlCp932;         // the SQL text as the query text pane holds it (CR LF line ends)
  bool blankParameter = false;  // some parameter's current value is blank after trimming
  std::string wrongValue{};     // why a value does not fit its type (UTF-8); empty when all fit
};

// The SQL of `query` as the query text pane holds it: composed, every CR as CR LF.
std::string PaneSql(const QPRec& query);

// The request for `query` with its current parameter values; the values of its query lists are
// not judged, since their SQL is not run for this.
RunRequest MakeRunRequest(const QPRec& query);

// How far a run got.
enum class RunStage {
  BlankText,        // nothing to run: the window does nothing and says nothing
  ForbiddenWord,    // refused: the text holds a forbidden word
  BlankParameters,  // refused: blank parameters, and the question was answered no (or not asked)
  WrongValue,       // refused: a value does not fit its parameter's type
  Unreadable,       // refused: a text is not CP932; the connection was left as it was
  Ran,              // the connection was closed and the query run; `status` says how it went
};

struct [[nodiscard]] RunOutcome {
  RunStage stage = RunStage::BlankText;
  // Ok only for a run that succeeded. Refusals are StatusKind::Refused with the texts above;
  // a failed run has the data layer's kind and text (query/run_errors.h).
  Status status = Status::Ok();
  // The whole result of a successful run (with a record sink: its last batch); empty otherwise.
  ResultStore result;
  // From just before the connection is closed to the moment the rows are all held.
  std::chrono::nanoseconds elapsed{};

  // The connection was closed and the query run: a failed run got that far.
  bool started() const { return stage == RunStage::Ran; }
};

// Runs `work` to its end and returns once it has. Meanwhile it calls `tick` on the waiting
// thread about every 100 ms, and may call `cancel` (from any thread) to stop the run early.
using RunWaiter = std::function<void(const std::function<void()>& work, const std::function<void()>& tick,
                                     const std::function<void()>& cancel)>;

struct RunCallbacks {
  // Asked when some parameter is blank: true runs anyway. Unset, blank parameters refuse.
  std::function<bool()> confirmBlankParameters;
  // The records fetched so far: on the waiting thread with the ticks, and at the end of a run
  // that succeeded with the whole count; only ever when the count grew.
  std::function<void(std::size_t records)> progress;
  // Unset: WaitOnWorkerThread (report/run_waiter.h).
  RunWaiter wait;
  // Once set (a signal handler may set it), the run is cancelled at the next tick; set before
  // the run, it never starts a query and ends as cancelled.
  const std::atomic<bool>* stop = nullptr;
  // Set: the records go to it as they are fetched (Connection::Open), instead of being held,
  // and the run is cancelled at the next tick once it has failed. The progress then stops
  // with the ticks, short of the last batch.
  RecordSink* records = nullptr;
};

// Checks and runs `request` through `connection`, which keeps its time-outs. The checks, in
// this order: blank text, forbidden word, blank parameters (asked), a value that does not fit
// its type, text not CP932; only then
// is the connection closed and opened again on a thread of its own.
RunOutcome ExecuteRun(Connection& connection, const RunRequest& request, const RunCallbacks& callbacks = {});

}  // namespace vintrel
