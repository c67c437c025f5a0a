#include "export/export_failure.h"

#include <string>

namespace vintrel {

Status ExportFailure(std::string_view path, const Status& cause) {
  return Status::Fail(cause.kind(), "ファイル " + std::string(path) + " を保存できません。" + cause.message());
}

}  // namespace vintrel
