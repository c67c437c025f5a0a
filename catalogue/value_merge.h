// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving a window's catalogue into a file that another changed meanwhile: only the current
// values the window changed go into the file as it is now; the rest of it stays as it is.
#include <cstddef>
#include <string>
#include <vector>

#include "catalogue/model.h"

namespace vintrel {

// A current value changed in the window, named by where it stands (CP932 bytes): the category,
// the query's title and how many queries of that title come before it in the category, the
// parameter's name and how many parameters of that name come before it in the query.
struct ChangedValue {
  std::string category;
  std::string title;
  std::size_t titleOrdinal = 0;
  std::string name;
  std::size_t nameOrdinal = 0;
  std::string value;
  bool operator==(const ChangedValue&) const = default;
};

// The current values of `edited` that differ from those of `loaded`, the catalogue it was
// loaded as (only current values change after loading), in catalogue order.
std::vector<ChangedValue> ChangedValues(const QPCatalogue& loaded, const QPCatalogue& edited);

struct MergedCatalogue {
  QPCatalogue catalogue;
  // The changed values whose query or parameter `current` no longer has: not written.
  std::vector<ChangedValue> unplaced;
};

// `current` with the values changed in `edited` since `loaded` put in their places.
MergedCatalogue MergeChangedValues(QPCatalogue current, const QPCatalogue& loaded, const QPCatalogue& edited);

}  // namespace vintrel
