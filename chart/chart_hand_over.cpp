// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_hand_over.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace vintrel {
namespace {

// Writes a chart as lines of text and reads such text back into the same structure. The writer
// puts out a header, the fixed fields, the two counts, the X values and then each series, handing
// the text on in pieces; the reader expects the same order, with LineReader supplying each line
// from one buffer and counting lines for the messages. No line can be left out or moved, so a
// change on one side needs its match on the other. The writer does not test the size limits
// itself: CheckChartHandOverSize does, and needs to run first.
constexpr std::string_view kHeader = "vintrel-chart-data 1";
// Tells a complete text from one cut off between two lines.
constexpr std::string_view kEnd = "end";
constexpr std::size_t kPiece = 1 << 16;
// A text line at most: the longest text with every byte escaped, and its key.
constexpr std::size_t kMaxLine = 2 * kMaxHandOverText + 64;

// The writer picks a word by the enum's number and the reader casts the place found back to the
// enum, so the order here must be the enum's.
constexpr std::array<std::string_view, 11> kValueKindWords = {
    "text", "integer", "decimal", "float", "boolean", "date", "time", "timestamp", "timestamptz", "binary", "dynamic"};
constexpr std::array<std::string_view, 3> kAxisWords = {"category", "number", "time"};

// `text` cut to at most kMaxHandOverText bytes, not inside a UTF-8 character.
std::string_view Cut(std::string_view text) {
  if (text.size() <= kMaxHandOverText) return text;
  // `end` is the first byte left out. While it is the middle of a character (10xxxxxx) the cut
  // moves back, so a character that straddles the limit is dropped whole.
  std::size_t end = kMaxHandOverText;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void AppendText(std::string& out, std::string_view key, std::string_view text) {
  out.append(key).push_back(' ');
  // The text is cut before it is escaped, so the limit counts plain bytes, as the reader does
  // after undoing the escapes. Escaping LF keeps a text on its one line, and escaping the
  // backslash itself keeps the two apart.
  for (const char c : Cut(text)) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out.push_back(c);
  }
  out.push_back('\n');
}

void AppendNumber(std::string& out, double value) {
  // NaN stands for a missing value and gets a fixed word, which the reader compares before it
  // tries to read a number.
  if (std::isnan(value)) {
    out += "nan\n";
    return;
  }
  std::array<char, 32> buffer{};
  // Without a precision, to_chars writes the shortest digits that read back as the same double,
  // whatever the locale; the longest takes 24 characters, so 32 are enough.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr).push_back('\n');
}

void AppendField(std::string& out, std::string_view key, std::string_view value) {
  out.append(key).append(" ").append(value).push_back('\n');
}

std::string Count(std::size_t n) { return std::to_string(n); }

// Reads lines of at most kMaxLine bytes; what goes wrong is said with the line's number.
class LineReader {
 public:
  // Leaves room for the NUL that getline puts after the characters.
  explicit LineReader(std::istream& in) : in_(in), buffer_(kMaxLine + 2) {}

  Status Next(std::string_view& line) {
    // Counted before reading, so an error names the line being read, starting from 1.
    ++number_;
    in_.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    if (in_.bad()) return Error("読み込みに失敗しました");
    // A failure at the end of the input means there was no further line; a failure without it
    // means that the buffer filled up before a line end came.
    if (in_.fail()) return Error(in_.eof() ? "途中で終わっています" : "行が長すぎます");
    // The view points into the shared buffer and holds only until the next call, so values to be
    // kept must be copied or converted before then.
    line = std::string_view(buffer_.data());
    // gcount includes the line end, while the view stops at the first NUL. For "ab", NUL, "c" and
    // LF it is 5 against a view of 2, and 5 > 3 shows the NUL inside.
    if (static_cast<std::size_t>(in_.gcount()) > line.size() + 1) return Error("NUL 文字が含まれています");
    return Status::Ok();
  }

  // The value after "KEY " on the next line.
  Status Field(std::string_view key, std::string_view& value) {
    std::string_view line;
    if (Status s = Next(line); !s) return s;
    // Asking for a blank right after the key keeps a longer key with the same beginning from
    // matching. The size is tested first so that the index stays inside the line; an empty value
    // after the blank is allowed.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ')
      return Error("「" + std::string(key) + "」の行がありません");
    value = line.substr(key.size() + 1);
    return Status::Ok();
  }

  Status Text(std::string_view key, std::string& text) {
    std::string_view value;
    if (Status s = Field(key, value); !s) return s;
    return Unescape(value, text);
  }

