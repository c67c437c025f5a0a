// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/number_display.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "base/ascii_case.h"

namespace vintrel {
namespace {

// Turns a number's database text into the text the grid shows. ShownNumber picks the treatment by
// kind and hands the digits to Grouped, whose empty result means "not a plain number" and makes
// the caller fall back to an ungrouped text. ShownNumber does not consult GroupsDigits, so a
// caller that wants years left alone has to ask both.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `text` as "[-+]digits[.digits]" with a comma between every three digits of the whole part;
// empty when it is not of that form.
std::string Grouped(std::string_view text) {
  std::size_t begin = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) begin = 1;
  // With no point, find gives npos and min turns it into the text's size, so the whole part runs
  // to the end and the last append adds nothing.
  const std::size_t point = std::min(text.find('.'), text.size());
  const std::string_view whole = text.substr(begin, point - begin);
  if (whole.empty() || !std::all_of(whole.begin(), whole.end(), IsDigit)) return {};
  if (point < text.size()) {
    const std::string_view fraction = text.substr(point + 1);
    if (fraction.empty() || !std::all_of(fraction.begin(), fraction.end(), IsDigit)) return {};
  }
  std::string out;
  out.reserve(text.size() + whole.size() / 3);
  out.append(text.substr(0, begin));
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A comma goes where a multiple of three digits remains: "1250000" gets one before i = 1 (6
    // left) and i = 4 (3 left). Without i > 0, "250" would start with a comma.
    if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(whole[i]);
  }
  out.append(text.substr(point));
  return out;
}

}  // namespace

bool GroupsDigits(const FieldInfo& field) {
  // "year", or "YEAR(4)" as SQLite keeps a declaration.
  const std::string_view type = field.declaredType;
  return !EqualsAsciiNoCase(type.substr(0, std::min(type.find('('), type.size())), "year");
}

std::string ShownNumber(std::string_view text, ValueKind kind) {
  switch (kind) {
    case ValueKind::Integer:
    case ValueKind::Decimal: {
      std::string grouped = Grouped(text);
      return grouped.empty() ? std::string(text) : grouped;
    }
    case ValueKind::Float: {
      double value = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      // from_chars stops at the first character it cannot use and also reads "nan" and "inf",
      // hence the checks on `end` and isfinite.
      if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::string(text);
      // Ample for any double's shortest text.
      std::array<char, 32> buffer{};
      const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
      const std::string_view shortest(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
      std::string grouped = Grouped(shortest);
      return grouped.empty() ? std::string(shortest) : grouped;
    }
    default:
      return std::string(text);
  }
}

}  // namespace vintrel
