// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing an export file from records handed on in slices, in the order they come: the same
// bytes whether the slices come from a held result or straight from the database while it
// delivers them (ResultStore::HandRecordsTo).
#include <atomic>
#include <cstddef>
#include <functional>

#include "base/status.h"
#include "export/save_stop.h"
#include "records/result_store.h"

namespace vintrel {

class RecordWriter {
 public:
  virtual ~RecordWriter() = default;  // unfinished: no new file, any old one whole

  // Once, before any record: `store` holds the fields in the positions to write. Refused
  // (StatusKind::Refused, the format's text) when the format holds fewer fields; otherwise
  // opening the file.
  virtual Status Begin(const ResultStore& store) = 0;
  // Records `first` to `end` - 1 of `store`, which holds the fields given to Begin. The first
  // call holds at least kFirstBatchRecords records, or all there are. Refused once the records
  // pass what the format holds.
  virtual Status Add(const ResultStore& store, std::size_t first, std::size_t end) = 0;
  // After the last record: the file replaces the target, through `stop`'s Replace. Once a stop
  // is requested the save is abandoned as SaveStopped() (export_failure.h) at its next step.
  virtual Status Finish(SaveStop& stop) = 0;

  // Characters written as '?' because CP932 cannot hold them.
  std::size_t replaced() const { return replaced_; }
  // Texts cut to what a cell holds.
  std::size_t cut() const { return cut_; }
  // XLS: filling the sheet failed part of the way (memory); the file is still written with
  // the cells before it.
  const Status& filled() const { return filled_; }
  // Ok, or why the chart the writer was given is not in the file (the records are).
  const Status& chartLeftOut() const { return chartLeftOut_; }

 protected:
  std::size_t replaced_ = 0;
  std::size_t cut_ = 0;
  Status filled_ = Status::Ok();
  Status chartLeftOut_ = Status::Ok();
};

// Hands every record of `store` to `writer` in slices, from Begin to Finish. After Begin and
// after each slice, `progress` (when given) gets the count written so far: once it is the
// store's count, the store is read no more. Once a stop is requested, the save is abandoned at
// the next slice as SaveStopped().
Status WriteHeld(RecordWriter& writer, const ResultStore& store, SaveStop& stop,
                 const std::function<void(std::size_t records)>& progress = {});

}  // namespace vintrel