  Status Unescape(std::string_view value, std::string& text) {
    text.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] != '\\') {
        text.push_back(value[i]);
        continue;
      }
      // A backslash at the very end has nothing after it and becomes NUL, which matches no escape
      // and ends in the error below.
      const char next = i + 1 < value.size() ? value[++i] : '\0';
      if (next == '\\')
        text.push_back('\\');
      else if (next == 'n')
        text.push_back('\n');
      else if (next == 'r')
        text.push_back('\r');
      else
        return Error("文字列の「\\」の使い方が正しくありません");
    }
    if (text.size() > kMaxHandOverText) return Error("文字列が長すぎます");
    return Status::Ok();
  }

  // A whole number from 0 to `max`.
  Status Size(std::string_view key, std::size_t max, std::size_t& n) {
    std::string_view value;
    if (Status s = Field(key, value); !s) return s;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The number must take up the whole value, so "12x", an empty value and a minus sign are
    // refused, as is a number too large for size_t.
    if (ec != std::errc() || end != value.data() + value.size())
      return Error("「" + std::string(key) + "」の値が数ではありません");
    if (n > max) return Error("「" + std::string(key) + "」が上限 " + Count(max) + " を超えています");
    return Status::Ok();
  }

  Status Flag(std::string_view key, bool& flag) {
    std::size_t n = 0;
    // Read as a number of at most 1, so a 2 is refused for being above the limit.
    if (Status s = Size(key, 1, n); !s) return s;
    flag = n == 1;
    return Status::Ok();
  }

  // A finite number, or NaN where `missingAllowed`.
  Status Number(bool missingAllowed, double& value) {
    std::string_view line;
    if (Status s = Next(line); !s) return s;
    if (line == "nan") {
      if (!missingAllowed) return Error("X の値がありません");
      value = std::numeric_limits<double>::quiet_NaN();
      return Status::Ok();
    }
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    // from_chars also accepts spellings of infinity and NaN; the test for a finite value refuses
    // them, which leaves the exact word "nan" above as the one way to mark a missing value.
    if (ec != std::errc() || end != line.data() + line.size() || !std::isfinite(value))
      return Error("数として読めない値があります");
    return Status::Ok();
  }

  // Names the line read last, so a check that compares several fields points at the last of them.
  Status Error(const std::string& what) const {
    return Status::Refused("グラフのデータを読めません: " + what + "（" + Count(number_) + " 行目）。");
  }

 private:
  std::istream& in_;
  std::vector<char> buffer_;
  std::size_t number_ = 0;
};

template <typename T, std::size_t N>
Status Word(LineReader& reader, std::string_view key, const std::array<std::string_view, N>& words, T& value) {
  std::string_view word;
  if (Status s = reader.Field(key, word); !s) return s;
  for (std::size_t i = 0; i < N; ++i)
    if (words[i] == word) {
      // The place in the list is the enum's number, the reverse of what the writer does with the
      // same list.
      value = static_cast<T>(i);
      return Status::Ok();
    }
  return reader.Error("「" + std::string(key) + "」の値「" + std::string(word) + "」を知りません");
}

Status Kind(LineReader& reader, ChartKind& kind) {
  std::string_view word;
  if (Status s = reader.Field("kind", word); !s) return s;
  // Chart kinds are looked up in kChartKinds, so this text and the "[chart]" line share the same
  // words.
  if (const ChartKindRow* row = FindChartKind(word)) {
    kind = row->kind;
    return Status::Ok();
  }
  return reader.Error("グラフの種類「" + std::string(word) + "」を知りません");
}

}  // namespace

Status CheckChartHandOverSize(const ChartData& data) {
  const std::size_t points = data.x.size();
  if (points > kMaxHandOverPoints)
    return Status::Refused("グラフの点が多すぎます（" + Count(points) + " 点、上限 " + Count(kMaxHandOverPoints) +
                           " 点）。");
  if (data.series.size() > kMaxHandOverSeries)
    return Status::Refused("グラフの Y の列が多すぎます（上限 " + Count(kMaxHandOverSeries) + " 列）。");
  // The X values count as one more column: 1000 points with 3 series make 4000 values. Both
  // factors have passed their own limits before they are multiplied.
  if (points * (data.series.size() + 1) > kMaxHandOverValues)
    return Status::Refused("グラフの値が多すぎます（点の数 × 列の数が上限 " + Count(kMaxHandOverValues) +
                           " を超えています）。");
  return Status::Ok();
}

void WriteChartHandOver(const ChartHandOver& handOver, const std::function<bool(std::string_view)>& put) {
  const ChartData& data = handOver.data;
  const std::size_t points = data.x.size();
  std::string text;
  // Turns false once `put` refuses a piece; from then on `put` is not called again.
  bool going = true;
  // Hands on what has gathered once it is a piece's worth (or at the end).
  const auto flush = [&](bool end) {
    if (going && (end || text.size() >= kPiece)) {
      // `put` gets a view of `text`, which is cleared right after, so it must use or copy the
      // piece before it returns.
      going = put(text);
      text.clear();
    }
    return going;
  };
  text.append(kHeader).push_back('\n');
  AppendText(text, "title", handOver.title);
  AppendField(text, "kind", ChartKindWord(data.kind));
  AppendField(text, "sum", data.summed ? "1" : "0");
  AppendText(text, "x-name", data.xName);
  AppendField(text, "x-kind", kValueKindWords[static_cast<std::size_t>(data.xKind)]);
  AppendField(text, "axis", kAxisWords[static_cast<std::size_t>(data.axis)]);
  AppendField(text, "others", data.others ? "1" : "0");
  AppendField(text, "skipped", Count(data.skippedRecords));
  AppendField(text, "points", Count(points));
  AppendField(text, "series", Count(data.series.size()));
  // flush runs before each line, so a piece is handed on at the first line after it reaches
  // kPiece, and little gathers in memory. A refusal from `put` ends the loop.
  for (std::size_t i = 0; i < points && flush(false); ++i) {
    // A category axis sends its labels in place of the X numbers. A missing label goes out as an
    // empty text, which keeps the number of lines equal to the count announced.
    if (data.axis == ChartAxis::Category)
      AppendText(text, "label", i < data.labels.size() ? std::string_view(data.labels[i]) : std::string_view());
    else
      AppendNumber(text, data.x[i]);
  }
  for (const ChartSeries& series : data.series) {
    // A series shorter than the points is filled up with NaN further down, for the same reason:
    // the reader takes exactly `points` values for each name.
    AppendText(text, "name", series.name);
    for (std::size_t i = 0; i < points && flush(false); ++i)
      AppendNumber(text, i < series.y.size() ? series.y[i] : std::numeric_limits<double>::quiet_NaN());
  }
  text.append(kEnd).push_back('\n');
  // Sends what is left, however little; a small chart reaches `put` in this one call.
  flush(true);
}

