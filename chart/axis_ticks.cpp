// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/axis_ticks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vintrel {
namespace {

// Grid lines closer than this make a chart look like graph paper, however small the texts.
constexpr double kMinTickSpacing = 32;

// Prints with fixed decimals, then puts commas in from the decimal point leftwards, so that the
// places still to be handled do not shift. "1234567" becomes "1234,567" and then "1,234,567".
std::string Grouped(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // A small negative value can round to "-0" or "-0.00"; a text of nothing but zeros, point and
  // minus loses its sign.
  if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-') text.erase(0, 1);  // no "-0"
  const std::size_t sign = text.front() == '-' ? 1 : 0;
  std::size_t end = text.find('.');
  if (end == std::string::npos) end = text.size();
  // Counting the sign keeps a comma from landing right after it: for "-123" the end is 4, which is
  // not above 1 + 3, so nothing is put in.
  for (std::size_t i = end; i > sign + 3; i -= 3) text.insert(i - 3, ",");
  return text;
}

// Whether the texts of `ticks`, centred on their places along `length` pixels of [low, high],
// keep kAxisTextGap apart.
bool Fits(const std::vector<AxisTick>& ticks, double low, double high, double length, const TextExtent& extent) {
  // A single tick has no neighbour to touch, and no ticks at all is not a fit. Returning here also
  // keeps the division below for lists of two or more.
  if (ticks.size() < 2) return ticks.size() == 1;
  const double scale = length / (high - low);
  double previousPlace = 0;
  double previousHalf = 0;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const double place = (ticks[i].value - low) * scale;
    const double half = extent(ticks[i].text) / 2;
    // Texts are centred, so half of each lies between two neighbouring places. Texts 40 and 20
    // pixels long need 20 + 10 + 8 = 38 pixels; shorter ones still need kMinTickSpacing.
    if (i > 0 && place - previousPlace < std::max(kMinTickSpacing, previousHalf + half + kAxisTextGap)) return false;
    previousPlace = place;
    previousHalf = half;
  }
  return true;
}

// Calendar arithmetic on wall-clock milliseconds counted in UTC.
constexpr std::int64_t kMinute = 60000;
constexpr std::int64_t kDay = 86400000;

// C++ division cuts towards zero, which would put times before 1970 on the wrong day. Here -1 ms
// divided by a day gives -1, so it falls on 1969-12-31 and not on 1970-01-01.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

std::chrono::year_month_day DateOf(std::int64_t ms) {
  return std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(FloorDiv(ms, kDay))));
}

// Months since year 0 of the month `ms` falls in, and back.
std::int64_t MonthIndex(std::int64_t ms) {
  const auto date = DateOf(ms);
  // January counts as 0 within its year, so January 1970 is 1970 * 12 + 0 = 23640.
  return std::int64_t{static_cast<int>(date.year())} * 12 + static_cast<unsigned>(date.month()) - 1;
}
std::int64_t MonthStart(std::int64_t index) {
  // Undoes MonthIndex: 23640 splits into year 1970 and remainder 0, and adding 1 makes it month 1.
  // The floored division keeps the remainder within 0 to 11.
  const std::chrono::year_month_day date(
      std::chrono::year(static_cast<int>(FloorDiv(index, 12))),
      std::chrono::month(static_cast<unsigned>(index - FloorDiv(index, 12) * 12 + 1)), std::chrono::day(1));
  return std::int64_t{std::chrono::sys_days(date).time_since_epoch().count()} * kDay;
}

enum class TimeText { YearMonth, MonthDay, HourMinute };

