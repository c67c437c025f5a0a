// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing the catalogue in the catalogue file format.
#include <functional>
#include <string>
#include <string_view>

#include "catalogue/model.h"

namespace vintrel {

// Receives the content in pieces; returns false to stop.
using ByteSink = std::function<bool(std::string_view)>;

// The file content, one block per query of every category but the placeholder, handed to
// `sink` in pieces of about a megabyte so that a large catalogue is never held twice.
bool FormatCatalogue(const QPCatalogue& catalogue, const ByteSink& sink);
// The whole content at once.
std::string FormatCatalogue(const QPCatalogue& catalogue);

}  // namespace vintrel
