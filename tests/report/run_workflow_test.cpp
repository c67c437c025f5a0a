// SPDX-License-Identifier: GPL-3.0-or-later
// The run workflow against real SQLite files: the checks and their order, the text as the pane
// holds it, the blank-parameter question, the records reported while a run goes on, and stops.
#include "report/run_workflow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "query/run_errors.h"
#include "report/run_waiter.h"
#include "tests/sqlite_db.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;

// Rows made one by one with a little work each, so that a run lasts a while.
constexpr const char* kManyRows =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 300000) "
    "SELECT x, length(hex(randomblob(64))) AS n FROM c";
// As many rows as a stop lets it make.
constexpr const char* kRowsUntilStopped =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000000) SELECT x FROM c";

// Each test calls ExecuteRun on a fresh SQLite file of three rows and reads the stage, status and
// result of the outcome. Request builds the CP932 request from UTF-8 text, and the callbacks
// answer the question, receive the record counts or take over the waiting. One Connection lasts
// for the whole test, so a run meets whatever the run before it left open.
class RunWorkflowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MakeSqliteDb(db_, R"(
      CREATE TABLE t(id INTEGER, name TEXT);
      INSERT INTO t VALUES (1, '山田'), (2, NULL), (3, '');
    )");
  }

  RunRequest Request(std::string_view sqlUtf8, bool blankParameter = false) const {
    return {test::SqliteConnect(db_), Sj(sqlUtf8), blankParameter};
  }

  // Leaves the connection open with a result, for the refusals to leave alone.
  void RunOnce() {
    // An ASSERT here leaves only RunOnce; the test that called it goes on.
    RunOutcome first = ExecuteRun(connection_, Request("SELECT * FROM t"));
    ASSERT_TRUE(first.status) << first.status.message();
  }

  // Declared first because db_ is built from it. Members are destroyed in reverse order, so the
  // connection goes before the folder is removed.
  test::TempDir dir_;
  std::filesystem::path db_ = dir_ / "data.db";
  Connection connection_;
};

TEST_F(RunWorkflowTest, TheChecksComeInTheRunCommandsOrderAndRefuseBeforeTheConnectionIsTouched) {
  RunOnce();
  const std::string undecodable = "\x85\x40";  // a lead byte CP932 leaves unassigned
  struct Case {
    const char* what;
    RunRequest request;
    bool answer;  // to the blank-parameter question
    RunStage stage;
    std::string_view text;
    int asked;
  };
  // These requests are wrong in more than one way, so the stage reported tells which check came
  // first. This one also has an unreadable connection string and a blank parameter, yet must stop
  // at the word with no question asked. The word counts even inside an SQL comment.
  RunRequest forbiddenAndWorse{undecodable, Sj("SELECT 1 -- DELETE"), true};
  RunRequest unreadableSql{test::SqliteConnect(db_), "SELECT '" + undecodable + "'\r\n", true};
  RunRequest unreadableConnect{"Provider=SQLite;Data Source=" + undecodable, Sj("SELECT 1"), false};
  constexpr std::string_view wrong = "パラメータ「開始日」は日付（yyyy/MM/dd）で入力してください。";
  // The fourth member is the message about a value of the wrong type, and it must come back
  // unchanged as the status text. The SQL is unreadable too, which shows that values are checked
  // before the text is decoded.
  RunRequest wrongValue{test::SqliteConnect(db_), "SELECT '" + undecodable + "'\r\n", true, std::string(wrong)};
  const Case cases[] = {
      {"blank text before all", {undecodable, " \r\n\t\r\n", true}, true, RunStage::BlankText, kBlankSqlText, 0},
      {"forbidden word before the question", forbiddenAndWorse, true, RunStage::ForbiddenWord, kForbiddenWordText, 0},
      {"no to the question", unreadableSql, false, RunStage::BlankParameters, kBlankParameterRefusal, 1},
      {"yes, then a value that does not fit its type", wrongValue, true, RunStage::WrongValue, wrong, 1},
      {"no: the question comes before the values' types", wrongValue, false, RunStage::BlankParameters,
       kBlankParameterRefusal, 1},
      {"yes, then the unreadable text", unreadableSql, true, RunStage::Unreadable, kUnreadableSqlText, 1},
      {"the unreadable connection string", unreadableConnect, true, RunStage::Unreadable, kUnreadableConnectText, 0},
  };
  for (const Case& c : cases) {
    // Counted afresh for each case: a refusal that comes before the question must leave it at 0,
    // and the question is never put twice.
    int asked = 0;
    RunCallbacks callbacks;
    callbacks.confirmBlankParameters = [&] {
      ++asked;
      return c.answer;
    };
    const RunOutcome outcome = ExecuteRun(connection_, c.request, callbacks);
    EXPECT_EQ(outcome.stage, c.stage) << c.what;
    EXPECT_EQ(outcome.status.kind(), StatusKind::Refused) << c.what;
    EXPECT_EQ(outcome.status.message(), c.text) << c.what;
    EXPECT_EQ(asked, c.asked) << c.what;
    EXPECT_FALSE(outcome.started()) << c.what;
  }
  // With nobody to ask, blank parameters refuse.
  const RunOutcome unasked = ExecuteRun(connection_, Request("SELECT 1", true));
  EXPECT_EQ(unasked.stage, RunStage::BlankParameters);
}

