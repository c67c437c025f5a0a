// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A format the program does not have, for the tests that add a row to the format table and see
// it reach the window's menu and vintrel-batch's options: UTF-8 texts separated by tabs, one
// line per record after the field names, NULL as nothing.
#include <string>
#include <string_view>
#include <vector>

#include "base/file_writer.h"
#include "export/export_failure.h"
#include "export/export_format.h"

namespace vintrel::test {

class TabSeparatedWriter : public RecordWriter {
 public:
  explicit TabSeparatedWriter(std::string path) : path_(std::move(path)) {}
  Status Begin(const ResultStore& store) override {
    if (Status opened = file_.Open(path_); !opened) return ExportFailure(path_, opened);
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < store.FieldCount(); ++i) names.push_back(store.Field(i).name);
    Line(names);
    return Status::Ok();
  }
  Status Add(const ResultStore& store, std::size_t first, std::size_t end) override {
    for (std::size_t r = first; r < end; ++r) {
      store.Row(r, texts_);
      Line(texts_);
    }
    return Status::Ok();
  }
  Status Finish(SaveStop& stop) override {
    if (Status written = file_.Write(text_); !written) return ExportFailure(path_, written);
    return stop.Replace([&] { return file_.Commit(); });
  }

 private:
  void Line(const std::vector<std::string_view>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) (text_ += i ? "\t" : "") += texts[i];
    text_ += '\n';
  }

  std::string path_;
  FileWriter file_;
  std::string text_;
  std::vector<std::string_view> texts_;
};

inline constexpr ExportFormat kTabSeparated{"tsv"};

// Adds the tab-separated row after the program's own.
inline Status AddTabSeparatedFormat() {
  return AddExportFormat(
      {kTabSeparated, "TSV形式で保存(&T)", "Tsv", "TSVファイル (*.tsv)", ".tsv", "--tsv",
       "タブ区切り（UTF-8）で保存する", [](const ResultStore&) { return Status::Ok(); },
       [](const std::string& path, const ExportContext&) { return std::make_unique<TabSeparatedWriter>(path); },
       false});
}

}  // namespace vintrel::test
