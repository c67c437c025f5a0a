// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/background_filter.h"

#include "browse/search_text.h"

namespace vintrel {

// Runs RecordsHolding as the job's work: the candidates and the folded text move into it, while
// the store is captured by reference and must outlive the worker's run.
void BackgroundFilter::Start(const ResultStore& store, std::vector<std::uint32_t> candidates, std::string folded,
                             bool groupedNumbers, Done done) {
  job_.Start(
      [&store, candidates = std::move(candidates), folded = std::move(folded), groupedNumbers](
          const std::atomic<bool>& stop) { return RecordsHolding(store, candidates, folded, stop, groupedNumbers); },
      std::move(done));
}

}  // namespace vintrel
