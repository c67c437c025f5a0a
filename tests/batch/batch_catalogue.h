#pragma once
// The folders of a batch test: a catalogue with its SQLite database beside it, the caller's
// folder the program starts in, and a folder for its output.
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/writer.h"
#include "tests/sqlite_db.h"
#include "tests/test_util.h"

namespace vintrel::test {

struct ParamSpec {
  const char* name;
  const char* value;  // initial and current
};

// A query; texts are UTF-8 here and CP932 in the record. `sql` holds lines separated by '\n'.
inline QPRec MakeQuery(const char* title, std::vector<ParamSpec> params, std::string_view sql,
                       const std::string& connect = "Provider=SQLite;Data Source=data.db") {
  QPRec query;
  query.Title = Sj(title);
  query.Connect = Sj(connect);
  for (const ParamSpec& p : params) query.Params.push_back({Sj(p.name), Sj("備考"), Sj(p.value), Sj(p.value)});
  for (std::string_view rest = sql; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    query.SqlText += Sj(rest.substr(0, end)) + "\r";
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return query;
}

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
