// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_series.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "base/ascii_case.h"
#include "chart/reduction.h"

namespace vintrel {
namespace {

// Turns the records a result shows into a chart's X places and Y series, then picks the points of
// a series to draw. BuildChartData hands the work to a Builder, which finds the columns, chooses
// the axis and reads the rows, then sorts, sums and merges small categories where the chart calls
// for it. The parsers answer nullopt for text they cannot read: as an X that drops the record, as
// a Y it becomes NaN. PointsToDraw works on the finished ChartData and passes over the NaN values.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kStopEvery = 1 << 16;

// Relaxed order is enough: the flag only ends the work, and no other data is read on the strength
// of it.
bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

// A finite number written in the plain form the store holds ("-12", "3.5", "1e6").
std::optional<double> NumberOf(std::string_view text) {
  // from_chars takes no leading plus, so "+3.5" must lose it first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12kg" is no number. isfinite is needed because from_chars
  // itself accepts "inf" and "nan".
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Reads `count` digits at `at` as a number; false when they are not all there.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
  // Years count from March here, which puts the leap day at the end of a year. 1970-01-01 gives y
  // 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  const int y = year - (month <= 2 ? 1 : 0);
  // Integer division cuts toward zero, so a negative y is shifted to round down: y = -1 gives era
  // -1 and yoe 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// "HH:MM[:SS[.ffffff]]" at `at`, in milliseconds; `at` moves past it.
std::optional<double> TimeOfDayMs(std::string_view text, std::size_t& at) {
  int h = 0, m = 0, s = 0;
  if (!Digits(text, at, 2, h) || at + 2 >= text.size() || text[at + 2] != ':' || !Digits(text, at + 3, 2, m))
    return std::nullopt;
  at += 5;
  if (at < text.size() && text[at] == ':') {
    if (!Digits(text, at + 1, 2, s)) return std::nullopt;
    at += 3;
  }
  double fraction = 0;
  if (at < text.size() && text[at] == '.') {
    // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and 5 * 0.01.
    double scale = 0.1;
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
      fraction += (text[at] - '0') * scale;
  }
  if (h > 24 || m > 59 || s > 60) return std::nullopt;
  return ((h * 60.0 + m) * 60.0 + s + fraction) * 1000.0;
}

// A zone as databases write it after a time: "Z", "+09", "+09:00", "+0900", "-05:30".
std::optional<double> ZoneOffsetMs(std::string_view zone) {
  if (zone.empty() || zone == "Z") return 0.0;
  if (zone.front() != '+' && zone.front() != '-') return std::nullopt;
  // The sign is kept apart from the hours, or "-00:30" would lose it with an hour of 0.
  const double sign = zone.front() == '-' ? -1 : 1;
  int h = 0, m = 0;
  if (!Digits(zone, 1, 2, h)) return std::nullopt;
  std::size_t at = 3;
  if (at < zone.size() && zone[at] == ':') ++at;
  if (at < zone.size() && !Digits(zone, at, 2, m)) return std::nullopt;
  if (at < zone.size() && at + 2 != zone.size()) return std::nullopt;
  return sign * (h * 60.0 + m) * 60000.0;
}

// A date, time or timestamp as the store holds it, on one time line: milliseconds since
// 1970-01-01 UTC (a timestamp without a zone counts as UTC; a time of day from midnight).
std::optional<double> TimeOf(std::string_view text, ValueKind kind) {
  std::size_t at = 0;
  if (kind == ValueKind::Time) {
    const std::optional<double> ms = TimeOfDayMs(text, at);
    // Nothing may follow a time of day, not even a zone.
    return ms && at == text.size() ? ms : std::nullopt;
  }
  int year = 0, month = 0, day = 0;
  if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, month) || text[7] != '-' ||
      !Digits(text, 8, 2, day) || month < 1 || month > 12 || day < 1 || day > 31)
    return std::nullopt;
  double ms = static_cast<double>(DaysFromCivil(year, month, day)) * 86400000.0;
  at = 10;
  if (at == text.size()) return ms;
  if (text[at] != ' ' && text[at] != 'T') return std::nullopt;
  ++at;
  const std::optional<double> time = TimeOfDayMs(text, at);
  // Must come after TimeOfDayMs, which moves `at` to where the zone starts.
  const std::optional<double> zone = ZoneOffsetMs(text.substr(std::min(at, text.size())));
  if (!time || !zone) return std::nullopt;
  // The offset is taken off to reach UTC: 09:00 with "+09" is 00:00 UTC.
  return ms + *time - *zone;
}

bool IsTimeKind(ValueKind kind) {
  return kind == ValueKind::Date || kind == ValueKind::Time || kind == ValueKind::Timestamp ||
         kind == ValueKind::TimestampTz;
}

}  // namespace

