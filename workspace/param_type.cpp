// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/param_type.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>

#include "base/codepage.h"
#include "base/sjis.h"
#include "catalogue/tags.h"

namespace vintrel {
namespace {

constexpr std::string_view kNumberWord = "number";
constexpr std::string_view kDateWord = "date";
constexpr std::string_view kListPrefix = "list:";
constexpr std::string_view kQueryPrefix = "query:";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

struct Era {
  std::string_view name;  // UTF-8
  CalendarDate start;
};

// The eras since the calendar came into use, each to the day before the next begins.
constexpr std::array<Era, 5> kEras = {{
    {"明治", {1868, 1, 25}},
    {"大正", {1912, 7, 30}},
    {"昭和", {1926, 12, 25}},
    {"平成", {1989, 1, 8}},
    {"令和", {2019, 5, 1}},
}};

bool Before(const CalendarDate& a, const CalendarDate& b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool Exists(const CalendarDate& d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  return d.day <= kDays[d.month - 1] + (d.month == 2 && IsLeap(d.year) ? 1 : 0);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A date format's parts: a field (y = year, M = month, d = day, with its width) or literal text.
struct FormatPart {
  char field = 0;  // 0 for literal text
  std::size_t width = 0;
  std::string literal;
};

std::vector<FormatPart> SplitFormat(std::string_view utf8) {
  std::vector<FormatPart> parts;
  for (std::size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    if (c == 'y' || c == 'M' || c == 'd') {
      std::size_t run = 1;
      while (i + run < utf8.size() && utf8[i + run] == c) ++run;
      parts.push_back({c, run, {}});
      i += run;
      continue;
    }
    if (parts.empty() || parts.back().field != 0) parts.push_back({});
    parts.back().literal.push_back(c);
    ++i;
  }
  return parts;
}

bool IsGoodFormatUtf8(std::string_view utf8) {
  int year = 0, month = 0, day = 0;
  for (const FormatPart& part : SplitFormat(utf8)) {
    if (part.field == 'y') year += part.width == 4 ? 1 : 2;
    if (part.field == 'M') month += part.width <= 2 ? 1 : 2;
    if (part.field == 'd') day += part.width <= 2 ? 1 : 2;
  }
  return year == 1 && month == 1 && day == 1;
}

std::string FormatUtf8(std::string_view formatCp932) {
  return Cp932ToUtf8(formatCp932).value_or(std::string(kDefaultDateFormat));
}

// `text` read strictly by the format: fields of their width (M and d one or two digits).
std::optional<CalendarDate> ByFormat(std::string_view text, std::string_view formatUtf8) {
  CalendarDate date;
  std::size_t at = 0;
  for (const FormatPart& part : SplitFormat(formatUtf8)) {
    if (part.field == 0) {
      if (text.substr(at, part.literal.size()) != part.literal) return std::nullopt;
      at += part.literal.size();
      continue;
    }
    const std::size_t most = part.field == 'y' ? 4 : 2;
    const std::size_t least = part.field == 'y' || part.width == 2 ? most : 1;
    std::size_t n = 0;
    int value = 0;
    while (n < most && at + n < text.size() && IsDigit(text[at + n])) value = value * 10 + (text[at + n++] - '0');
    if (n < least) return std::nullopt;
    at += n;
    (part.field == 'y' ? date.year : part.field == 'M' ? date.month : date.day) = value;
  }
  if (at != text.size() || !Exists(date)) return std::nullopt;
  return date;
}

// The runs of digits of `text`, when what lies between them is only separators.
std::optional<std::vector<std::string_view>> DigitRuns(std::string_view text) {
  static constexpr std::string_view kSeparators[] = {"/", "-", ".", " ", "年", "月", "日"};
  std::vector<std::string_view> runs;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsDigit(text[i])) {
      std::size_t n = 0;
      while (i + n < text.size() && IsDigit(text[i + n])) ++n;
      runs.push_back(text.substr(i, n));
      i += n;
      continue;
    }
    bool separator = false;
    for (std::string_view s : kSeparators) {
      if (text.substr(i, s.size()) == s) {
        i += s.size();
        separator = true;
        break;
      }
    }
    if (!separator) return std::nullopt;
  }
  return runs;
}

int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits.substr(0, 6)) value = value * 10 + (c - '0');
  return digits.size() > 6 ? -1 : value;
}

