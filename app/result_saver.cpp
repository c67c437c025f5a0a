// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/result_saver.h"

#include <condition_variable>
#include <mutex>

#include "app/run_dialog.h"
#include "export/save_stop.h"

namespace vintrel {

// What the window's thread and the save's thread share; the save's thread keeps it alive after
// a cancel has left it to end by itself.
struct ResultSaver::Shared {
  SaveStop stop;
  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<std::size_t> written{0};
  bool storeDone = false;  // the store is read no more
  bool ended = false;
  bool leftBehind = false;  // the dialog went on without waiting for the end
  ExportOutcome outcome;
};

ResultSaver::~ResultSaver() {
  if (worker_.joinable()) worker_.join();
}

ResultSaver::Outcome ResultSaver::Save(QWidget* parent, const ResultStore& store, ExportFormat format,
                                       const std::string& path, ExportContext context) {
  // A save left to finish in the background takes its work file with it before this one starts.
  if (worker_.joinable()) worker_.join();
  const auto shared = std::make_shared<Shared>();
  const std::size_t total = store.RecordCount();
  worker_ = std::thread([shared, &store, format, path, context = std::move(context), total] {
    ExportOutcome outcome = ExportResult(store, format, path, shared->stop, context, [&](std::size_t written) {
      shared->written = written;
      if (written < total) return;
      const std::lock_guard lock(shared->mutex);
      shared->storeDone = true;
      shared->changed.notify_all();
    });
    const std::lock_guard lock(shared->mutex);
    shared->outcome = std::move(outcome);
    shared->storeDone = shared->ended = true;
    shared->changed.notify_all();
  });

  const auto work = [&] {
    std::unique_lock lock(shared->mutex);
    shared->changed.wait(lock, [&] { return shared->ended || shared->leftBehind; });
  };
  // Too late once the file is being replaced: the save then ends as it would have.
  const auto cancel = [&] {
    if (!shared->stop.Request()) return;
    std::unique_lock lock(shared->mutex);
    // The records end within a slice; only libxlsxwriter's closing step may take longer.
    shared->changed.wait(lock, [&] { return shared->storeDone; });
    shared->changed.wait_for(lock, std::chrono::milliseconds(150), [&] { return shared->ended; });
    shared->leftBehind = true;
    shared->changed.notify_all();
  };
  const auto tick = [&] {
    if (RunDialog* dialog = RunDialog::Current()) dialog->ShowRecordsWritten(shared->written, total);
  };
  RunDialog::Run(parent, work, cancel, tick, QStringLiteral("保存中"));

  {
    const std::lock_guard lock(shared->mutex);
    if (!shared->ended) return {{}, true};
  }
  worker_.join();
  const bool stopped = shared->outcome.status.kind() == StatusKind::Cancelled;
  return {std::move(shared->outcome), stopped};
}

}  // namespace vintrel
