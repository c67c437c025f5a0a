#include "catalogue/model.h"

#include <utility>

namespace vintrel {

void QPCatalogue::InitCatalogue() {
  data_.assign(1, QPData{});
  data_[0].Queries.assign(1, QPRec{});
  index_.clear();
}

void QPCatalogue::AddQuery(const std::string& categoryName, QPRec query) {
  if (categoryName.empty()) return;
  auto [it, added] = index_.try_emplace(categoryName, data_.size());
  if (added) {
    data_.push_back(QPData{categoryName, {}});
  }
  data_[it->second].Queries.push_back(std::move(query));
}

}  // namespace vintrel
