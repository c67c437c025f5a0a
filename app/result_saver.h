// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's saves: the export workflow on a worker thread behind the run dialog ("保存中",
// the records saved of all, the elapsed time, "キャンセル"). A cancel that comes in time leaves
// the old file whole; a save cancelled inside libxlsxwriter's closing step, which cannot be
// interrupted, finishes in the background (writing nothing) and is waited for before the next
// save and when the saver goes.
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "records/result_store.h"
#include "report/export_workflow.h"

namespace vintrel {

class ResultSaver {
 public:
  ResultSaver() = default;
  ~ResultSaver();
  ResultSaver(const ResultSaver&) = delete;
  ResultSaver& operator=(const ResultSaver&) = delete;

  struct Outcome {
    ExportOutcome saved;
    bool cancelled = false;  // the old file (if any) stays whole and nothing new is left
  };

  // Saves `store` (as the grid's model holds it) in `format` to `path` for the result `context`
  // describes (its title, its chart), through ExportResult, and returns once the save has ended or was cancelled; the
  // store is no longer read by then.
  Outcome Save(QWidget* parent, const ResultStore& store, ExportFormat format, const std::string& path,
               ExportContext context);

 private:
  struct Shared;
  std::thread worker_;
};

}  // namespace vintrel