Status FindChartColumn(const ResultStore& store, const std::string& name, std::size_t& col) {
  // The exact pass runs over all columns first, so with columns "Price" and "price" the name
  // "price" finds the second, while "PRICE" finds the first. Of columns with equal names the first
  // is taken.
  for (const bool exact : {true, false}) {
    for (std::size_t c = 0; c < store.FieldCount(); ++c) {
      const std::string& field = store.Field(c).name;
      if (exact ? field == name : EqualsAsciiNoCase(field, name)) {
        col = c;
        return Status::Ok();
      }
    }
  }
  std::string names;
  for (std::size_t c = 0; c < store.FieldCount(); ++c) names += (c ? "・" : "") + store.Field(c).name;
  return Status::Refused("グラフの列「" + name + "」が結果にありません（結果の列: " + names + "）。");
}

namespace {

// The X of one record on the chart's axis, when it has one.
struct XValue {
  std::string_view text;
  double place = 0;
  bool ok = false;
};

// Fills one ChartData through Build(). It holds references to the store, the definition and the
// data, so all three must outlive it.
class Builder {
 public:
  Builder(const ResultStore& store, const ChartDefinition& definition, ChartData& data, const std::atomic<bool>* stop)
      : store_(store), definition_(definition), data_(data), stop_(stop) {}

  Status Build() {
    // Clears what an earlier chart left. After a refusal or a cancel, the fields set up to then
    // stay in data_.
    data_ = ChartData{};
    data_.kind = definition_.kind;
    data_.summed = definition_.sum;
    if (Status s = FindChartColumn(store_, definition_.x, xCol_); !s) return s;
    yCols_.resize(definition_.y.size());
    for (std::size_t i = 0; i < definition_.y.size(); ++i)
      if (Status s = FindChartColumn(store_, definition_.y[i], yCols_[i]); !s) return s;
    const FieldInfo& x = store_.Field(xCol_);
    data_.xName = x.name;
    data_.xKind = x.kind;
    if (Status s = ChooseAxis(); !s) return s;
    if (Status s = ReadRecords(); !s) return s;
    // Must come before Sum(), which on a number or time axis merges only neighbouring equal
    // places.
    if (data_.axis != ChartAxis::Category) SortByX();
    if (definition_.sum) Sum();
    // Comes after Sum(), so that a category's whole total decides whether it stays. When the chart
    // does not sum, repeated labels are separate points and each counts toward the limit.
    if (IsCategorical(definition_.kind) && data_.labels.size() > kMaxCategories) KeepLargest();
    // The places are numbered last because Sum() and KeepLargest() change the number of labels.
    if (data_.axis == ChartAxis::Category) {
      data_.x.resize(data_.labels.size());
      std::iota(data_.x.begin(), data_.x.end(), 0.0);
    }
    return Status::Ok();
  }

 private:
  // Whether every value the column shows that is not NULL reads as a number: for a column of no
  // declared type, whose cells each have their own kind.
  bool ShowsOnlyNumbers(std::size_t col) const {
    // A column with no records or only NULLs passes as numbers.
    for (std::size_t row = 0; row < store_.RecordCount(); ++row) {
      // `row` is a place among the shown rows; Fetched() takes the record number that
      // FetchNumber() gives for it.
      const ResultStore::FetchedValue v = store_.Fetched(store_.FetchNumber(row), col);
      if (!v.null && !NumberOf(v.text)) return false;
    }
    return true;
  }

