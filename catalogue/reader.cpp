// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/reader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/sjis.h"
#include "catalogue/tags.h"

namespace vintrel {
namespace {

bool StartsWith(std::string_view line, std::string_view tag) { return line.substr(0, tag.size()) == tag; }

// A tag followed by exactly `text`.
bool IsTagWith(std::string_view line, std::string_view tag, std::string_view text) {
  return line.size() == tag.size() + text.size() && StartsWith(line, tag) && line.substr(tag.size()) == text;
}

// A tag followed by nothing but `count` copies of `fill`.
bool IsDecorated(std::string_view line, std::string_view tag, std::size_t count, char fill) {
  return line.size() == tag.size() + count && StartsWith(line, tag) &&
         line.find_first_not_of(fill, tag.size()) == std::string_view::npos;
}

// Position counted from 1 of the first character-aligned occurrence, 0 when there is none.
std::int64_t Pos(std::string_view s, std::string_view marker) {
  std::size_t p = SjisFind(s, marker);
  return p == std::string_view::npos ? 0 : static_cast<std::int64_t>(p) + 1;
}

// `count` bytes from byte `first` (counted from 1): a first byte below 1 counts as 1; one past
// the end or a count of 0 or less gives the empty string; a count past the end stops there.
std::string Copy(std::string_view s, std::int64_t first, std::int64_t count) {
  first = std::max<std::int64_t>(first, 1);
  const auto size = static_cast<std::int64_t>(s.size());
  if (first > size || count <= 0) return {};
  return std::string(
      s.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(std::min(count, size - first + 1))));
}

// Splits the file into lines: a line ends at CR, and an LF right after that CR belongs to the
// line end. A last line needs no line end.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : rest_(bytes), size_(bytes.size()) {}
  // Where the line that Next() returns next begins.
  std::size_t offset() const { return size_ - rest_.size(); }
  bool Next(std::string_view& line) {
    if (rest_.empty()) return false;
    std::size_t cr = rest_.find('\r');
    if (cr == std::string_view::npos) {
      line = rest_;
      rest_ = {};
      return true;
    }
    line = rest_.substr(0, cr);
    std::size_t skip = cr + 1;
    if (skip < rest_.size() && rest_[skip] == '\n') ++skip;
    rest_.remove_prefix(skip);
    return true;
  }

 private:
  std::string_view rest_;
  std::size_t size_;
};

}  // namespace

bool IsNoteLine(std::string_view line) {
  if (TrimControls(line).empty()) return false;
  return !IsDecorated(line, tags::kMainBegin, tags::kMainBeginFill, '=') &&
         !IsDecorated(line, tags::kMainEnd, tags::kMainEndFill, '=') &&
         !IsTagWith(line, tags::kQueryBegin, tags::kBodyStartNote) &&
         !IsTagWith(line, tags::kQueryEnd, tags::kBodyEndNote);
}

QPParam ParseParameterLine(std::string_view s) {
  const std::int64_t a = Pos(s, tags::kOpenBracket);
  const std::int64_t b = Pos(s, tags::kCloseBracket);
  const std::int64_t c = Pos(s, tags::kInitialValue);
  const std::int64_t d = Pos(s, tags::kUpdateValue);
  const auto iv = static_cast<std::int64_t>(tags::kInitialValue.size());
  const auto uv = static_cast<std::int64_t>(tags::kUpdateValue.size());
  QPParam p;
  p.Name = Copy(s, a + 2, b - a - 2);
  p.Remark = Copy(s, b + 2, c - b - 2);
  p.InitialValue = Copy(s, c + iv, d - c - iv);
  p.UpdateValue = Copy(s, d + uv, static_cast<std::int64_t>(s.size()) + 1);
  if (ParameterLine(p) != s) p.Verbatim = s;
  return p;
}

std::string ParameterLine(const QPParam& p) {
  std::string line;
  line.reserve(p.Name.size() + p.Remark.size() + p.InitialValue.size() + p.UpdateValue.size() + 33);
  line.append(tags::kOpenBracket).append(p.Name).append(tags::kCloseBracket).append(p.Remark);
  line.append(tags::kInitialValue).append(p.InitialValue).append(tags::kUpdateValue).append(p.UpdateValue);
  return line;
}

