// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vintrel {
namespace {

// Gives SystemErrorText errno values and compares the whole returned text: a table of errors with
// Japanese wording of their own, then EXDEV, which has none and must show its number and what
// strerror says.
TEST(SystemErrorText, TellsTheCauseInJapanese) {
  const std::pair<int, const char*> cases[] = {
      {ENOSPC, "ディスクの空き容量が足りません。"},
      {EDQUOT, "ディスクの空き容量が足りません。"},
      {EACCES, "アクセス権がありません。"},
      {EPERM, "アクセス権がありません。"},
      {EROFS, "読み取り専用のファイルシステムです。"},
      {ENOENT, "保存先のフォルダが見つかりません。"},
      {EISDIR, "通常のファイルではありません。"},
      {EFBIG, "ファイルが大きすぎます。"},
      {EIO, "ディスクの読み書きでエラーが発生しました。"},
      {ELOOP, "シンボリックリンクが多すぎるか、循環しています。"},
  };
  // The number is streamed so that a failure names its row.
  for (const auto& [error, text] : cases) EXPECT_EQ(SystemErrorText(error), text) << error;
  // Any other error: its number and the system's words.
  EXPECT_EQ(SystemErrorText(EXDEV),
            "システムエラーが発生しました（エラー番号 " + std::to_string(EXDEV) + ": " + std::strerror(EXDEV) + "）。");
}

}  // namespace
}  // namespace vintrel
