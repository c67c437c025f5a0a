// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/background_filter.h"

#include "browse/search_text.h"

namespace vintrel {

void BackgroundFilter::Start(const ResultStore& store, std::vector<std::uint32_t> candidates, std::string folded,
                             Done done) {
  job_.Start([&store, candidates = std::move(candidates), folded = std::move(folded)](
                 const std::atomic<bool>& stop) { return RecordsHolding(store, candidates, folded, stop); },
             std::move(done));
}

}  // namespace vintrel