bool SameFields(const QPParam& a, const QPParam& b) {
  return a.Name == b.Name && a.Remark == b.Remark && a.InitialValue == b.InitialValue && a.UpdateValue == b.UpdateValue;
}

std::string_view ReadablePart(std::string_view bytes) { return bytes.substr(0, bytes.find(tags::kEndOfFile)); }

void ParseCatalogue(std::string_view bytes, QPCatalogue& catalogue, bool complete, ReadObserver* observer) {
  catalogue.AfterEndOfFile = bytes.substr(ReadablePart(bytes).size());
  bytes = ReadablePart(bytes);

  enum class State { Outside, InBlock, InBody } state = State::Outside;
  QPRec record;
  std::string category;
  // Notes read since the last block that was kept, and the lines of the block being read, which
  // become notes too when the block is dropped for having no category.
  std::vector<std::string> notes;
  std::vector<std::string_view> blockLines;
  auto closeBlock = [&] {
    if (observer) observer->OnBlock(category, record);
    if (category.empty()) {
      notes.insert(notes.end(), blockLines.begin(), blockLines.end());
    } else {
      record.NotesBefore = std::move(notes);
      notes.clear();
      catalogue.AddQuery(category, std::move(record));
    }
    record = QPRec{};
    category.clear();
    blockLines.clear();
    state = State::Outside;
  };
  auto appendBodyLine = [&](std::string_view line) {
    record.SqlText.append(line);
    record.SqlText.push_back('\r');
  };

  LineReader lines(bytes);
  std::string_view line;
  for (std::size_t offset = lines.offset(); lines.Next(line); offset = lines.offset()) {
    LineRole role = LineRole::Outside;
    if (state != State::Outside || StartsWith(line, tags::kMainBegin)) blockLines.push_back(line);
    switch (state) {
      case State::Outside:
        if (StartsWith(line, tags::kMainBegin)) {
          state = State::InBlock;
          role = LineRole::BlockBegin;
        }
        break;
      case State::InBlock:
        if (StartsWith(line, tags::kConnect)) {
          record.Connect = line.substr(tags::kConnect.size());
          role = LineRole::Connect;
        } else if (StartsWith(line, tags::kCategory)) {
          category = line.substr(tags::kCategory.size());
          role = LineRole::Category;
        } else if (StartsWith(line, tags::kTitle)) {
          record.Title = line.substr(tags::kTitle.size());
          role = LineRole::Title;
        } else if (StartsWith(line, tags::kUse)) {
          record.Use = line.substr(tags::kUse.size());
          role = LineRole::Use;
        } else if (StartsWith(line, tags::kParameter)) {
          record.Params.push_back(ParseParameterLine(line.substr(tags::kParameter.size())));
          role = LineRole::Parameter;
        } else if (StartsWith(line, tags::kParamType)) {
          record.TypeLines.emplace_back(line.substr(tags::kParamType.size()));
          role = LineRole::ParamType;
        } else if (StartsWith(line, tags::kChart)) {
          record.ChartLines.emplace_back(line.substr(tags::kChart.size()));
          role = LineRole::Chart;
        } else if (StartsWith(line, tags::kQueryBegin)) {
          state = State::InBody;
          role = LineRole::BodyBegin;
        } else if (StartsWith(line, tags::kMainEnd)) {
          role = LineRole::BlockEnd;
        } else {
          role = LineRole::Ignored;
        }
        break;
      case State::InBody:
        if (StartsWith(line, tags::kQueryEnd)) {
          state = State::InBlock;
          role = LineRole::BodyEnd;
        } else if (StartsWith(line, tags::kMainEnd)) {
          appendBodyLine(line);
          role = LineRole::BodyCutShort;
        } else {
          appendBodyLine(line);
          role = LineRole::BodyLine;
        }
        break;
    }
    // The observer sees a line before the block it ends is handed over.
    if (observer) observer->OnLine(offset, line, role);
    if (IsNoteLine(line)) {
      if (role == LineRole::Outside)
        notes.emplace_back(line);
      else if (role == LineRole::Ignored)
        record.Notes.emplace_back(line);
    }
    if (role == LineRole::BlockEnd || role == LineRole::BodyCutShort) closeBlock();
  }
  // The end of the file closes the block being read; after a read error it is dropped.
  if (complete && state != State::Outside) closeBlock();
  catalogue.ClosingNotes = std::move(notes);
}

}  // namespace vintrel
