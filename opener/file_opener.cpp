// SPDX-License-Identifier: GPL-3.0-or-later
#include "opener/file_opener.h"

namespace vintrel {
namespace {

// Builds the text shown when opening a file fails, from a result code and the path. ReasonText
// gives a fixed sentence for a known failure and an empty view for other values, such as 4 or
// kStarted; KanrenBootMessage treats that empty view as having nothing to say. The views point at
// string literals, so they stay valid after the call.
std::string_view ReasonText(int result) {
  using namespace open_result;
  switch (result) {
    case kOutOfResources:
      return "オペレーティングシステムは、メモリリソースが不足しています。";
    case kFileNotFound:
      return "指定されたファイルが見つかりません。";
    case kPathNotFound:
      return "指定されたパスが見つかりません。";
    case kAccessDenied:
      return "オペレーティングシステムは、指定されたファイルに対してアクセスを拒絶しました。";
    case kOutOfMemory:
      return "処理を完了するための十分なメモリが確保できませんでした。";
    case kBadFormat:
      return "無効な実行形式ファイルです。";
    case kShare:
      return "シェアリング侵害が発生しました。";
    case kAssocIncomplete:
      return "不完全、もしくは無効なファイル名結合が行なわれました。";
    case kDdeTimeout:
      return "DDE トランザクション処理は時間切れのため完了しませんでした。";
    case kDdeFail:
      return "DDE トランザクション処理は失敗しました。";
    case kDdeBusy:
      return "他の DDE トランザクションが処理されつつあるため DDE 処理は完了しませんでした。";
    case kNoAssoc:
      return "ファイル拡張子と関連していたアプリケーションが見つかりません。";
    case kDllNotFound:
      return "指定されたダイナミック・リンク・ライブラリが見つかりません。";
    default:
      return {};
  }
}

}  // namespace

std::string KanrenBootMessage(int result, std::string_view path) {
  const std::string_view reason = ReasonText(result);
  // Without this return, a success would still produce the error heading and the path.
  if (reason.empty()) return {};
  std::string message = "起動エラー\r\r[";
  message += path;
  message += "]\r\r";
  message += reason;
  return message;
}

}  // namespace vintrel
