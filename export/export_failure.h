// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of an export that could not be saved: which file, then the cause.
#include <string>
#include <string_view>

#include "base/status.h"

namespace vintrel {

// "ファイル <path> を保存できません。" followed by `cause`'s text. The kind stays `cause`'s, except
// that a target the file writer refused (a folder, a device, a file it may not write) is a file
// that could not be saved, not a refused export: StatusKind::Failed. A stopped save
// (SaveStopped()) is returned as it is.
Status ExportFailure(std::string_view path, const Status& cause);

// A save stopped on request before the file was replaced (StatusKind::Cancelled).
inline constexpr std::string_view kSaveStoppedText = "保存を中止しました。";
inline Status SaveStopped() { return Status::Fail(StatusKind::Cancelled, std::string(kSaveStoppedText)); }

}  // namespace vintrel
