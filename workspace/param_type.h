// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Typed parameters: what a "[paramtype]" line says about a parameter's values, the values'
// normal forms, and whether a value fits. Texts in and out are CP932 bytes unless said.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/model.h"

namespace vintrel {

enum class ParamKind { Text, Number, Date, List, Query };

struct ParamType {
  ParamKind kind = ParamKind::Text;
  std::string dateFormat;            // Date: yyyy, MM, dd, M, d and literal text
  std::vector<std::string> choices;  // List: the entries, in order
  std::string sql;                   // Query: its SQL, 【name】 placeholders not yet composed
};

// What is wrong with a "[paramtype]" line; the window ignores such a line.
enum class TypeLineProblem { None, NoName, UnknownKind, EmptyList, BadDateFormat, EmptySql };

struct TypeLine {
  std::string name;
  ParamType type;
  TypeLineProblem problem = TypeLineProblem::None;
};

inline constexpr std::string_view kDefaultDateFormat = "yyyy-MM-dd";

// One "[paramtype]" value (the bytes after the tag): "【name】kind[:arguments]".
TypeLine ParseTypeLine(std::string_view value);

// The type of each parameter of `query`, in parameter order: the first good type line naming
// a parameter types the first parameter of that name; the others are Text.
std::vector<ParamType> ParamTypes(const QPRec& query);

// Whether a date format holds one year (yyyy), one month (MM or M) and one day (dd or d).
bool IsGoodDateFormat(std::string_view format);

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const CalendarDate&) const = default;
};

// A date typed in a common shape: the format's own, 2024/1/5, 2024-01-05, 2024.1.5,
// 20240105, 2024年1月5日, 令和6年1月5日 (元年 for year 1), full-width digits and separators
// included. Nothing when it is none of these or no such day exists.
std::optional<CalendarDate> ParseDate(std::string_view cp932, std::string_view format);
std::string FormatDate(const CalendarDate& date, std::string_view format);

// A date in the era it falls in, "令和元年5月1日" (UTF-8); empty before 明治.
std::string EraDate(const CalendarDate& date);

// Full-width digits, signs and points as their ASCII twins (UTF-8 in, UTF-8 out).
std::string HalfWidthNumberText(std::string_view utf8);
// Whether ASCII `text` can still become a number by typing more: empty, a sign, "1.", ".".
bool IsNumberPrefix(std::string_view text);
// A number as typed (digits, an optional sign and point, full-width forms too) in ASCII;
// nothing when it is not a number.
std::optional<std::string> NormalNumber(std::string_view cp932);

// `value` in its normal form when its type has one and it is in a shape that type reads
// (a number, a date); otherwise `value` as it is.
std::string NormalValue(const ParamType& type, const std::string& value);

// Every typed current value in its normal form; whether one changed.
bool NormaliseValues(QPRec& query);

// The values a query list returned, by parameter position; a list not filled is absent.
using FilledLists = std::map<std::size_t, std::vector<std::string>>;

// Why the run refuses the first parameter whose value does not fit its type (UTF-8), empty when
// all fit. Blank values fit: the blank-parameter question is theirs. A query list's value is
// judged only when `lists` holds that list.
std::string TypeRefusal(const QPRec& query, const FilledLists& lists = {});

// The kind as the remark column shows it: "日付", "数値", "一覧"; empty for text (UTF-8).
std::string_view KindLabel(ParamKind kind);

// The kind as vintrel-batch --list shows it, "date:yyyy/MM/dd", "list:A|B" (UTF-8); empty for
// text.
std::string KindListing(const ParamType& type);

}  // namespace vintrel