std::optional<CalendarDate> InEra(std::string_view text) {
  for (std::size_t e = 0; e < kEras.size(); ++e) {
    if (!StartsWith(text, kEras[e].name)) continue;
    std::string rest(text.substr(kEras[e].name.size()));
    if (StartsWith(rest, "元")) rest.replace(0, std::string_view("元").size(), "1");
    const auto runs = DigitRuns(rest);
    if (!runs || runs->size() != 3 || (*runs)[0].size() > 2) return std::nullopt;
    const int year = Number((*runs)[0]);
    if (year < 1) return std::nullopt;
    const CalendarDate date{kEras[e].start.year + year - 1, Number((*runs)[1]), Number((*runs)[2])};
    if (!Exists(date) || Before(date, kEras[e].start)) return std::nullopt;
    if (e + 1 < kEras.size() && !Before(date, kEras[e + 1].start)) return std::nullopt;
    return date;
  }
  return std::nullopt;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string Shown(std::string_view cp932) { return "「" + Cp932ToUtf8Lossy(cp932) + "」"; }

// The list's entries as its line writes them: "|" between them, "||" for a "|" inside one.
std::string JoinedChoices(const std::vector<std::string>& choices) {
  std::string out;
  for (const std::string& choice : choices) {
    if (!out.empty()) out += '|';
    out += SjisReplaceAll(choice, "|", "||");
  }
  return out;
}

std::vector<std::string> SplitChoices(std::string_view cp932) {
  std::vector<std::string> choices(1);
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const auto c = static_cast<unsigned char>(cp932[i]);
    if (IsLeadByte(c) && i + 1 < cp932.size()) {
      choices.back().append(cp932.substr(i++, 2));
    } else if (c == '|' && i + 1 < cp932.size() && cp932[i + 1] == '|') {
      choices.back().push_back('|');
      ++i;
    } else if (c == '|') {
      choices.emplace_back();
    } else {
      choices.back().push_back(static_cast<char>(c));
    }
  }
  std::erase_if(choices, [](const std::string& choice) { return TrimControls(choice).empty(); });
  return choices;
}

}  // namespace

TypeLine ParseTypeLine(std::string_view value) {
  TypeLine line;
  const std::size_t close = SjisFind(value, tags::kCloseBracket);
  if (!StartsWith(value, tags::kOpenBracket) || close == std::string_view::npos || close == tags::kOpenBracket.size()) {
    line.problem = TypeLineProblem::NoName;
    return line;
  }
  line.name = value.substr(tags::kOpenBracket.size(), close - tags::kOpenBracket.size());
  const std::string_view kind = value.substr(close + tags::kCloseBracket.size());
  if (kind == kNumberWord) {
    line.type.kind = ParamKind::Number;
  } else if (kind == kDateWord || StartsWith(kind, std::string(kDateWord) + ':')) {
    line.type.kind = ParamKind::Date;
    line.type.dateFormat = kind == kDateWord ? std::string(kDefaultDateFormat) : std::string(kind.substr(5));
    if (!IsGoodDateFormat(line.type.dateFormat)) line.problem = TypeLineProblem::BadDateFormat;
  } else if (StartsWith(kind, kListPrefix)) {
    line.type.kind = ParamKind::List;
    line.type.choices = SplitChoices(kind.substr(kListPrefix.size()));
    if (line.type.choices.empty()) line.problem = TypeLineProblem::EmptyList;
  } else if (StartsWith(kind, kQueryPrefix)) {
    line.type.kind = ParamKind::Query;
    line.type.sql = kind.substr(kQueryPrefix.size());
    if (TrimControls(line.type.sql).empty()) line.problem = TypeLineProblem::EmptySql;
  } else {
    line.problem = TypeLineProblem::UnknownKind;
  }
  if (line.problem != TypeLineProblem::None) line.type = ParamType{};
  return line;
}

