// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/grouped_count.h"

namespace vintrel {

// Copies the decimal digits from left to right, putting a comma wherever a multiple of three
// digits is left.
std::string GroupedCount(std::uintmax_t count) {
  const std::string digits = std::to_string(count);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Without i > 0, 123 would become ",123"; 12345 gets its comma at i = 2, with three digits
    // left.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

}  // namespace vintrel