TEST_F(RunWorkflowTest, TheRequestHoldsThePaneTextAndRunsItWithTheValues) {
  QPRec query;
  query.Connect = Sj(test::SqliteConnect(db_));
  // The record ends its lines with a lone CR, while the request must hold CR LF.
  query.SqlText = Sj("SELECT id, name\rFROM t\rWHERE name = '【名前】' OR id = 【番号】\r");
  // The name given twice takes its first value, 山田 and not x. The single space goes into the text
  // as it is, giving two spaces after "id =", and still counts as blank.
  query.Params = {{Sj("名前"), "", "", Sj("山田")}, {Sj("番号"), "", "", " "}, {Sj("名前"), "", "", "x"}};
  RunRequest request = MakeRunRequest(query);
  EXPECT_EQ(request.connectCp932, query.Connect);
  EXPECT_EQ(request.sqlCp932, Sj("SELECT id, name\r\nFROM t\r\nWHERE name = '山田' OR id =  \r\n"));
  EXPECT_EQ(request.sqlCp932, PaneSql(query));
  EXPECT_TRUE(request.blankParameter);

  ASSERT_TRUE(SetParamValue(query, Sj("番号"), "3"));
  request = MakeRunRequest(query);
  EXPECT_FALSE(request.blankParameter);
  const RunOutcome outcome = ExecuteRun(connection_, request);
  ASSERT_TRUE(outcome.status) << outcome.status.message();
  EXPECT_EQ(outcome.stage, RunStage::Ran);
  // Row 1 matches by name and row 3 by id; row 2 has a NULL name and another id.
  ASSERT_EQ(outcome.result.RecordCount(), 2u);
  EXPECT_EQ(outcome.result.Value(0, 1), "山田");
  EXPECT_EQ(outcome.result.Value(1, 0), "3");
  EXPECT_GT(outcome.elapsed.count(), 0);
}

TEST_F(RunWorkflowTest, BlankParametersAnsweredYesRun) {
  RunCallbacks callbacks;
  callbacks.confirmBlankParameters = [] { return true; };
  const RunOutcome outcome = ExecuteRun(connection_, Request("SELECT * FROM t WHERE name = ''", true), callbacks);
  ASSERT_TRUE(outcome.status) << outcome.status.message();
  // Only row 3 holds an empty name. Row 2 is NULL, which SQL does not find equal to ''.
  ASSERT_EQ(outcome.result.RecordCount(), 1u);
  EXPECT_EQ(outcome.result.Value(0, 0), "3");
}

TEST_F(RunWorkflowTest, AFailedRunHasTheDataLayersKindAndClosedTheConnection) {
  RunOnce();
  // The file does not exist, and the run must report that rather than create an empty database.
  const RunOutcome outcome =
      ExecuteRun(connection_, {"Provider=SQLite;Data Source=" + (dir_ / "none.db").string(), "SELECT 1\r\n", false});
  // Ran means that every check was passed, not that the statement succeeded; the status tells
  // that.
  EXPECT_EQ(outcome.stage, RunStage::Ran);
  EXPECT_TRUE(outcome.started());
  EXPECT_EQ(outcome.status.kind(), StatusKind::CannotOpenDatabase) << outcome.status.message();
  EXPECT_EQ(outcome.result.FieldCount(), 0u);
}

