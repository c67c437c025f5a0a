// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/xlsx_cells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/ascii_case.h"

namespace vintrel {
namespace {

// Excel rounds a number to 15 significant digits.
constexpr std::size_t kMaxSignificantDigits = 15;

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes
};

// The character `s` starts with; a byte that starts no valid sequence counts as one character.
CodePoint NextCodePoint(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || n > s.size()) return {0xFFFD, 1};
  if (n == 1) return {c, 1};
  char32_t value = c & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    const auto t = static_cast<unsigned char>(s[i]);
    if ((t & 0xC0) != 0x80) return {0xFFFD, 1};
    value = (value << 6) | (t & 0x3F);
  }
  return {value, n};
}

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F900 && c <= 0x1F9FF) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `n` digits at the front of `s`, as a number; -1 when they are not there.
int Digits(std::string_view s, std::size_t n) {
  if (s.size() < n) return -1;
  int value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsDigit(s[i])) return -1;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

std::optional<double> ParseDouble(std::string_view s) {
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// A number written as [-+]digits[.digits][e[-+]digits] (libsqlite3 writes a REAL with an
// exponent below 1e-4 and from 1e15 on), when its digits before the exponent hold at most 15
// significant ones.
std::optional<double> PlainNumber(std::string_view s) {
  std::string_view body = s;
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) body.remove_prefix(1);
  const std::size_t exponent = body.find_first_of("eE");
  if (exponent != std::string_view::npos) {
    std::string_view power = body.substr(exponent + 1);
    if (!power.empty() && (power[0] == '-' || power[0] == '+')) power.remove_prefix(1);
    if (power.empty() || !std::all_of(power.begin(), power.end(), IsDigit)) return std::nullopt;
    body = body.substr(0, exponent);
  }
  const std::size_t point = body.find('.');
  std::string_view whole = body.substr(0, point);
  std::string_view part = point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
  if (whole.empty() || (point != std::string_view::npos && part.empty())) return std::nullopt;
  if (!std::all_of(whole.begin(), whole.end(), IsDigit) || !std::all_of(part.begin(), part.end(), IsDigit))
    return std::nullopt;
  // Zeros ending the fraction and zeros leading the number carry no digit of the value.
  while (!part.empty() && part.back() == '0') part.remove_suffix(1);
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  std::size_t significant = whole.size() + part.size();
  if (whole.empty())
    for (std::size_t i = 0; i < part.size() && part[i] == '0'; ++i) --significant;
  if (significant > kMaxSignificantDigits) return std::nullopt;
  return ParseDouble(s[0] == '+' ? s.substr(1) : s);
}

// "HH:MM:SS[.f…]" as a fraction of a day, to the whole second: the sheet shows seconds, and a
// fraction rounded up there would show the next second (or the next day, or a year past 9999).
std::optional<double> DayFraction(std::string_view s) {
  if (s.size() < 8 || s[2] != ':' || s[5] != ':') return std::nullopt;
  const int h = Digits(s, 2);
  const int m = Digits(s.substr(3), 2);
  const int sec = Digits(s.substr(6), 2);
  if (h < 0 || m < 0 || sec < 0 || h > 23 || m > 59 || sec > 59) return std::nullopt;
  if (s.size() > 8) {
    const std::string_view digits = s.substr(9);
    if (s[8] != '.' || digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), IsDigit))
      return std::nullopt;
  }
  return ((h * 60.0 + m) * 60.0 + sec) / 86400.0;
}

// "YYYY-MM-DD" as an Excel serial.
std::optional<long> DateSerial(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  const long serial = ExcelDaySerial(Digits(s, 4), Digits(s.substr(5), 2), Digits(s.substr(8), 2));
  if (serial < 0) return std::nullopt;
  return serial;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(int year, int month, int day) {
  const long y = year - (month <= 2 ? 1 : 0);
  const long era = y / 400;
  const long yoe = y - era * 400;
  const long mp = (month + 9) % 12;
  const long doy = (153 * mp + 2) / 5 + day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

XlsxCell Text() { return {XlsxCellType::Text, 0, false}; }

XlsxCell Number(XlsxCellType type, std::optional<double> value) {
  if (!value) return Text();
  return {type, *value, false};
}

}  // namespace

long ExcelDaySerial(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1) return -1;
  if (day > kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0)) return -1;
  const long serial = DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 31);
  // Excel counts a 29 February 1900 that never was: every day from March 1900 is one later.
  return serial >= 60 ? serial + 1 : serial;
}

