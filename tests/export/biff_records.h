// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads back the records of a BIFF2 worksheet, for sheets larger than python3-xlrd reads
// (it stops at 16,384 rows, the old format's own limit).
#include <cstdint>
#include <string>
#include <vector>

namespace vintrel::test {

struct BiffLabel {
  std::uint16_t row = 0;
  std::uint16_t col = 0;
  std::string text;
};

struct BiffSheet {
  bool wellFormed = false;          // BOF first, EOF last, every record whole
  std::uint16_t dimensionRows = 0;  // DIMENSIONS' last row + 1
  std::uint16_t dimensionCols = 0;  // DIMENSIONS' last column + 1
  std::vector<BiffLabel> labels;
};

inline BiffSheet ParseBiff(const std::string& bytes) {
  auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                  << 8);
  };
  BiffSheet sheet;
  std::size_t at = 0;
  bool sawEof = false;
  while (at + 4 <= bytes.size() && !sawEof) {
    const std::uint16_t id = u16(at), length = u16(at + 2);
    const std::size_t data = at + 4;
    if (data + length > bytes.size()) return sheet;
    if (at == 0 && id != 0x0009) return sheet;
    if (id == 0x0000 && length == 8) {
      sheet.dimensionRows = u16(data + 2);
      sheet.dimensionCols = u16(data + 6);
    } else if (id == 0x0004) {
      const std::size_t n = static_cast<unsigned char>(bytes[data + 7]);
      if (length != n + 8) return sheet;
      sheet.labels.push_back({u16(data), u16(data + 2), bytes.substr(data + 8, n)});
    } else if (id == 0x000A) {
      sawEof = true;
    }
    at = data + length;
  }
  sheet.wellFormed = sawEof && at == bytes.size();
  return sheet;
}

}  // namespace vintrel::test
