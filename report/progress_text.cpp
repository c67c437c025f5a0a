#include "report/progress_text.h"

namespace vintrel {

std::string FetchedText(std::size_t records) {
  const std::string digits = std::to_string(records);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped + " 件取得";
}

}  // namespace vintrel
