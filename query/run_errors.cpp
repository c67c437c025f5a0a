#include "query/run_errors.h"

namespace vintrel {

std::string FailureSentence(StatusKind kind, RunPhase phase, int seconds) {
  const bool connecting = phase == RunPhase::Connect;
  switch (kind) {
    case StatusKind::Cancelled:
      return kCancelledText;
    case StatusKind::TimedOut:
      return connecting ? "接続の時間切れ（" + std::to_string(seconds) + " 秒）までにデータベースに接続できませんでした。"
                        : "コマンドの時間切れ（" + std::to_string(seconds) + " 秒）までにクエリーが終わりませんでした。";
    case StatusKind::OutOfMemory:
      return connecting ? "メモリが不足しているため、データベースに接続できませんでした。"
                        : "メモリが不足しています。結果が大きすぎるため、取り出せませんでした。";
    case StatusKind::BadConnectionString:
      return "ドライバが接続文字列を受け付けませんでした。接続文字列を確認してください。";
    case StatusKind::CannotOpenDatabase:
      return "データベースファイルを開けませんでした。";
    case StatusKind::Unreachable:
      return connecting ? "データベースのサーバーに接続できませんでした。サーバー名・ポート・ネットワークを確認してください。"
                        : "データベースのサーバーとの接続が切れました。";
    case StatusKind::Ok:
    case StatusKind::Refused:
    case StatusKind::Failed:
      break;
  }
  return connecting ? "データベースに接続できませんでした。" : "データベースがクエリーを実行できませんでした。";
}

bool SaysServerUnreachable(std::string_view message) {
  for (std::string_view sign : {"Connection refused", "could not translate host name", "No route to host",
                                "Network is unreachable", "Connection timed out", "could not connect to server",
                                "server closed the connection unexpectedly", "Connection reset by peer",
                                "Unable to connect"})
    if (message.find(sign) != std::string_view::npos) return true;
  return false;
}

Status DriverFailure(StatusKind kind, RunPhase phase, int seconds, std::string_view original) {
  if (kind == StatusKind::TimedOut && seconds == 0) kind = StatusKind::Failed;
  std::string text = FailureSentence(kind, phase, seconds);
  if (!original.empty()) {
    // Joined like the window's other messages, which break their lines at CR.
    text += '\r';
    text += original;
  }
  return Status::Fail(kind, std::move(text));
}

}  // namespace vintrel
