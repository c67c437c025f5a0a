// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A block of the result as the clipboard carries it: tab-separated text, and the same cells as
// an HTML table, so that a paste into a spreadsheet keeps the columns.
#include <cstddef>
#include <string>
#include <vector>

#include "records/result_store.h"

namespace vintrel {

struct CellBlock {
  std::vector<std::size_t> records;  // record numbers, in the order they are written
  std::vector<std::size_t> fields;   // field positions, in the order they are written
  bool withNames = false;            // a first row of the fields' names
};

// Every row ended by CR LF, cells joined by a tab. A text holding a tab, CR, LF or '"' is
// quoted with '"' and its quotes doubled; NULL is an empty cell, as the empty text is.
std::string CellBlockAsTsv(const ResultStore& store, const CellBlock& block);

// A UTF-8 HTML document of one table: the names as <th> cells, the values as <td> cells with
// &, <, > and '"' escaped and line ends as <br>; NULL is an empty cell. The names, and every
// value the typed workbook would write as text (a text, a binary, a timestamp with its zone, a
// number it cannot hold), are marked as text, so that a spreadsheet keeps "00123" and "1-2" as
// they are; numbers, booleans, dates and times are left for it to read as such.
std::string CellBlockAsHtml(const ResultStore& store, const CellBlock& block);

}  // namespace vintrel
