// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The database lists of the selected query's parameters: each loaded on a worker thread of its
// own through the run command's path while the window goes on, kept until it is dropped.
#include <QObject>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "query/connection.h"
#include "report/param_list.h"
#include "report/run_workflow.h"

namespace vintrel {

class ParamLists : public QObject {
  Q_OBJECT
 public:
  explicit ParamLists(QObject* parent = nullptr);
  // Cancels the loads under way and waits for their threads.
  ~ParamLists() override;

  // Whole seconds, as the run command's connection: the loads started from now on keep to them.
  void SetTimeouts(int seconds) { timeoutSeconds_ = seconds; }

  // Starts loading row `row`'s list (a load under way for it is dropped); it is Loading at once.
  void Load(int row, const RunRequest& request);
  // Forgets row `row`'s list, cancelling its load.
  void Drop(int row);
  void DropAll();

  const ParamList& List(int row) const;
  // The values of the lists that are filled, by parameter position (row - 1).
  FilledLists Filled() const;

 signals:
  // Row `row`'s list changed: loading, filled, failed or dropped.
  void changed(int row);

 private:
  struct Job {
    int row;
    std::atomic<bool> stop{false};
    Connection connection;
    std::thread thread;
  };

  void Finished(Job* job, ParamList list);
  void Stop(int row);

  int timeoutSeconds_ = 180;
  std::map<int, ParamList> lists_;
  std::vector<std::unique_ptr<Job>> jobs_;  // a dropped job runs on with row -1 until it ends
};

}  // namespace vintrel