std::vector<ParamType> ParamTypes(const QPRec& query) {
  std::vector<ParamType> types(query.Params.size());
  std::vector<bool> typed(query.Params.size(), false);
  for (const std::string& value : query.TypeLines) {
    TypeLine line = ParseTypeLine(value);
    if (line.problem != TypeLineProblem::None) continue;
    const auto first =
        std::find_if(query.Params.begin(), query.Params.end(), [&](const QPParam& p) { return p.Name == line.name; });
    if (first == query.Params.end()) continue;
    const auto at = static_cast<std::size_t>(first - query.Params.begin());
    if (typed[at]) continue;
    typed[at] = true;
    types[at] = std::move(line.type);
  }
  return types;
}

bool IsGoodDateFormat(std::string_view format) {
  const std::optional<std::string> utf8 = Cp932ToUtf8(format);
  return utf8 && IsGoodFormatUtf8(*utf8);
}

std::optional<CalendarDate> ParseDate(std::string_view cp932, std::string_view format) {
  const std::optional<std::string> utf8 = Cp932ToUtf8(cp932);
  if (!utf8) return std::nullopt;
  const std::string text = Trimmed(HalfWidthNumberText(*utf8));
  if (text.empty()) return std::nullopt;
  if (auto date = ByFormat(text, FormatUtf8(format))) return date;
  if (auto date = InEra(text)) return date;
  const auto runs = DigitRuns(text);
  if (!runs) return std::nullopt;
  CalendarDate date;
  if (runs->size() == 1 && (*runs)[0].size() == 8) {
    const std::string_view d = (*runs)[0];
    date = {Number(d.substr(0, 4)), Number(d.substr(4, 2)), Number(d.substr(6, 2))};
  } else if (runs->size() == 3 && (*runs)[0].size() == 4 && (*runs)[1].size() <= 2 && (*runs)[2].size() <= 2) {
    date = {Number((*runs)[0]), Number((*runs)[1]), Number((*runs)[2])};
  } else {
    return std::nullopt;
  }
  if (!Exists(date)) return std::nullopt;
  return date;
}

std::string FormatDate(const CalendarDate& date, std::string_view format) {
  std::string out;
  const auto padded = [&out](int value, std::size_t width) {
    const std::string digits = std::to_string(value);
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out += digits;
  };
  for (const FormatPart& part : SplitFormat(FormatUtf8(format))) {
    if (part.field == 0)
      out += part.literal;
    else if (part.field == 'y')
      padded(date.year, 4);
    else
      padded(part.field == 'M' ? date.month : date.day, part.width);
  }
  return Utf8ToCp932(out).value_or(std::string());
}

std::string EraDate(const CalendarDate& date) {
  for (auto era = kEras.rbegin(); era != kEras.rend(); ++era) {
    if (Before(date, era->start)) continue;
    const int year = date.year - era->start.year + 1;
    return std::string(era->name) + (year == 1 ? std::string("元") : std::to_string(year)) + "年" +
           std::to_string(date.month) + "月" + std::to_string(date.day) + "日";
  }
  return {};
}

std::string HalfWidthNumberText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 == 0xEF && i + 2 < utf8.size()) {
      // U+FF01 to U+FF5E: EF BC 81 to EF BD 9E.
      const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
      const auto b2 = static_cast<unsigned char>(utf8[i + 2]);
      const std::uint32_t cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
      if (cp >= 0xFF01 && cp <= 0xFF5E) {
        out.push_back(static_cast<char>(cp - 0xFEE0));
        i += 3;
        continue;
      }
    }
    if (utf8.substr(i, 3) == "\xE2\x88\x92") {  // U+2212 MINUS SIGN
      out.push_back('-');
      i += 3;
      continue;
    }
    if (utf8.substr(i, 3) == "\xE3\x80\x80") {  // U+3000 IDEOGRAPHIC SPACE
      out.push_back(' ');
      i += 3;
      continue;
    }
    out.push_back(utf8[i++]);
  }
  return out;
}

