// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/sort_order.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vintrel {
namespace {

// What kind of value a key holds, in the order they sort ascending: the order SQLite gives mixed
// values (NULL, numbers, texts, blobs), with PostgreSQL's NaN above every number and its
// infinite dates at the ends of time.
enum class Rank : std::uint8_t { Null, Earliest, Number, NotANumber, Text, Latest, Binary };

struct Key {
  Rank rank;
  bool exact;  // a decimal text: numbers equal as doubles are compared as written
  std::uint32_t record;
  double number;
  std::string_view text;
  // Texts: the first sixteen bytes, most significant first, so that most comparisons of a sort
  // (of short texts, all of them) are settled without reaching the texts themselves.
  std::uint64_t head = 0, next = 0;
};

constexpr std::size_t kPrefixBytes = 16;

std::uint64_t BigEndianAt(std::string_view text, std::size_t at) {
  std::uint64_t word = 0;
  for (std::size_t i = at; i < at + 8; ++i)
    word = (word << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  return word;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool ParseDouble(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool IsDecimalText(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  bool digit = false, point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c == '.' && !point)
      point = true;
    else
      return false;
  }
  return digit;
}

Key NumberKey(std::string_view text, bool exactKind) {
  text = Trimmed(text);
  double value = 0;
  if (!ParseDouble(text, value)) return {Rank::Text, false, 0, 0, text};
  if (std::isnan(value)) return {Rank::NotANumber, false, 0, 0, {}};
  return {Rank::Number, exactKind && IsDecimalText(text), 0, value, text};
}

// Reads `count` digits at `at` into `value`; false when they are not there.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  value = 0;
  if (at + count > text.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// "YYYY-MM-DD HH:MM:SS[.ffffff][+HH[:MM[:SS]]]" as seconds since 1970 in UTC, so that times
// written in other zones sort by the moment they name.
bool ParseMoment(std::string_view text, double& seconds) {
  int y, mo, d, h, mi, s;
  if (text.size() < 19 || !ReadDigits(text, 0, 4, y) || text[4] != '-' || !ReadDigits(text, 5, 2, mo) ||
      text[7] != '-' || !ReadDigits(text, 8, 2, d) || (text[10] != ' ' && text[10] != 'T') ||
      !ReadDigits(text, 11, 2, h) || text[13] != ':' || !ReadDigits(text, 14, 2, mi) || text[16] != ':' ||
      !ReadDigits(text, 17, 2, s))
    return false;
  std::size_t at = 19;
  double fraction = 0;
  if (at < text.size() && text[at] == '.') {
    const std::size_t begin = at;
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    }
    if (!ParseDouble(text.substr(begin, at - begin), fraction)) return false;
  }
  int offset = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at] == '-' ? -1 : 1;
    int oh = 0, om = 0, os = 0;
    if (!ReadDigits(text, at + 1, 2, oh)) return false;
    at += 3;
    if (at < text.size() && text[at] == ':') {
      if (!ReadDigits(text, at + 1, 2, om)) return false;
      at += 3;
    }
    if (at < text.size() && text[at] == ':') {
      if (!ReadDigits(text, at + 1, 2, os)) return false;
      at += 3;
    }
    offset = sign * (oh * 3600 + om * 60 + os);
  }
  if (at != text.size()) return false;
  seconds = static_cast<double>(DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - offset) + fraction;
  return true;
}

Key KeyOf(const ResultStore::FetchedValue& value) {
  if (value.null) return {Rank::Null, false, 0, 0, {}};
  switch (value.kind) {
    case ValueKind::Integer:
    case ValueKind::Decimal:
      return NumberKey(value.text, true);
    case ValueKind::Float:
      return NumberKey(value.text, false);
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::Timestamp:
    case ValueKind::TimestampTz: {
      if (value.text == "-infinity") return {Rank::Earliest, false, 0, 0, {}};
      if (value.text == "infinity") return {Rank::Latest, false, 0, 0, {}};
      double seconds = 0;
      if (value.kind == ValueKind::TimestampTz && ParseMoment(value.text, seconds))
        return {Rank::Number, false, 0, seconds, value.text};
      // The other kinds are written with fixed widths, most significant first.
      return {Rank::Text, false, 0, 0, value.text};
    }
    case ValueKind::Binary:
      return {Rank::Binary, false, 0, 0, value.text};
    default:
      return {Rank::Text, false, 0, 0, value.text};
  }
}