std::string TimeLabel(std::int64_t ms, TimeText kind) {
  char buffer[32];
  const auto date = DateOf(ms);
  switch (kind) {
    case TimeText::YearMonth:
      std::snprintf(buffer, sizeof buffer, "%d/%02u", static_cast<int>(date.year()),
                    static_cast<unsigned>(date.month()));
      break;
    case TimeText::MonthDay:
      std::snprintf(buffer, sizeof buffer, "%u/%u", static_cast<unsigned>(date.month()),
                    static_cast<unsigned>(date.day()));
      break;
    case TimeText::HourMinute: {
      // Taking off the floored day leaves 0 up to just under a day, also before 1970, so hours and
      // minutes are never negative.
      const std::int64_t minutes = (ms - FloorDiv(ms, kDay) * kDay) / kMinute;
      std::snprintf(buffer, sizeof buffer, "%02d:%02d", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
      break;
    }
  }
  return buffer;
}

// One step of a time axis: a number of months; else of days, counted in each month from its
// first (every 5 days: the 1st, 6th, … 26th); else of milliseconds.
struct TimeStep {
  // A step sets just one of the three fields. The methods look at days first, then at months, and
  // take ms when both are zero.
  std::int64_t months = 0;
  std::int64_t days = 0;
  std::int64_t ms = 0;
  bool OnDay(std::int64_t t) const {
    const auto day = static_cast<std::int64_t>(static_cast<unsigned>(DateOf(t).day()));
    // The second test drops a late day that would crowd the first of the next month: with 5 days,
    // the 31st satisfies the remainder but is above 27, so the last tick is the 26th. With 10 days
    // the ticks are the 1st, 11th and 21st.
    return (day - 1) % days == 0 && day <= 32 - days;
  }
  // The first tick at or after `t`, and the one after a tick.
  std::int64_t Ceil(std::int64_t t) const {
    if (days != 0) {
      // Negating around FloorDiv rounds up, here to the next midnight. The walk that follows ends
      // at the latest on the first of a month, which is a tick for each day step.
      t = -FloorDiv(-t, kDay) * kDay;
      while (!OnDay(t)) t += kDay;
      return t;
    }
    if (months == 0) return -FloorDiv(-t, ms) * ms;
    std::int64_t index = MonthIndex(t);
    // MonthIndex rounds down, so a time inside a month moves on to the following one, while an
    // exact month start stays.
    if (MonthStart(index) < t) ++index;
    // Multiples are counted from January of year 0, so 3 months gives January, April, July and
    // October, and 12 months gives each January.
    index = -FloorDiv(-index, months) * months;
    return MonthStart(index);
  }
  std::int64_t Floor(std::int64_t t) const {
    if (days != 0) {
      // Goes back to midnight first and then day by day; the first of the month stops it at the
      // latest.
      t = FloorDiv(t, kDay) * kDay;
      while (!OnDay(t)) t -= kDay;
      return t;
    }
    if (months == 0) return FloorDiv(t, ms) * ms;
    return MonthStart(FloorDiv(MonthIndex(t), months) * months);
  }
  std::int64_t Next(std::int64_t t) const {
    // Going through Ceil lets the day rule start afresh in each month: with 5 days, the tick after
    // the 26th is the first of the next month.
    if (days != 0) return Ceil(t + kDay);
    return months == 0 ? t + ms : MonthStart(MonthIndex(t) + months);
  }
};

}  // namespace

AxisTicks ValueTicks(double low, double high, double length, const TextExtent& extent) {
  if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0;
  if (!(low < high)) {  // one value, or none
    // A lone 50 becomes 45 to 55. Zero has no tenth to widen by, so it becomes -1 to 1.
    const double pad = low != 0 ? std::abs(low) * 0.1 : 1;
    low -= pad;
    high = low + 2 * pad;
  }
  AxisTicks out;
  // The end farther from zero picks the unit for the whole axis, so its texts share one scale: a
  // value of 250000 is written as 25 with the unit 万.
  const double largest = std::max(std::abs(low), std::abs(high));
  double unit = 1;
  if (largest > 1e9) {
    unit = 1e8;
    out.unit = "億";
  } else if (largest > 1e5) {
    unit = 1e4;
    out.unit = "万";
  }
  const double span = (high - low) / unit;
  // Keeps the divisions by the length below from meeting zero or a negative number.
  length = std::max(length, 1.0);
  // The finest step worth trying puts a tick every kMinTickSpacing pixels.
  const int firstPower = static_cast<int>(std::floor(std::log10(span * kMinTickSpacing / length))) - 1;
  for (int power = firstPower;; ++power) {
    for (const int mantissa : {1, 2, 5}) {
      const double step = mantissa * std::pow(10.0, power);
      // The ends are rounded outwards so that the first and last ticks enclose the data: 3 to 97
      // with step 10 runs from 0 to 100.
      const double first = std::floor(low / unit / step);
      const double last = std::ceil(high / unit / step);
      const double count = last - first + 1;
      // Passes over steps with too many ticks before texts are built for them. On 320 pixels at
      // most 11 ticks go on to Fits; a step with one or two ticks is taken whatever the length.
      if (count > length / kMinTickSpacing + 1 && count > 2) continue;
      // A step of 0.05 has power -2 and needs two decimals; steps of 1 and more need none.
      const int decimals = std::max(0, -power);
      std::vector<AxisTick> ticks;
      // Each tick is multiplied out from its whole number k, so rounding errors do not add up
      // along the axis. The value is kept in full units, while the text is counted in the axis's
      // unit.
      for (double k = first; k <= last; ++k) ticks.push_back({k * step * unit, Grouped(k * step, decimals)});
      const double axisLow = first * step * unit;
      const double axisHigh = last * step * unit;
      if (count <= 2 || Fits(ticks, axisLow, axisHigh, length, extent)) {
        out.low = axisLow;
        out.high = axisHigh;
        out.ticks = std::move(ticks);
        return out;
      }
    }
  }
}

