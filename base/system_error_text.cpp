// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace vintrel {

// Groups errno values by cause under fixed sentences, several values sharing one, and builds a
// text only for the rest.
std::string SystemErrorText(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "ディスクの空き容量が足りません。";
    case EACCES:
    case EPERM:
      return "アクセス権がありません。";
    case EROFS:
      return "読み取り専用のファイルシステムです。";
    case ENOENT:
    case ENOTDIR:
      // This speaks of the destination folder, so RestoreInterruptedWrite tests for ENOENT itself
      // when its target or copy is missing.
      return "保存先のフォルダが見つかりません。";
    case EISDIR:
      // A string_view does not convert to std::string implicitly.
      return std::string(kNotARegularFileText);
    case EFBIG:
      return "ファイルが大きすぎます。";
    case EIO:
      return "ディスクの読み書きでエラーが発生しました。";
    case ENAMETOOLONG:
      return "ファイル名が長すぎます。";
    case ELOOP:
      return "シンボリックリンクが多すぎるか、循環しています。";
    case ENOMEM:
      return "メモリが不足しています。";
    default:
      return "システムエラーが発生しました（エラー番号 " + std::to_string(error) + ": " + std::strerror(error) + "）。";
  }
}

}  // namespace vintrel
