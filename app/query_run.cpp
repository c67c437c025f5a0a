#include "app/query_run.h"

#include "app/run_dialog.h"
#include "base/codepage.h"

namespace vintrel {

QueryRun RunQuery(QWidget* parent, Connection& connection, std::string_view connectCp932, std::string_view sqlCp932) {
  QueryRun run;
  const std::optional<std::string> sql = Cp932ToUtf8(sqlCp932);
  if (!sql) {
    run.status = Status::Refused("クエリーに Shift-JIS として読めない文字が含まれているため、実行しませんでした。");
    return run;
  }
  const std::optional<std::string> connect = Cp932ToUtf8(connectCp932);
  if (!connect) {
    run.status = Status::Refused("接続文字列に Shift-JIS として読めない文字が含まれているため、実行しませんでした。");
    return run;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point counted = start;
  // On this thread: it also withdraws a cancel left over from an earlier run.
  connection.Close();
  run.started = true;
  RunDialog::Run(
      parent,
      [&] {
        run.status = connection.Open(*connect, *sql, run.result);
        // The store holds every row once Open returns: the count is there now.
        counted = Clock::now();
      },
      [&connection] { connection.Cancel(); });
  run.elapsed = counted - start;
  return run;
}

}  // namespace vintrel
