// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/background_filter.h"

#include "browse/search_text.h"

namespace vintrel {

void BackgroundFilter::Start(const ResultStore& store, std::vector<std::uint32_t> candidates, std::string folded,
                             Done done) {
  Stop();
  stop_ = false;
  running_ = true;
  done_ = std::move(done);
  const std::uint64_t generation = ++generation_;
  thread_ = std::thread([this, &store, candidates = std::move(candidates), folded = std::move(folded), generation] {
    std::optional<std::vector<std::uint32_t>> kept = RecordsHolding(store, candidates, folded, stop_);
    if (!kept) return;
    {
      const std::lock_guard lock(mutex_);
      kept_ = std::move(kept);
    }
    QMetaObject::invokeMethod(
        this, [this, generation] { Deliver(generation); }, Qt::QueuedConnection);
  });
}

void BackgroundFilter::Deliver(std::uint64_t generation) {
  if (generation != generation_ || !running_) return;
  if (thread_.joinable()) thread_.join();
  std::optional<std::vector<std::uint32_t>> kept;
  {
    const std::lock_guard lock(mutex_);
    kept.swap(kept_);
  }
  running_ = false;
  if (kept) done_(std::move(*kept));
}

void BackgroundFilter::Finish() {
  if (running_) Deliver(generation_);
}

void BackgroundFilter::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  ++generation_;
  running_ = false;
  const std::lock_guard lock(mutex_);
  kept_.reset();
}

}  // namespace vintrel