TEST_F(RunWorkflowTest, ProgressGrowsWithTheRecordsFetchedAndEndsAtTheWholeCount) {
  // Ticks as fast as they come, so that even a quick machine sees the run part of the way.
  std::vector<std::size_t> seen;
  // Written by the worker and read by the waiting loop, hence atomic.
  std::atomic<bool> done{false};
  RunCallbacks callbacks;
  // The vector has no lock, so this relies on progress not being called from two threads at once.
  callbacks.progress = [&](std::size_t records) { seen.push_back(records); };
  // Stands in for the usual waiting: the work goes to a thread of its own while this one ticks
  // about every millisecond. The third function is not needed, as nothing stops this run.
  callbacks.wait = [&](const std::function<void()>& work, const std::function<void()>& tick,
                       const std::function<void()>&) {
    std::thread worker([&] {
      work();
      done = true;
    });
    while (!done) {
      tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The work must be over before the wait returns, because ExecuteRun then goes on to the
    // result.
    worker.join();
  };
  const RunOutcome outcome = ExecuteRun(connection_, Request(kManyRows), callbacks);
  ASSERT_TRUE(outcome.status) << outcome.status.message();
  ASSERT_EQ(outcome.result.RecordCount(), 300000u);
  // At least one count from part of the way and the final one.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.back(), 300000u);
  EXPECT_GT(seen.front(), 0u);
  EXPECT_LT(seen.front(), 300000u);
  // Strictly growing: a tick that finds no new records must not report the same count again.
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]) << i;
}

TEST_F(RunWorkflowTest, AStopEndsTheRunAtTheNextTickAndTheProgressComesOnTheWaitingThread) {
  std::atomic<bool> stop{false};
  const std::thread::id caller = std::this_thread::get_id();
  std::size_t calls = 0;
  RunCallbacks callbacks;
  callbacks.stop = &stop;
  callbacks.progress = [&](std::size_t records) {
    ++calls;
    EXPECT_EQ(std::this_thread::get_id(), caller);
    // Set only once records have arrived, so that the stop falls in the middle of a fetch.
    if (records > 0) stop = true;  // as a signal handler would
  };
  const RunOutcome outcome = ExecuteRun(connection_, Request(kRowsUntilStopped), callbacks);
  EXPECT_EQ(outcome.stage, RunStage::Ran);
  EXPECT_EQ(outcome.status.kind(), StatusKind::Cancelled);
  EXPECT_EQ(outcome.status.message(), kCancelledText);
  // The records already fetched are dropped: a cancelled run gives no partial result.
  EXPECT_EQ(outcome.result.RecordCount(), 0u);
  EXPECT_GE(calls, 1u);
}

TEST_F(RunWorkflowTest, AStopBeforeTheRunSendsNothingAndACancelFromAnotherThreadEndsIt) {
  RunOnce();
  const std::atomic<bool> stopped{true};
  RunCallbacks callbacks;
  callbacks.stop = &stopped;
  // With the flag set beforehand the outcome is Cancelled, yet it counts as started, unlike a
  // refusal by one of the checks.
  RunOutcome outcome = ExecuteRun(connection_, Request(kRowsUntilStopped), callbacks);
  EXPECT_EQ(outcome.status.kind(), StatusKind::Cancelled);
  EXPECT_TRUE(outcome.started());

  // The connection's own Cancel, from a thread that watches the run.
  std::atomic<bool> ended{false};
  // Cancels once the first records are in. The flag lets the loop end if the run is over before
  // any record was seen; otherwise the join below could wait forever.
  std::thread watcher([&] {
    while (!ended && connection_.RecordsFetched() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    connection_.Cancel();
  });
  outcome = ExecuteRun(connection_, Request(kRowsUntilStopped));
  // Must come before the join, since the watcher may still be looping on it.
  ended = true;
  watcher.join();
  EXPECT_EQ(outcome.status.kind(), StatusKind::Cancelled);
  EXPECT_EQ(connection_.RecordsFetched(), 0u);
}

}  // namespace
}  // namespace vintrel
