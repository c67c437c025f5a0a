// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order of a held result's records by one field, as the field's kind reads: numbers as
// numbers (exactly, not as doubles), dates and times in time order, texts by code point.
#include <cstdint>
#include <string_view>
#include <vector>

#include "records/result_store.h"

namespace vintrel {

enum class SortDirection { Ascending, Descending };

// Orders `records` (fetch numbers) by the values of the field at position `col`. Ascending puts
// NULLs first, descending is its exact reverse but for ties, which keep fetch order either way.
void SortRecords(const ResultStore& store, std::size_t col, SortDirection direction,
                 std::vector<std::uint32_t>& records);

// Compares two decimal numbers written as digits with an optional sign and point: <0, 0, >0.
// "1.50" and "1.5" are equal. Texts of another shape compare as equal.
int CompareDecimalTexts(std::string_view a, std::string_view b);

}  // namespace vintrel
