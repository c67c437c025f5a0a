#pragma once
// How the records fetched so far are told while a run goes on.
#include <cstddef>
#include <string>

namespace vintrel {

// "12,345 件取得" (UTF-8): the count with its digits grouped by threes.
std::string FetchedText(std::size_t records);

}  // namespace vintrel
