#pragma once
// The text of an export that could not be saved: which file, then the cause.
#include <string_view>

#include "base/status.h"

namespace vintrel {

// "ファイル <path> を保存できません。" followed by `cause`'s text; the kind stays `cause`'s.
Status ExportFailure(std::string_view path, const Status& cause);

}  // namespace vintrel
