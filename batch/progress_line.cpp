// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/progress_line.h"

#include <unistd.h>

#include <cstdio>

#include "report/progress_text.h"

namespace vintrel {
namespace {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;  // a progress line is not worth an error
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The carriage return starts the line again and the erase sequence drops what a longer text
// before left behind.
constexpr std::string_view kStartOfLine = "\r";
constexpr std::string_view kEraseToEnd = "\x1b[K";

}  // namespace

std::string ProgressText(bool writing, std::size_t records, std::chrono::milliseconds elapsed) {
  const long long ms = elapsed.count();
  char clock[32];
  std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
  return std::string(writing ? "保存中  " : "クエリー実行中  ") + FetchedText(records) + "  経過時間 " + clock;
}

ProgressLine::ProgressLine(int fd, bool enabled)
    : fd_(fd), enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Draw() {
  if (!enabled_) return;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  WriteAll(fd_, std::string(kStartOfLine) + ProgressText(writing_, records_, elapsed) + std::string(kEraseToEnd));
  drawn_ = true;
}

void ProgressLine::Clear() {
  if (!drawn_) return;
  WriteAll(fd_, std::string(kStartOfLine) + std::string(kEraseToEnd));
  drawn_ = false;
}

}  // namespace vintrel
