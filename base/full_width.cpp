// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/full_width.h"

namespace vintrel {

bool HasFullWidthForms(std::string_view text) {
  // U+3000 is E3 80 80; U+FF01–U+FF3F are EF BC 81–BF and U+FF40–U+FF5E are EF BD 80–9E.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(text[i + 1]);
    const auto c = static_cast<unsigned char>(text[i + 2]);
    if (a == 0xE3 && b == 0x80 && c == 0x80) return true;
    if (a == 0xEF && b == 0xBC && c >= 0x81 && c <= 0xBF) return true;
    if (a == 0xEF && b == 0xBD && c >= 0x80 && c <= 0x9E) return true;
  }
  return false;
}

}  // namespace vintrel
