// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Filters a held result's records on a worker thread, one filter at a time: a new one stops the
// one before, so that typing stays responsive however large the result.
#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/background_job.h"
#include "records/result_store.h"

namespace vintrel {

class BackgroundFilter : public QObject {
  Q_OBJECT

 public:
  using Done = std::function<void(std::vector<std::uint32_t> kept)>;

  explicit BackgroundFilter(QObject* parent = nullptr) : QObject(parent) {}

  // Keeps those of `candidates` (fetch numbers) holding `folded` (RecordsHolding), in their
  // order; `done` gets them on this object's thread, unless Stop or another Start comes first.
  // `store` must not change until then (the caller stops the filter before it does).
  void Start(const ResultStore& store, std::vector<std::uint32_t> candidates, std::string folded, bool groupedNumbers,
             Done done);
  // Stops the filter under way, if any, and waits for its thread.
  void Stop() { job_.Stop(); }
  // Waits for the filter under way, if any, and hands its records to `done` now.
  void Finish() { job_.Finish(); }
  bool Running() const { return job_.Running(); }

 private:
  BackgroundJob<std::vector<std::uint32_t>> job_;
};

}  // namespace vintrel