bool IsNumberPrefix(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point)
      point = true;
    else if (!IsDigit(c))
      return false;
  }
  return true;
}

std::optional<std::string> NormalNumber(std::string_view cp932) {
  const std::optional<std::string> utf8 = Cp932ToUtf8(cp932);
  if (!utf8) return std::nullopt;
  std::string text = Trimmed(HalfWidthNumberText(*utf8));
  if (!IsNumberPrefix(text) || std::none_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
  return text;
}

std::string NormalValue(const ParamType& type, const std::string& value) {
  if (type.kind == ParamKind::Number) return NormalNumber(value).value_or(value);
  if (type.kind == ParamKind::Date) {
    if (const auto date = ParseDate(value, type.dateFormat)) return FormatDate(*date, type.dateFormat);
  }
  return value;
}

bool NormaliseValues(QPRec& query) {
  const std::vector<ParamType> types = ParamTypes(query);
  bool changed = false;
  for (std::size_t i = 0; i < types.size(); ++i) {
    std::string normal = NormalValue(types[i], query.Params[i].UpdateValue);
    if (normal == query.Params[i].UpdateValue) continue;
    query.Params[i].UpdateValue = std::move(normal);
    changed = true;
  }
  return changed;
}

std::string TypeRefusal(const QPRec& query, const FilledLists& lists) {
  const std::vector<ParamType> types = ParamTypes(query);
  for (std::size_t i = 0; i < types.size(); ++i) {
    const ParamType& type = types[i];
    const std::string& value = query.Params[i].UpdateValue;
    if (type.kind == ParamKind::Text || TrimControls(value).empty()) continue;
    const std::string who = "パラメータ" + Shown(query.Params[i].Name) + "は";
    switch (type.kind) {
      case ParamKind::Number:
        if (NormalNumber(value) != value) return who + "数値で入力してください。";
        break;
      case ParamKind::Date:
        if (NormalValue(type, value) != value || !ParseDate(value, type.dateFormat))
          return who + "日付（" + Cp932ToUtf8Lossy(type.dateFormat) + "）で入力してください。";
        break;
      case ParamKind::List:
        if (std::find(type.choices.begin(), type.choices.end(), value) == type.choices.end())
          return who + "一覧の値（" + Cp932ToUtf8Lossy(JoinedChoices(type.choices)) + "）から選んでください。";
        break;
      case ParamKind::Query:
        if (const auto list = lists.find(i);
            list != lists.end() && std::find(list->second.begin(), list->second.end(), value) == list->second.end())
          return who + "一覧の値から選んでください。";
        break;
      case ParamKind::Text:
        break;
    }
  }
  return {};
}

std::string_view KindLabel(ParamKind kind) {
  switch (kind) {
    case ParamKind::Number:
      return "数値";
    case ParamKind::Date:
      return "日付";
    case ParamKind::List:
    case ParamKind::Query:
      return "一覧";
    case ParamKind::Text:
      break;
  }
  return {};
}

std::string KindListing(const ParamType& type) {
  switch (type.kind) {
    case ParamKind::Number:
      return std::string(kNumberWord);
    case ParamKind::Date:
      return std::string(kDateWord) + ':' + Cp932ToUtf8Lossy(type.dateFormat);
    case ParamKind::List:
      return std::string(kListPrefix) + Cp932ToUtf8Lossy(JoinedChoices(type.choices));
    case ParamKind::Query:
      return "query";
    case ParamKind::Text:
      break;
  }
  return {};
}

}  // namespace vintrel