  bool IsNumberColumn(std::size_t col) const {
    const ValueKind kind = store_.Field(col).kind;
    return IsNumberKind(kind) || (kind == ValueKind::Dynamic && ShowsOnlyNumbers(col));
  }

  Status ChooseAxis() {
    for (std::size_t i = 0; i < yCols_.size(); ++i)
      if (!IsNumberColumn(yCols_[i]))
        return Status::Refused("列「" + store_.Field(yCols_[i]).name +
                               "」は数値の列ではないため、グラフの Y（値）には使えません。");
    // The axis stays at its default, Category, even when X holds numbers. A line or area chart
    // over a text column ends up there too, by matching no branch below.
    if (IsCategorical(definition_.kind)) return Status::Ok();
    if (IsTimeKind(data_.xKind))
      data_.axis = ChartAxis::Time;
    else if (IsNumberColumn(xCol_))
      data_.axis = ChartAxis::Number;
    else if (definition_.kind == ChartKind::Scatter)
      return Status::Refused("散布図の X の列「" + data_.xName + "」は、数値か日付・時刻の列でなければなりません。");
    return Status::Ok();
  }

  // Reads X by the axis, so ChooseAxis() must have run. `ok` stays false for a NULL, and for text
  // that is no place on a number or time axis; on a category axis even an empty text counts.
  XValue ReadX(std::size_t record) const {
    const ResultStore::FetchedValue v = store_.Fetched(record, xCol_);
    XValue x{v.text};
    if (v.null) return x;
    if (data_.axis == ChartAxis::Category) {
      x.ok = true;
    } else {
      const std::optional<double> place = data_.axis == ChartAxis::Time ? TimeOf(v.text, v.kind) : NumberOf(v.text);
      x.ok = place.has_value();
      if (place) x.place = *place;
    }
    return x;
  }

  Status ReadRecords() {
    const std::size_t rows = store_.RecordCount();
    data_.series.resize(yCols_.size());
    for (std::size_t i = 0; i < yCols_.size(); ++i) {
      data_.series[i].name = store_.Field(yCols_[i]).name;
      data_.series[i].y.reserve(rows);
    }
    if (data_.axis == ChartAxis::Category)
      data_.labels.reserve(rows);
    else
      data_.x.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row) {
      // Row 0 is polled too, so a stop set beforehand ends the work before a record is read.
      if (row % kStopEvery == 0 && Stopped(stop_))
        return Status::Fail(StatusKind::Cancelled, "グラフの作成を中止しました。");
      const std::size_t record = store_.FetchNumber(row);
      const XValue x = ReadX(record);
      // A skipped record adds neither an X nor a Y, which keeps the labels or places and every
      // series the same length.
      if (!x.ok) {
        ++data_.skippedRecords;
        continue;
      }
      if (data_.axis == ChartAxis::Category)
        data_.labels.emplace_back(x.text);
      else
        data_.x.push_back(x.place);
      for (std::size_t i = 0; i < yCols_.size(); ++i) {
        const ResultStore::FetchedValue v = store_.Fetched(record, yCols_[i]);
        // A value that cannot be read keeps its point as NaN, so the other series still show
        // theirs at this X.
        data_.series[i].y.push_back(v.null ? kNaN : NumberOf(v.text).value_or(kNaN));
      }
    }
    return Status::Ok();
  }

  // Points in X order; points of one X keep the order they are shown in.
  void SortByX() {
    // Places are finite by now, so the comparison is sound. `reordered` is set only when points
    // really move.
    if (std::is_sorted(data_.x.begin(), data_.x.end())) return;
    data_.reordered = true;
    std::vector<std::uint32_t> order(data_.x.size());
    std::iota(order.begin(), order.end(), 0u);
    // The order is worked out in full before data_.x changes, since the comparison reads it; the
    // same order then moves every series. Places 3, 1, 2 give the order 1, 2, 0, and a series 30,
    // 10, 20 becomes 10, 20, 30.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return data_.x[a] < data_.x[b]; });
    Permute(data_.x, order);
    for (ChartSeries& s : data_.series) Permute(s.y, order);
  }

