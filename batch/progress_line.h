// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one line on a terminal that tells how a batch run goes: the phase, the records fetched so
// far and the time since the start, rewritten in place ("\r") about every 100 ms.
#include <chrono>
#include <cstddef>
#include <string>

namespace vintrel {

class ProgressLine {
 public:
  // Draws on `fd` only when `enabled` (a terminal, and not --quiet).
  ProgressLine(int fd, bool enabled);
  // Clears the line, so that messages after it start on a clean one.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void SetRecords(std::size_t records) { records_ = records; }
  void StartWriting() { writing_ = true; }
  // Rewrites the line with the figures as they are now.
  void Draw();
  void Clear();

 private:
  int fd_;
  bool enabled_;
  bool drawn_ = false;
  bool writing_ = false;
  std::size_t records_ = 0;
  std::chrono::steady_clock::time_point start_;
};

// The line's text: "クエリー実行中  12,345 件取得  経過時間 00:01:05" (UTF-8).
std::string ProgressText(bool writing, std::size_t records, std::chrono::milliseconds elapsed);

}  // namespace vintrel