AxisTicks TimeTicks(double low, double high, bool monthStarts, double length, const TextExtent& extent) {
  if (!std::isfinite(low) || !std::isfinite(high)) low = high = 0;
  // Rounds outwards to whole milliseconds so that the range still holds both ends.
  auto from = static_cast<std::int64_t>(std::floor(low));
  auto to = static_cast<std::int64_t>(std::ceil(high));
  const std::int64_t span = to - from;
  TimeText kind = TimeText::HourMinute;
  // The steps go from fine to coarse, and the search below takes the first that fits, so a new
  // step must be put in at its place by size.
  std::vector<TimeStep> steps;
  if (monthStarts || span > 366 * kDay) {
    kind = TimeText::YearMonth;
    for (const std::int64_t m : {1, 2, 3, 6, 12, 24, 60, 120, 240, 600, 1200}) steps.push_back({m, 0, 0});
  } else if (span > kDay) {
    kind = TimeText::MonthDay;
    for (const std::int64_t d : {1, 2, 5, 10}) steps.push_back({0, d, 0});
    // A span of days may still be too crowded at every 10 days, so whole months follow, written as
    // days such as "4/1".
    for (const std::int64_t m : {1, 2, 3, 6, 12}) steps.push_back({m, 0, 0});
  } else {
    for (const std::int64_t m : {1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440})
      steps.push_back({0, 0, m * kMinute});
  }
  AxisTicks out;
  const auto ticksOf = [&](const TimeStep& step, std::int64_t a, std::int64_t b) {
    std::vector<AxisTick> ticks;
    for (std::int64_t t = step.Ceil(a); t <= b; t = step.Next(t)) {
      ticks.push_back({static_cast<double>(t), TimeLabel(t, kind)});
      if (static_cast<double>(ticks.size()) > length / kMinTickSpacing + 2) break;  // too many to fit anyway
    }
    return ticks;
  };
  // The finest step with two ticks or more in the range that fit; a range too short for two
  // ticks of a step is widened to the step's round times around it.
  for (const TimeStep& step : steps) {
    std::int64_t a = from;
    std::int64_t b = to;
    std::vector<AxisTick> ticks = ticksOf(step, a, b);
    if (ticks.size() < 2) {
      a = step.Floor(from);
      // Asking for at least a + 1 makes the end a later tick than the start. A single time at
      // exactly 10:30 with a step of one minute becomes 10:30 to 10:31.
      b = step.Ceil(std::max(to, a + 1));
      ticks = ticksOf(step, a, b);
    }
    // The coarsest step is taken even when its texts do not fit, so that the axis still gets
    // ticks.
    if (ticks.size() >= 2 &&
        (Fits(ticks, static_cast<double>(a), static_cast<double>(b), length, extent) || &step == &steps.back())) {
      out.low = static_cast<double>(a);
      out.high = static_cast<double>(b);
      out.ticks = std::move(ticks);
      return out;
    }
  }
  return out;
}

bool AllMonthStarts(const std::vector<double>& times) {
  for (const double t : times) {
    const auto ms = static_cast<std::int64_t>(t);
    // The cast drops a fraction of a millisecond, so comparing back refuses such a time; the
    // second test holds only at midnight on the first of a month.
    if (static_cast<double>(ms) != t || ms != MonthStart(MonthIndex(ms))) return false;
  }
  // An empty list gives false, so that a chart without times is not taken for one of months.
  return !times.empty();
}

}  // namespace vintrel