XlsxCell XlsxCellFor(std::string_view text, bool null, ValueKind kind) {
  if (null) return {};
  switch (kind) {
    // SQLite keeps whatever a value is in any column: a REAL in an INTEGER column is still a number.
    case ValueKind::Integer:
    case ValueKind::Decimal:
      return Number(XlsxCellType::Number, PlainNumber(text));
    case ValueKind::Float: {
      const std::optional<double> value = ParseDouble(text);
      return Number(XlsxCellType::Number, value && std::isfinite(*value) ? value : std::nullopt);
    }
    case ValueKind::Boolean:
      if (text == "t" || text == "1") return {XlsxCellType::Boolean, 0, true};
      if (text == "f" || text == "0") return {XlsxCellType::Boolean, 0, false};
      return Text();
    case ValueKind::Date: {
      const std::optional<long> day = DateSerial(text);
      return Number(XlsxCellType::Date, day ? std::optional<double>(static_cast<double>(*day)) : std::nullopt);
    }
    case ValueKind::Time:
      return Number(XlsxCellType::Time, DayFraction(text));
    case ValueKind::Timestamp: {
      if (text.size() < 19 || text[10] != ' ') return Text();
      const std::optional<long> day = DateSerial(text.substr(0, 10));
      const std::optional<double> time = DayFraction(text.substr(11));
      if (!day || !time) return Text();
      return {XlsxCellType::DateTime, static_cast<double>(*day) + *time, false};
    }
    case ValueKind::Text:
    case ValueKind::TimestampTz:
    case ValueKind::Binary:
    case ValueKind::Dynamic:
      break;
  }
  return Text();
}

CutText CutToUnits(std::string_view utf8, std::size_t maxUnits) {
  utf8 = utf8.substr(0, utf8.find('\0'));
  // A UTF-8 byte is at most one UTF-16 unit: a short text fits whole.
  if (utf8.size() <= maxUnits) return {utf8, false};
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const CodePoint c = NextCodePoint(utf8.substr(at));
    const std::size_t need = c.value > 0xFFFF ? 2 : 1;
    if (units + need > maxUnits) return {utf8.substr(0, at), true};
    units += need;
    at += c.length;
  }
  return {utf8, false};
}

void AppendXlsxEscapedText(std::string& out, std::string_view utf8) {
  // Most texts hold neither an escape-like '_' nor a non-character: copied as they are.
  if (utf8.find('_') == std::string_view::npos && utf8.find("\xEF\xBF") == std::string_view::npos) {
    out += utf8;
    return;
  }
  const auto isHex = [](char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const std::string_view rest = utf8.substr(at);
    if (rest.size() >= 7 && rest[0] == '_' && rest[1] == 'x' &&
        std::all_of(rest.begin() + 2, rest.begin() + 6, isHex) && rest[6] == '_') {
      out += "_x005F_";
    } else if (rest.starts_with("\xEF\xBF\xBE") || rest.starts_with("\xEF\xBF\xBF")) {
      out += rest[2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
      at += 2;
    } else {
      out += rest[0];
    }
  }
}

std::string XlsxDecimalFormat(int scale) {
  constexpr int kExcelMaxDecimals = 30;
  if (scale < 1) return {};
  return "0." + std::string(static_cast<std::size_t>(std::min(scale, kExcelMaxDecimals)), '0');
}

std::string XlsxSheetName(std::string_view title) {
  std::string name;
  std::size_t chars = 0;
  std::string_view rest = title;
  while (!rest.empty() && chars < kXlsxMaxSheetNameChars) {
    const CodePoint c = NextCodePoint(rest);
    // Characters outside the Basic Multilingual Plane take two of Excel's characters.
    const std::size_t units = c.value > 0xFFFF ? 2 : 1;
    if (chars + units > kXlsxMaxSheetNameChars) break;
    const bool refused = c.value == '[' || c.value == ']' || c.value == ':' || c.value == '*' || c.value == '?' ||
                         c.value == '/' || c.value == '\\' || c.value < 0x20 || c.value == 0xFFFD;
    if (refused)
      name.push_back('_');
    else
      name.append(rest.substr(0, c.length));
    chars += units;
    rest.remove_prefix(c.length);
  }
  if (!name.empty() && name.front() == '\'') name.front() = '_';
  if (!name.empty() && name.back() == '\'') name.back() = '_';
  if (name.empty() || EqualsAsciiNoCase(name, "history")) return std::string(kXlsxDefaultSheetName);
  return name;
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  while (!utf8.empty()) {
    const CodePoint c = NextCodePoint(utf8);
    width += IsWide(c.value) ? 2 : 1;
    utf8.remove_prefix(c.length);
  }
  return width;
}

}  // namespace vintrel