// <0, 0, >0 between two keys' values, ties not broken.
int CompareValues(const Key& a, const Key& b) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  switch (a.rank) {
    case Rank::Number:
      if (a.number != b.number) return a.number < b.number ? -1 : 1;
      return a.exact && b.exact ? CompareDecimalTexts(a.text, b.text) : 0;
    case Rank::Text:
    case Rank::Binary: {
      if (a.head != b.head) return a.head < b.head ? -1 : 1;
      if (a.next != b.next) return a.next < b.next ? -1 : 1;
      // The same sixteen bytes (zeros past the end): when both texts end within them, the
      // shorter comes first.
      if (a.text.size() <= kPrefixBytes && b.text.size() <= kPrefixBytes)
        return a.text.size() == b.text.size() ? 0 : a.text.size() < b.text.size() ? -1 : 1;
      // Bytes compared unsigned: UTF-8 in code point order.
      const int c = a.text.compare(b.text);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default:
      return 0;
  }
}

struct DecimalParts {
  bool negative = false;
  std::string_view whole, fraction;  // without leading and trailing zeros
};

bool SplitDecimal(std::string_view text, DecimalParts& parts) {
  text = Trimmed(text);
  if (!IsDecimalText(text)) return false;
  if (text.front() == '-' || text.front() == '+') {
    parts.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  parts.whole = text.substr(0, point);
  parts.fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  while (!parts.whole.empty() && parts.whole.front() == '0') parts.whole.remove_prefix(1);
  while (!parts.fraction.empty() && parts.fraction.back() == '0') parts.fraction.remove_suffix(1);
  if (parts.whole.empty() && parts.fraction.empty()) parts.negative = false;  // -0 is 0
  return true;
}

}  // namespace

int CompareDecimalTexts(std::string_view a, std::string_view b) {
  DecimalParts x, y;
  if (!SplitDecimal(a, x) || !SplitDecimal(b, y)) return 0;
  if (x.negative != y.negative) return x.negative ? -1 : 1;
  int magnitude = 0;
  if (x.whole.size() != y.whole.size())
    magnitude = x.whole.size() < y.whole.size() ? -1 : 1;
  else if (const int c = x.whole.compare(y.whole); c != 0)
    magnitude = c < 0 ? -1 : 1;
  else if (const int f = x.fraction.compare(y.fraction); f != 0)
    magnitude = f < 0 ? -1 : 1;
  return x.negative ? -magnitude : magnitude;
}

void SortRecords(const ResultStore& store, std::size_t col, SortDirection direction,
                 std::vector<std::uint32_t>& records) {
  std::vector<Key> keys;
  keys.reserve(records.size());
  for (const std::uint32_t record : records) {
    Key key = KeyOf(store.Fetched(record, col));
    key.record = record;
    if (key.rank == Rank::Text || key.rank == Rank::Binary) {
      key.head = BigEndianAt(key.text, 0);
      key.next = BigEndianAt(key.text, 8);
    }
    keys.push_back(key);
  }
  const bool descending = direction == SortDirection::Descending;
  std::sort(keys.begin(), keys.end(), [descending](const Key& a, const Key& b) {
    const int c = CompareValues(a, b);
    if (c != 0) return descending ? c > 0 : c < 0;
    return a.record < b.record;
  });
  for (std::size_t i = 0; i < keys.size(); ++i) records[i] = keys[i].record;
}

}  // namespace vintrel
