// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/run_errors.h"

#include <optional>

namespace vintrel {

// Builds the Japanese text for a failed connection or query out of the kind of failure, its phase
// and the driver's own words. DriverFailure puts it together: it masks the message, takes the
// general sentence for the kind, lets LoginCause put a more precise cause in front when connecting
// failed, and adds the masked message last. SaysServerUnreachable is for use before that, where a
// backend has only a message from which to choose the kind. No state is kept, and apart from two
// SQLSTATE codes the recognition rests on English phrases, so a translated message mostly gets
// just the general sentence.
std::string FailureSentence(StatusKind kind, RunPhase phase, int seconds) {
  const bool connecting = phase == RunPhase::Connect;
  switch (kind) {
    case StatusKind::Cancelled:
      return kCancelledText;
    case StatusKind::TimedOut:
      return connecting
                 ? "接続の時間切れ（" + std::to_string(seconds) + " 秒）までにデータベースに接続できませんでした。"
                 : "コマンドの時間切れ（" + std::to_string(seconds) + " 秒）までにクエリーが終わりませんでした。";
    case StatusKind::OutOfMemory:
      return connecting ? "メモリが不足しているため、データベースに接続できませんでした。"
                        : "メモリが不足しています。結果が大きすぎるため、取り出せませんでした。";
    case StatusKind::BadConnectionString:
      return "ドライバが接続文字列を受け付けませんでした。接続文字列を確認してください。";
    case StatusKind::CannotOpenDatabase:
      return "データベースファイルを開けませんでした。";
    case StatusKind::Unreachable:
      return connecting
                 ? "データベースのサーバーに接続できませんでした。サーバー名・ポート・ネットワークを確認してください。"
                 : "データベースのサーバーとの接続が切れました。";
    case StatusKind::Ok:
    case StatusKind::Refused:
    case StatusKind::Failed:
    case StatusKind::NotFound:
      break;
  }
  return connecting ? "データベースに接続できませんでした。" : "データベースがクエリーを実行できませんでした。";
}

// A case-sensitive search for phrases anywhere in the message. An empty or translated message
// gives false, which the PostgreSQL backend turns into Failed unless the connection never got past
// its start.
bool SaysServerUnreachable(std::string_view message) {
  for (std::string_view sign :
       {"Connection refused", "could not translate host name", "No route to host", "Network is unreachable",
        "Connection timed out", "could not connect to server", "server closed the connection unexpectedly",
        "Connection reset by peer", "Unable to connect"})
    if (message.find(sign) != std::string_view::npos) return true;
  return false;
}

namespace {

// The text quoted right after `before` (up to the quote `close`), or nothing.
std::optional<std::string> QuotedAfter(std::string_view message, std::string_view before, char close) {
  // Only the first occurrence of `before` is tried. It includes the opening quote, so for
  // `database "sales" does not exist` the copy starts at the s and ends before the closing quote.
  const std::size_t at = message.find(before);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t begin = at + before.size();
  const std::size_t end = message.find(close, begin);
  // A name cut off before its closing quote is given up rather than shown in part.
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(message.substr(begin, end - begin));
}

}  // namespace

std::string LoginCause(std::string_view sqlstate, std::string_view message) {
  // libpq (and psqlODBC through it), MariaDB's driver and FreeTDS word the same causes
  // differently: what comes before the quoted name, the closing quote, and words that must be
  // there too.
  struct Wording {
    const char* before;
    char close;
    const char* also;
    const char* sentence[2];  // around the name
  };
  static constexpr Wording kWordings[] = {
      {"database \"", '"', "does not exist", {"データベース「", "」がありません。"}},
      {"Unknown database '", '\'', "", {"データベース「", "」がありません。"}},
      {"Cannot open database \"", '"', "", {"データベース「", "」がありません。"}},
      {"could not translate host name \"", '"', "", {"サーバー「", "」が見つかりません。"}},
      {"Unknown server host '", '\'', "", {"サーバー「", "」が見つかりません。"}},
      {"Unknown MySQL server host '", '\'', "", {"サーバー「", "」が見つかりません。"}},
  };
  for (const Wording& w : kWordings) {
    // The extra words may stand anywhere in the message. They matter because PostgreSQL also
    // writes `permission denied for database "sales"`, which must not be reported as a missing
    // database.
    if (message.find(w.also) == std::string_view::npos) continue;
    if (const std::optional<std::string> name = QuotedAfter(message, w.before, w.close))
      return w.sentence[0] + *name + w.sentence[1];
  }
  // An unknown role gets the same answer as a wrong password. A missing database has already
  // returned from the loop.
  const bool noSuchRole =
      message.find("role \"") != std::string_view::npos && message.find("does not exist") != std::string_view::npos;
  // The codes work whatever language the message is in. The PostgreSQL backend passes none, so for
  // it the phrases decide.
  if (sqlstate == "28000" || sqlstate == "28P01" || noSuchRole ||
      message.find("password authentication failed") != std::string_view::npos ||
      message.find("Access denied for user") != std::string_view::npos ||
      message.find("Login failed for user") != std::string_view::npos)
    return "ユーザー名またはパスワードが違います。";
  return {};
}

Status DriverFailure(StatusKind kind, RunPhase phase, int seconds, std::string_view given, std::string_view sqlstate) {
  // Has to come before the sentence is chosen, which would otherwise speak of a limit of 0
  // seconds. The changed kind also goes into the returned Status and, while connecting, lets
  // LoginCause have its say.
  if (kind == StatusKind::TimedOut && seconds == 0) kind = StatusKind::Failed;
  const std::string original = MaskUriUserInfo(given);
  std::string text = FailureSentence(kind, phase, seconds);
  // LoginCause returns an empty string when it recognises nothing, which leaves the general
  // sentence as it is.
  if (phase == RunPhase::Connect && (kind == StatusKind::Failed || kind == StatusKind::Unreachable))
    text = LoginCause(sqlstate, original) + text;
  if (!original.empty()) {
    // Joined like the window's other messages, which break their lines at CR.
    text += '\r';
    text += original;
  }
  return Status::Fail(kind, std::move(text));
}

}  // namespace vintrel
