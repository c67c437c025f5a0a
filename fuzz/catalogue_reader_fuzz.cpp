// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a catalogue file: no crash, no hang, no leak, and the catalogue keeps its shape.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "catalogue/reader.h"
#include "catalogue/writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool complete = data[0] & 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  vintrel::QPCatalogue cat;
  vintrel::ParseCatalogue(bytes, cat, complete);
  if (cat[0].Category != "" || cat[0].Queries.size() != 1) std::abort();
  for (std::size_t c = 1; c < cat.size(); ++c)
    if (cat[c].Category.empty() || cat[c].Queries.empty()) std::abort();

  // A saved catalogue reads back with the same categories and queries.
  vintrel::QPCatalogue again;
  vintrel::ParseCatalogue(vintrel::FormatCatalogue(cat), again);
  if (again.size() != cat.size()) std::abort();
  for (std::size_t c = 0; c < cat.size(); ++c)
    if (again[c].Category != cat[c].Category || again[c].Queries.size() != cat[c].Queries.size()) std::abort();
  return 0;
}
