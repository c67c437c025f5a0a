// SPDX-License-Identifier: GPL-3.0-or-later
// The texts every backend gives a failed run, and the deadline they compute from a time-out.
#include "query/run_errors.h"

#include <gtest/gtest.h>

#include "query/deadline.h"

namespace vintrel {
namespace {

TEST(RunErrors, TheSentenceComesFirstAndTheDriversWordsAfterIt) {
  struct Case {
    StatusKind kind;
    RunPhase phase;
    int seconds;
    std::string original;
    StatusKind givenKind;
    std::string text;
  };
  const Case cases[] = {
      {StatusKind::TimedOut, RunPhase::Execute, 5, "", StatusKind::TimedOut,
       "コマンドの時間切れ（5 秒）までにクエリーが終わりませんでした。"},
      {StatusKind::TimedOut, RunPhase::Connect, 2, "timeout expired", StatusKind::TimedOut,
       "接続の時間切れ（2 秒）までにデータベースに接続できませんでした。\rtimeout expired"},
      // Without a time-out of its own, a statement that was cancelled was cancelled by someone else.
      {StatusKind::TimedOut, RunPhase::Execute, 0, "canceling statement due to user request", StatusKind::Failed,
       "データベースがクエリーを実行できませんでした。\rcanceling statement due to user request"},
      {StatusKind::Unreachable, RunPhase::Connect, 0, "Connection refused", StatusKind::Unreachable,
       "データベースのサーバーに接続できませんでした。サーバー名・ポート・ネットワークを確認してください。\r"
       "Connection refused"},
      {StatusKind::Failed, RunPhase::Execute, 180, "syntax error", StatusKind::Failed,
       "データベースがクエリーを実行できませんでした。\rsyntax error"},
  };
  for (const Case& c : cases) {
    const Status s = DriverFailure(c.kind, c.phase, c.seconds, c.original);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.kind(), c.givenKind) << c.text;
    EXPECT_EQ(s.message(), c.text);
  }
  EXPECT_EQ(TimedOut(RunPhase::Execute, 1).message(), "コマンドの時間切れ（1 秒）までにクエリーが終わりませんでした。");
  EXPECT_EQ(Cancelled().kind(), StatusKind::Cancelled);
}

TEST(Deadline, ZeroMeansNoLimit) {
  for (int seconds : {0, -1}) {
    const Deadline none = Deadline::In(seconds);
    EXPECT_FALSE(none.limited());
    EXPECT_FALSE(none.Passed());
    EXPECT_EQ(none.seconds(), 0);
    EXPECT_FALSE(none.Extended(std::chrono::seconds(1)).limited());
  }
  EXPECT_FALSE(Deadline().limited());

  const auto before = Deadline::Clock::now();
  const Deadline limited = Deadline::In(60);
  EXPECT_TRUE(limited.limited());
  EXPECT_FALSE(limited.Passed());
  EXPECT_EQ(limited.seconds(), 60);
  EXPECT_GE(limited.at() - before, std::chrono::seconds(60));
  EXPECT_EQ(limited.Extended(std::chrono::seconds(1)).at() - limited.at(), std::chrono::seconds(1));
  EXPECT_EQ(limited.Extended(std::chrono::seconds(1)).seconds(), 60);  // the texts name the time-out itself
}

// A failed connection leads with what the user can mend, in front of the sentence and the
// driver's words, named as the driver quotes it.
TEST(RunErrors, AConnectionLeadsWithTheCauseItsWordsName) {
  struct Case {
    const char* state;
    const char* words;
    const char* cause;
  };
  const Case cases[] = {
      {"", "FATAL:  password authentication failed for user \"app\"", "ユーザー名またはパスワードが違います。"},
      {"", "FATAL:  role \"nobody\" does not exist", "ユーザー名またはパスワードが違います。"},
      {"28000", "[ma-3.1.20]Access denied for user 'reader'@'localhost' (using password: YES)",
       "ユーザー名またはパスワードが違います。"},
      {"28P01", "whatever the driver says", "ユーザー名またはパスワードが違います。"},
      {"", "FATAL:  database \"売上\" does not exist", "データベース「売上」がありません。"},
      {"42000", "[ma-3.1.20]Unknown database 'sales'", "データベース「sales」がありません。"},
      {"", "could not translate host name \"db.example\" to address: Name or service not known",
       "サーバー「db.example」が見つかりません。"},
      {"HY000", "[ma-3.1.20]Unknown server host 'db' (-2)", "サーバー「db」が見つかりません。"},
      {"08001", "Connection refused", ""},
      {"", "FATAL:  relation \"t\" does not exist", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LoginCause(c.state, c.words), c.cause) << c.words;

  EXPECT_EQ(DriverFailure(StatusKind::Failed, RunPhase::Connect, 30, "Access denied", "28000").message(),
            "ユーザー名またはパスワードが違います。データベースに接続できませんでした。\rAccess denied");
  // A statement's failure names no login cause, whatever its words.
  EXPECT_EQ(DriverFailure(StatusKind::Failed, RunPhase::Execute, 30, "database \"x\" does not exist").message(),
            "データベースがクエリーを実行できませんでした。\rdatabase \"x\" does not exist");
}

// A URI's user information is masked wherever a message quotes one, up to its last '@' (a
// password may hold one), in quotes to the closing quote (blanks and all).
TEST(RunErrors, UriUserInformationIsMasked) {
  const std::pair<std::string, std::string> cases[] = {
      {"could not translate host name \"postgresql://u:pw@db/sales\" to address",
       "could not translate host name \"postgresql://****@db/sales\" to address"},
      {"postgres://u:p@ss:w@rd@db:5432/x and mysql://root:x@h", "postgres://****@db:5432/x and mysql://****@h"},
      {"host 'postgresql://u:a b@db' unknown", "host 'postgresql://****@db' unknown"},
      {"see https://example.com/a@b here", "see https://****@b here"},
      {"postgresql://db/sales and user@host, ://u:p@x, 1a://u:p@x",
       "postgresql://db/sales and user@host, ://****@x, 1a://****@x"},
      {"no uri at all", "no uri at all"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MaskUriUserInfo(in), out) << in;
  EXPECT_EQ(DriverFailure(StatusKind::Failed, RunPhase::Connect, 30,
                          "could not translate host name \"postgresql://u:pw@db/s\" to address")
                .message(),
            "サーバー「postgresql://****@db/s」が見つかりません。データベースに接続できませんでした。"
            "\rcould not translate host name \"postgresql://****@db/s\" to address");
}

}  // namespace
}  // namespace vintrel
