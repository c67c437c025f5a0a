// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/param_lists.h"

#include <algorithm>

namespace vintrel {

// Runs each list load on a thread of its own and files the answer under its row. Load creates a
// job and marks the row Loading; the worker uses only its job and its copy of the request, then
// queues Finished, which joins the thread, removes the job and stores the list. jobs_ and lists_
// have no lock, so the methods must be called on this object's thread.
ParamLists::ParamLists(QObject* parent) : QObject(parent) {}

ParamLists::~ParamLists() {
  // All the flags are raised before the first join, so the loads wind down side by side.
  for (const auto& job : jobs_) job->stop = true;
  for (const auto& job : jobs_) job->thread.join();
}

void ParamLists::Load(int row, const RunRequest& request) {
  Stop(row);
  auto job = std::make_unique<Job>();
  job->row = row;
  job->connection.SetTimeouts(timeoutSeconds_, timeoutSeconds_);
  // Stays valid when the unique_ptr moves into jobs_: the Job itself keeps its address.
  Job* running = job.get();
  // The thread posts its list to this object's thread; a post to an object already gone is
  // dropped, and the destructor waits for the thread before that.
  job->thread = std::thread([this, running, request] {
    ParamList list = LoadParamList(running->connection, request, &running->stop);
    QMetaObject::invokeMethod(
        this, [this, running, list = std::move(list)]() mutable { Finished(running, std::move(list)); },
        Qt::QueuedConnection);
  });
  jobs_.push_back(std::move(job));
  lists_[row] = ParamList{ParamList::State::Loading, {}, 0, {}};
  emit changed(row);
}

void ParamLists::Finished(Job* job, ParamList list) {
  const auto found = std::find_if(jobs_.begin(), jobs_.end(), [job](const auto& j) { return j.get() == job; });
  if (found == jobs_.end()) return;
  const int row = job->row;
  // Posting this call was the thread's last act, so the wait is short; erasing a job whose thread
  // is still joinable would end the program.
  job->thread.join();
  jobs_.erase(found);
  // The row was dropped or loaded anew meanwhile: this late answer must not overwrite it.
  if (row < 0) return;
  lists_[row] = std::move(list);
  emit changed(row);
}

void ParamLists::Stop(int row) {
  for (const auto& job : jobs_) {
    if (job->row != row) continue;
    job->stop = true;
    job->row = -1;
  }
}

void ParamLists::Drop(int row) {
  Stop(row);
  if (lists_.erase(row) > 0) emit changed(row);
}

void ParamLists::DropAll() {
  // The rows are gathered first because Drop erases from lists_, which would break a loop over it.
  std::vector<int> rows;
  for (const auto& [row, list] : lists_) rows.push_back(row);
  for (int row : rows) Drop(row);
}

const ParamList& ParamLists::List(int row) const {
  static const ParamList kNotLoaded;
  const auto found = lists_.find(row);
  return found == lists_.end() ? kNotLoaded : found->second;
}

FilledLists ParamLists::Filled() const {
  FilledLists filled;
  for (const auto& [row, list] : lists_)
    if (list.state == ParamList::State::Filled) filled[static_cast<std::size_t>(row - 1)] = ListValues(list);
  return filled;
}

}  // namespace vintrel
