// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Filters a held result's records on a worker thread, one filter at a time: a new one stops the
// one before, so that typing stays responsive however large the result.
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "query/result_store.h"

namespace vintrel {

class BackgroundFilter : public QObject {
  Q_OBJECT

 public:
  using Done = std::function<void(std::vector<std::uint32_t> kept)>;

  explicit BackgroundFilter(QObject* parent = nullptr) : QObject(parent) {}
  ~BackgroundFilter() override { Stop(); }
  BackgroundFilter(const BackgroundFilter&) = delete;
  BackgroundFilter& operator=(const BackgroundFilter&) = delete;

  // Keeps those of `candidates` (fetch numbers) holding `folded` (search_text.h), in their
  // order; `done` gets them on this object's thread, unless Stop or another Start comes first.
  // `store` must not change until then (the caller stops the filter before it does).
  void Start(const ResultStore& store, std::vector<std::uint32_t> candidates, std::string folded, Done done);
  // Stops the filter under way, if any, and waits for its thread.
  void Stop();
  // Waits for the filter under way, if any, and hands its records to `done` now.
  void Finish();
  bool Running() const { return running_; }

 private:
  // Hands the records of filter `generation` to `done_`, if it is still the one wanted.
  void Deliver(std::uint64_t generation);

  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::uint64_t generation_ = 0;
  bool running_ = false;
  Done done_;
  std::mutex mutex_;  // guards kept_, which the worker fills
  std::optional<std::vector<std::uint32_t>> kept_;
};

}  // namespace vintrel