  static void Permute(std::vector<double>& values, const std::vector<std::uint32_t>& order) {
    std::vector<double> out(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) out[i] = values[order[i]];
    values = std::move(out);
  }

  // One point for each X: categories in the order they first show, places as sorted. A sum of
  // no values is NaN, as a NULL is.
  void Sum() {
    // Maps each point to its group. Labels a, b, a with values 1, 2, 3 give groups 0, 1, 0 and
    // sums 4, 2.
    std::vector<std::size_t> group(PointCount());
    std::size_t groups = 0;
    if (data_.axis == ChartAxis::Category) {
      // The keys are views into data_.labels, so labels are copied out rather than moved while the
      // map is in use, and data_.labels is replaced only after the last lookup.
      std::unordered_map<std::string_view, std::size_t> seen;
      std::vector<std::string> labels;
      for (std::size_t i = 0; i < group.size(); ++i) {
        const auto [at, added] = seen.try_emplace(data_.labels[i], groups);
        if (added) {
          labels.push_back(data_.labels[i]);
          ++groups;
        }
        group[i] = at->second;
      }
      data_.labels = std::move(labels);
    } else {
      std::vector<double> places;
      for (std::size_t i = 0; i < group.size(); ++i) {
        // Comparing with the point before is enough because the places are sorted.
        if (i == 0 || data_.x[i] != data_.x[i - 1]) places.push_back(data_.x[i]);
        group[i] = places.size() - 1;
      }
      groups = places.size();
      data_.x = std::move(places);
    }
    for (ChartSeries& s : data_.series) {
      // NaN marks a group with no value yet. The first value replaces it instead of being added,
      // since NaN plus a number stays NaN.
      std::vector<double> sums(groups, kNaN);
      for (std::size_t i = 0; i < s.y.size(); ++i)
        if (!std::isnan(s.y[i])) sums[group[i]] = std::isnan(sums[group[i]]) ? s.y[i] : sums[group[i]] + s.y[i];
      s.y = std::move(sums);
    }
  }

  // The kMaxCategories - 1 categories of the largest values (summed over the series), in the
  // order they are shown, then "その他" holding the sum of the rest.
  void KeepLargest() {
    // The caller makes sure that n is above kMaxCategories, which keeps the end of the partial
    // sort inside byValue.
    const std::size_t n = data_.labels.size();
    std::vector<double> total(n, 0);
    for (const ChartSeries& s : data_.series)
      for (std::size_t i = 0; i < n; ++i)
        if (!std::isnan(s.y[i])) total[i] += s.y[i];
    std::vector<std::size_t> byValue(n);
    std::iota(byValue.begin(), byValue.end(), std::size_t{0});
    const std::size_t keep = kMaxCategories - 1;
    // Equal totals go to the category shown first, so the choice does not depend on how the sort
    // treats ties.
    std::partial_sort(
        byValue.begin(), byValue.begin() + static_cast<std::ptrdiff_t>(keep), byValue.end(),
        [&](std::size_t a, std::size_t b) { return total[a] > total[b] || (total[a] == total[b] && a < b); });
    // Flags by position let the loops below walk in shown order instead of by size. With 60
    // categories, 49 are kept and 11 merge, which makes 50 labels.
    std::vector<bool> kept(n, false);
    for (std::size_t i = 0; i < keep; ++i) kept[byValue[i]] = true;

    std::vector<std::string> labels;
    for (std::size_t i = 0; i < n; ++i)
      if (kept[i]) labels.push_back(std::move(data_.labels[i]));
    labels.emplace_back(kOthersLabel);
    data_.labels = std::move(labels);
    for (ChartSeries& s : data_.series) {
      std::vector<double> y;
      // Stays NaN when none of the merged categories has a value in this series.
      double others = kNaN;
      for (std::size_t i = 0; i < n; ++i) {
        if (kept[i])
          y.push_back(s.y[i]);
        else if (!std::isnan(s.y[i]))
          others = std::isnan(others) ? s.y[i] : others + s.y[i];
      }
      y.push_back(others);
      s.y = std::move(y);
    }
    data_.others = true;
  }

