// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding text in a held result as the user types it: values are compared after Unicode NFKC
// (so full-width and half-width forms match alike) and ASCII case folding.
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/result_store.h"

namespace vintrel {

// Folds texts into the form they are compared in. Keeps a buffer, so that folding millions of
// values allocates once; one folder per thread.
class SearchFolder {
 public:
  // The folded form of `utf8`, valid until the next call.
  std::string_view Fold(std::string_view utf8);
  // Whether `utf8` folded holds `folded` (a folded, non-empty text).
  bool Holds(std::string_view utf8, std::string_view folded);

 private:
  std::string buffer_;
};

// The folded form of `utf8`, to search for.
std::string FoldForSearch(std::string_view utf8);

// Of `candidates` (fetch numbers, kept in their order), the records with a value holding
// `folded` (FoldForSearch's form, not empty) in any field; NULL holds nothing. With
// `groupedNumbers`, a number also holds what the text the grid shows of it holds
// (browse/number_display.h), so that "1,250" finds 1250000. Nothing once `stop` is set: the
// caller has moved on.
std::optional<std::vector<std::uint32_t>> RecordsHolding(const ResultStore& store,
                                                         std::span<const std::uint32_t> candidates,
                                                         std::string_view folded, const std::atomic<bool>& stop,
                                                         bool groupedNumbers = false);

struct CellPosition {
  std::size_t row = 0;  // as shown
  std::size_t col = 0;  // field position
  bool operator==(const CellPosition&) const = default;
};

// The first cell shown after `from` (before it when not `forward`) in reading order, row by
// row and across the fields by position, going round past the end, whose value holds `folded`;
// `from` itself comes last. Nothing when no cell does. `groupedNumbers` as for RecordsHolding.
std::optional<CellPosition> FindCell(const ResultStore& store, std::string_view folded, CellPosition from, bool forward,
                                     bool groupedNumbers = false);

}  // namespace vintrel
