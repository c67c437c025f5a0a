// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/progress_text.h"

namespace vintrel {

std::string GroupedCount(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

std::string FetchedText(std::size_t records) { return GroupedCount(records) + " 件取得"; }

std::string WrittenText(std::size_t written, std::size_t total) {
  return GroupedCount(written) + " 件 / " + GroupedCount(total) + " 件";
}

}  // namespace vintrel