std::string ChartHandOverText(const ChartHandOver& handOver) {
  std::string text;
  WriteChartHandOver(handOver, [&](std::string_view piece) {
    text.append(piece);
    return true;
  });
  return text;
}

Status ReadChartHandOver(std::istream& in, ChartHandOver& handOver) {
  // Clears what the caller had. The fields are then filled in place, so after a failure `handOver`
  // holds the part read so far and is not to be used.
  handOver = ChartHandOver();
  ChartData& data = handOver.data;
  LineReader reader(in);
  std::string_view line;
  if (Status s = reader.Next(line); !s) return s;
  if (line != kHeader) return reader.Error("グラフのデータではないか、版が違います");
  std::size_t points = 0, series = 0;
  if (Status s = reader.Text("title", handOver.title); !s) return s;
  if (Status s = Kind(reader, data.kind); !s) return s;
  if (Status s = reader.Flag("sum", data.summed); !s) return s;
  if (Status s = reader.Text("x-name", data.xName); !s) return s;
  if (Status s = Word(reader, "x-kind", kValueKindWords, data.xKind); !s) return s;
  if (Status s = Word(reader, "axis", kAxisWords, data.axis); !s) return s;
  if (Status s = reader.Flag("others", data.others); !s) return s;
  if (Status s = reader.Size("skipped", std::numeric_limits<std::size_t>::max(), data.skippedRecords); !s) return s;
  if (Status s = reader.Size("points", kMaxHandOverPoints, points); !s) return s;
  if (Status s = reader.Size("series", kMaxHandOverSeries, series); !s) return s;
  if (series == 0) return reader.Error("Y の列がありません");
  // The same product as in CheckChartHandOverSize, tested again here because the counts come from
  // the text, and before a single value is read.
  if (points * (series + 1) > kMaxHandOverValues) return reader.Error("値が多すぎます");
  if (data.kind == ChartKind::Pie && series > 1) return reader.Error("円グラフの Y の列は一つだけです");
  if (data.axis != ChartAxis::Category && IsCategorical(data.kind))
    return reader.Error("この種類のグラフの X は分類でなければなりません");
  if (data.kind == ChartKind::Scatter && data.axis == ChartAxis::Category)
    return reader.Error("散布図の X は数か日付・時刻でなければなりません");
  if (data.others && data.axis != ChartAxis::Category) return reader.Error("「その他」は分類の X にだけあります");

  // Grown as the values come, so that a count the rest does not bear out allocates nothing.
  for (std::size_t i = 0; i < points; ++i) {
    // The text holds no X numbers for categories, so their places 0, 1, 2 and so on become the X
    // values, one for each label.
    if (data.axis == ChartAxis::Category) {
      std::string label;
      if (Status s = reader.Text("label", label); !s) return s;
      data.labels.push_back(std::move(label));
      data.x.push_back(static_cast<double>(i));
    } else {
      double x = 0;
      if (Status s = reader.Number(false, x); !s) return s;
      // Equal neighbours are allowed, so several points may share an X. NaN has been refused by
      // then, so the comparison can be relied on.
      if (!data.x.empty() && x < data.x.back()) return reader.Error("X の値が小さい順に並んでいません");
      data.x.push_back(x);
    }
  }
  for (std::size_t k = 0; k < series; ++k) {
    // The reference is used only within this round, since adding the next series may move the ones
    // before it.
    ChartSeries& s = data.series.emplace_back();
    if (Status read = reader.Text("name", s.name); !read) return read;
    for (std::size_t i = 0; i < points; ++i) {
      double y = 0;
      if (Status read = reader.Number(true, y); !read) return read;
      s.y.push_back(y);
    }
  }
  if (Status s = reader.Next(line); !s) return s;
  if (line != kEnd) return reader.Error("終わりの行がありません");
  // Nothing may follow the end line, so two texts joined together are refused.
  if (in.peek() != std::char_traits<char>::eof()) return reader.Error("終わりの行の後にデータがあります");
  return Status::Ok();
}

}  // namespace vintrel