  // On a category axis x is still empty until the end of Build(), so the labels are counted.
  std::size_t PointCount() const { return data_.axis == ChartAxis::Category ? data_.labels.size() : data_.x.size(); }

  const ResultStore& store_;
  const ChartDefinition& definition_;
  ChartData& data_;
  const std::atomic<bool>* stop_;
  std::size_t xCol_ = 0;
  std::vector<std::size_t> yCols_;
};

// The first point in each cell of a `target` by `target` grid over the points' ranges: a cloud
// of points drawn as it looks, however many fall on the same pixel.
std::vector<ChartPoint> OnePointPerCell(const std::vector<double>& x, const std::vector<double>& y,
                                        std::size_t target) {
  // The upper bound holds the grid to 4096 * 4096 cells, about 16.8 million flags, whatever the
  // target.
  const std::size_t side = std::clamp<std::size_t>(target, 2, 4096);
  // The iterators are dereferenced below, so there must be at least one point; the caller comes
  // here only with more than kReduceAbove.
  const auto [xLow, xHigh] = std::minmax_element(x.begin(), x.end());
  const auto [yLow, yHigh] = std::minmax_element(y.begin(), y.end());
  const auto cell = [side](double v, double low, double high) {
    // When all values are equal the range is zero, and dividing by it must be avoided; they share
    // cell 0.
    if (!(high > low)) return std::size_t{0};
    // The highest value would land one past the end and is held to the last cell. For a range of 0
    // to 10 and 4 cells, 2.5 falls in cell 1, and 10 works out as 4 and becomes 3.
    return std::min(side - 1, static_cast<std::size_t>((v - low) / (high - low) * static_cast<double>(side)));
  };
  std::vector<bool> taken(side * side);
  std::vector<ChartPoint> points;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const std::size_t at = cell(y[i], *yLow, *yHigh) * side + cell(x[i], *xLow, *xHigh);
    if (taken[at]) continue;
    taken[at] = true;
    points.push_back({x[i], y[i]});
  }
  return points;
}

}  // namespace

Status BuildChartData(const ResultStore& store, const ChartDefinition& definition, ChartData& data,
                      const std::atomic<bool>* stop) {
  return Builder(store, definition, data, stop).Build();
}

std::vector<ChartPoint> PointsToDraw(const ChartData& data, std::size_t series, std::size_t target) {
  const std::vector<double>& y = data.series[series].y;
  std::vector<double> px, py;
  px.reserve(y.size());
  py.reserve(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) {
    // NaN must go before either reduction, since both compare and subtract these values. The
    // points returned do not show where one was left out.
    if (std::isnan(y[i])) continue;
    px.push_back(data.x[i]);
    py.push_back(y[i]);
  }
  std::vector<ChartPoint> points;
  // The limit applies to the points that have a value: 12000 points with 3000 NaN leave 9000, and
  // all of those are drawn.
  if (data.kind == ChartKind::Scatter && px.size() > kReduceAbove) return OnePointPerCell(px, py, target);
  if (IsLineLike(data.kind) && px.size() > kReduceAbove) {
    // The reduction needs ascending X. It gets that from the sort, or from the 0, 1, 2 numbering
    // of categories, and dropping points keeps the order. The positions it returns refer to px and
    // py, not to data.x.
    const std::vector<std::size_t> kept = LargestTriangleThreeBuckets(px, py, target);
    points.reserve(kept.size());
    for (const std::size_t i : kept) points.push_back({px[i], py[i]});
  } else {
    points.reserve(px.size());
    for (std::size_t i = 0; i < px.size(); ++i) points.push_back({px[i], py[i]});
  }
  return points;
}

}  // namespace vintrel
