// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/export_workflow.h"

#include <new>
#include <optional>

#include "report/run_waiter.h"

namespace vintrel {
namespace {

// Batches fetched and not yet written, at most: the fetching waits beyond them.
constexpr std::size_t kQueuedBatches = 2;

// Hands each batch to the caller's sink, then to the file's.
class BothSinks : public RecordSink {
 public:
  // The order matters: the file's sink takes the records out of the store, so a caller's sink that
  // came second would find it empty.
  BothSinks(RecordSink& first, RecordSink& file) : first_(first), file_(file) {}
  void Records(ResultStore& store) override {
    first_.Records(store);
    file_.Records(store);
  }
  bool Failed() const override { return first_.Failed() || file_.Failed(); }

 private:
  RecordSink& first_;
  RecordSink& file_;
};

// Thrown on the writing thread, it would end the program.
Status OutOfMemory() { return Status::Fail(StatusKind::OutOfMemory, std::string(kSaveOutOfMemoryText)); }

}  // namespace

// For an unknown format failed_ is set before the thread starts, so Write returns before it would
// use the null writer_. The thread runs all the same and ends through EndWriting like any other.
ExportStream::ExportStream(ExportFormat format, std::string path, const ExportContext& context) {
  if (const ExportFormatRow* row = FormatInfo(format)) {
    writer_ = row->writer(path, context);
  } else {
    status_ = UnknownFormat(format);
    failed_ = true;
  }
  writing_ = std::thread([this] {
    for (;;) {
      ResultStore batch;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ended_ || !queued_.empty(); });
        // Leaving only on an empty queue means that batches queued before ended_ was set are still
        // written.
        if (queued_.empty()) return;
        batch = std::move(queued_.front());
        queued_.pop_front();
        changed_.notify_all();
      }
      // Written with the mutex released, so the next batch can be queued meanwhile: up to two wait
      // while a third is being written.
      Write(batch);
    }
  });
}

// A batch already taken from the queue but not begun is dropped too, since Write looks at failed_
// first; one in the middle of its writing is waited for. After Finish the thread is already
// joined, and this only sets flags.
ExportStream::~ExportStream() {
  {
    const std::lock_guard lock(mutex_);
    // Nothing more is written: the file is not finished anyway.
    failed_ = true;
    queued_.clear();
  }
  EndWriting();
}

void ExportStream::EndWriting() {
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }
  if (writing_.joinable()) writing_.join();
}

void ExportStream::Queue(ResultStore batch) {
  std::unique_lock lock(mutex_);
  // With two batches queued, a third waits here until the writing thread takes one. failed_ is
  // part of the condition because after a failure the caller must not wait for room.
  changed_.wait(lock, [&] { return queued_.size() < kQueuedBatches || failed_; });
  if (failed_) return;
  queued_.push_back(std::move(batch));
  changed_.notify_all();
}

void ExportStream::Write(const ResultStore& store) {
  if (failed_) return;
  Status status = Status::Ok();
  try {
    // Begin waits for the first batch because it is given a store with the fields and the first
    // records.
    if (!begun_) {
      begun_ = true;
      status = writer_->Begin(store);
    }
    if (status) status = writer_->Add(store, 0, store.RecordCount());
  } catch (const std::bad_alloc&) {
    status = OutOfMemory();
  }
  if (status) {
    records_ += store.RecordCount();
    return;
  }
  // Set under the mutex, so that Queue cannot test failed_, miss the notification and then sleep
  // on.
  const std::lock_guard lock(mutex_);
  status_ = std::move(status);
  failed_ = true;
  // The fetching may be waiting for room in the queue.
  changed_.notify_all();
}

void ExportStream::Records(ResultStore& store) {
  if (!failed_) Queue(store.TakeRecords());
}

ExportOutcome ExportStream::Outcome(Status status) const {
  return writer_ ? OutcomeOf(*writer_, std::move(status)) : ExportOutcome{std::move(status)};
}

ExportOutcome ExportStream::Finish(ResultStore& rest, SaveStop& stop) {
  // Queued even when it holds no records, so a result without rows still reaches Begin before the
  // writer's Finish.
  if (!failed_) Queue(rest.TakeRecords());
  // Once the thread is joined, status_ and writer_ are used by this thread alone and need no lock.
  EndWriting();
  if (failed_) return Outcome(status_);
  try {
    return Outcome(writer_->Finish(stop));
  } catch (const std::bad_alloc&) {
    return Outcome(OutOfMemory());
  }
}

StreamedExport RunAndExport(Connection& connection, const RunRequest& request, RunCallbacks callbacks,
                            ExportFormat format, const std::string& path, const ExportContext& context) {
  StreamedExport result;
  // Nothing to write with: the query is not run for it.
  if (!FormatInfo(format)) {
    result.saved.status = UnknownFormat(format);
    return result;
  }
  ExportStream stream(format, path, context);
  SaveStop stop(callbacks.stop);
  RecordSink* const also = callbacks.records;
  std::optional<BothSinks> both;
  if (also) both.emplace(*also, stream);
  callbacks.records = both ? static_cast<RecordSink*>(&*both) : &stream;
  result.run = ExecuteRun(connection, request, callbacks);
  // The last batch stays in the run's result instead of going through the sink, so the caller's
  // sink gets it here, before Finish takes the records away.
  if (also && result.run.status) also->Records(result.run.result);
  // Asked before the run's status, because a failed writing can also end the run, and the save's
  // own failure has to be reported. When only the run failed, neither branch is taken and the
  // stream's destructor abandons the file.
  if (stream.Failed()) {
    result.saved = stream.Finish(result.run.result, stop);
  } else if (result.run.status) {
    const RunWaiter& wait = callbacks.wait ? callbacks.wait : RunWaiter(WaitOnWorkerThread);
    wait([&] { result.saved = stream.Finish(result.run.result, stop); }, [] {}, [] {});
  }
  result.run.result = ResultStore();
  result.records = stream.records();
  return result;
}

std::string ReplacedCharactersText(std::size_t count) {
  return "Shift-JISで表せない文字が " + std::to_string(count) + " 文字あったため、「?」に置き換えて保存しました。";
}

std::string CutTextsText(std::size_t count) {
  return "Excelのセルに入りきらない長い文字列が " + std::to_string(count) +
         " 件あったため、32767 文字までに切り詰めて保存しました。";
}

}  // namespace vintrel
