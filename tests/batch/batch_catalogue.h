// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folders of a batch test: a catalogue with its SQLite database beside it, the caller's
// folder the program starts in, and a folder for its output.
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/writer.h"
#include "tests/sqlite_db.h"
#include "tests/support/catalogue_builder.h"
#include "tests/test_util.h"

namespace vintrel::test {

// Japanese text, quotes, a comma, CR LF inside a value, NULL beside '', and text CP932 cannot
// hold (two characters written as '?').
inline constexpr const char* kMixedData = R"(
  CREATE TABLE t(ID INTEGER, 名前 TEXT, 備考 TEXT, 更新日 TEXT);
  INSERT INTO t VALUES (1, '山田 "太郎"', 'a,b', '2024-01-01'),
                       (2, 'line1' || char(13, 10) || 'line2', NULL, ''),
                       (3, '한글', '', NULL);
)";

class BatchFolders {
 public:
  BatchFolders() {
    std::filesystem::create_directory(catalogueDir());
    std::filesystem::create_directory(caller());
    std::filesystem::create_directory(output());
  }
  std::filesystem::path catalogueDir() const { return root_ / "カタログ"; }
  std::filesystem::path cataloguePath() const { return catalogueDir() / "VRstartup.txt"; }
  std::filesystem::path caller() const { return root_ / "caller"; }
  std::filesystem::path output() const { return root_ / "out"; }
  void WriteCatalogue(const QPCatalogue& catalogue) const { WriteAll(cataloguePath(), FormatCatalogue(catalogue)); }

 private:
  TempDir root_;
};

}  // namespace vintrel::test
