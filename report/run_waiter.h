// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plain way to wait for a run, for callers without an event loop of their own.
#include <functional>

namespace vintrel {

// A RunWaiter (report/run_workflow.h): runs `work` on a thread of its own and ticks on the
// calling thread about every 100 ms until it has ended. Never calls `cancel` itself.
void WaitOnWorkerThread(const std::function<void()>& work, const std::function<void()>& tick,
                        const std::function<void()>& cancel);

}  // namespace vintrel
