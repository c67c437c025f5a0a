// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One piece of work at a time on a worker thread, its result handed back on the thread that
// started it: a new start stops the one before, so that the window stays responsive however
// long the work is. The work polls `stop` and gives no result once it is set.
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vintrel {

template <typename Result>
class BackgroundJob {
 public:
  using Work = std::function<std::optional<Result>(const std::atomic<bool>& stop)>;
  using Done = std::function<void(Result result)>;

  BackgroundJob() = default;
  ~BackgroundJob() { Stop(); }
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Runs `work`; `done` gets its result on this thread's event loop, unless Stop or another
  // Start comes first. What `work` reads must not change until then.
  void Start(Work work, Done done) {
    Stop();
    stop_ = false;
    running_ = true;
    done_ = std::move(done);
    const std::uint64_t generation = ++generation_;
    thread_ = std::thread([this, work = std::move(work), generation] {
      std::optional<Result> result = work(stop_);
      if (!result) return;
      {
        const std::lock_guard lock(mutex_);
        result_ = std::move(result);
      }
      QMetaObject::invokeMethod(
          &receiver_, [this, generation] { Deliver(generation); }, Qt::QueuedConnection);
    });
  }
  // Stops the work under way, if any, and waits for its thread.
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ++generation_;
    running_ = false;
    const std::lock_guard lock(mutex_);
    result_.reset();
  }
  // Waits for the work under way, if any, and hands its result to `done` now.
  void Finish() {
    if (running_) Deliver(generation_);
  }
  bool Running() const { return running_; }

 private:
  // Hands the result of work `generation` to `done_`, if it is still the one wanted.
  void Deliver(std::uint64_t generation) {
    if (generation != generation_ || !running_) return;
    if (thread_.joinable()) thread_.join();
    std::optional<Result> result;
    {
      const std::lock_guard lock(mutex_);
      result.swap(result_);
    }
    running_ = false;
    if (result) done_(std::move(*result));
  }

  QObject receiver_;  // lives on the starting thread: the results are delivered through it
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::uint64_t generation_ = 0;
  bool running_ = false;
  Done done_;
  std::mutex mutex_;  // guards result_, which the worker fills
  std::optional<Result> result_;
};

}  // namespace vintrel
