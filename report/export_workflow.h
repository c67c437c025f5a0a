// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving a run's records to a file in one of the export formats (export/export_format.h) as the
// database delivers them, through the file writer (base/file_writer.h): a failed or interrupted
// save leaves any old file whole and no half file. A held result is saved by ExportResult.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/status.h"
#include "export/export_format.h"
#include "export/record_writer.h"
#include "query/connection.h"
#include "records/result_store.h"
#include "report/run_workflow.h"

namespace vintrel {

// The records of a run written to a file as they are fetched (a RecordSink for
// RunCallbacks::records), so that memory does not grow with the result: each batch goes to a
// writing thread of its own while the next is fetched, a few batches at most waiting. The
// limits are met as the records come: past them the writing stops with the format's refusal.
class ExportStream : public RecordSink {
 public:
  // A format no row has fails at once with UnknownFormat.
  ExportStream(ExportFormat format, std::string path, const ExportContext& context);
  ~ExportStream() override;  // unfinished: no new file, any old one whole
  void Records(ResultStore& store) override;
  bool Failed() const override { return failed_.load(); }

  // After the run succeeded: writes `rest` (the records the run still held; it keeps none) and
  // finishes the file, unless the writing failed before. A stop abandons it as in ExportResult.
  ExportOutcome Finish(ResultStore& rest, SaveStop& stop);
  // The records written so far.
  std::size_t records() const { return records_.load(); }

 private:
  void Write(const ResultStore& store);
  void Queue(ResultStore batch);
  // Ends the writing thread once the batches queued are written.
  void EndWriting();
  ExportOutcome Outcome(Status status) const;

  std::unique_ptr<RecordWriter> writer_;
  bool begun_ = false;
  Status status_ = Status::Ok();
  std::atomic<bool> failed_{false};
  std::atomic<std::size_t> records_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ResultStore> queued_;  // guarded by mutex_
  bool ended_ = false;              // guarded by mutex_: no batch comes any more
  std::thread writing_;
};

struct StreamedExport {
  RunOutcome run;  // its result holds no records
  // Not Ok when the writing failed or was refused, the run then cancelled for it; otherwise
  // meaningful once the run succeeded.
  ExportOutcome saved;
  std::size_t records = 0;  // written
};

// Runs `request` as ExecuteRun does, writing its records to `path` in `format` as they come,
// for a result `context` describes. A format no row has is UnknownFormat in `saved`, and nothing is run.
// The finishing step waits through `callbacks.wait` as the run does, with `callbacks.stop`
// honoured up to the moment the file replaces the old one. A sink in `callbacks.records` sees
// every batch, the last one too, before the file's writer takes it.
StreamedExport RunAndExport(Connection& connection, const RunRequest& request, RunCallbacks callbacks,
                            ExportFormat format, const std::string& path, const ExportContext& context);

// The warning after a save that wrote `count` characters as '?' (UTF-8).
std::string ReplacedCharactersText(std::size_t count);

// The warning after an xlsx save that cut `count` texts to what a cell holds (UTF-8).
std::string CutTextsText(std::size_t count);

}  // namespace vintrel
