#pragma once
// Reading the catalogue file format into the catalogue.
#include <string_view>

#include "catalogue/model.h"

namespace vintrel {

// One "[parameter]" line's value (the bytes after the tag) cut into its four fields.
QPParam ParseParameterLine(std::string_view value);

// Adds the query of every block in `bytes` to `catalogue`, in file order. The content never
// fails; a 0x1A byte ends it. When `complete` is false the bytes are what could be read
// before a read error, and the block still open at their end is dropped.
void ParseCatalogue(std::string_view bytes, QPCatalogue& catalogue, bool complete = true);

}  // namespace vintrel
