// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The query catalogue: categories, their queries and the queries' parameters. Every string
// is a CP932 byte string, kept exactly as read.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vintrel {

struct QPParam {
  std::string Name;
  std::string Remark;
  std::string InitialValue;
  std::string UpdateValue;  // the current value
  // The line as read (after its tag) when it is not the line the writer makes of the four
  // fields above (markers missing or out of order, a marker inside a field): saving writes it
  // back as it was while the fields are still the ones cut from it, so that nothing of it is
  // lost and no marker in a field makes the line grow at each save.
  std::string Verbatim{};
  bool operator==(const QPParam&) const = default;
};

struct QPRec {
  std::string Connect;
  std::string Title;
  std::string Use;
  std::vector<QPParam> Params;
  std::string SqlText;  // each line followed by one CR
  // Lines of the file that the reader did not use, kept so that saving loses none of the
  // author's text: those between the previous block and this one (a block dropped for having
  // no category among them, whole), and those inside this block outside its SQL text.
  std::vector<std::string> NotesBefore{};
  std::vector<std::string> Notes{};
  // The values (after the tag) of the block's "[paramtype]" lines, in file order, kept as read:
  // workspace/param_type.h reads them.
  std::vector<std::string> TypeLines{};
  // The values (after the tag) of the block's "[chart]" lines, in file order, kept as read: the
  // first one is the query's chart (chart/chart_definition.h reads it); a later one is only kept.
  std::vector<std::string> ChartLines{};
  bool operator==(const QPRec&) const = default;
};

struct QPData {
  std::string Category;
  std::vector<QPRec> Queries;
  bool operator==(const QPData&) const = default;
};

// Sets the current value of the first parameter of `query` named `name` (CP932 bytes), the one
// that composition replaces the placeholder with; returns false when there is none.
bool SetParamValue(QPRec& query, std::string_view name, std::string value);

// Element 0 is always the placeholder category: empty name, one empty query. The
// application owns exactly one catalogue.
class QPCatalogue {
 public:
  QPCatalogue() { InitCatalogue(); }

  // Back to the placeholder category alone.
  void InitCatalogue();
  // Adds a copy of `query` under `categoryName`, creating the category after the others when
  // no category has that name (byte for byte). An empty name drops the query.
  void AddQuery(const std::string& categoryName, QPRec query);

  std::size_t size() const { return data_.size(); }
  const QPData& operator[](std::size_t category) const { return data_[category]; }
  const std::vector<QPData>& categories() const { return data_; }

  const QPRec& Query(std::size_t category, std::size_t query) const { return data_[category].Queries[query]; }
  // Only the parameters' current values may be changed through this after loading.
  QPRec& Query(std::size_t category, std::size_t query) { return data_[category].Queries[query]; }

  // The first query titled `title` in the category named `category` (CP932 bytes, byte for
  // byte), in catalogue order, titles repeating within a category; nullptr when there is none.
  // The placeholder category is never found.
  const QPRec* FindQuery(std::string_view category, std::string_view title) const;
  // Only the parameters' current values may be changed through this after loading.
  QPRec* FindQuery(std::string_view category, std::string_view title);

  // The file's unused lines after its last block, and what follows a 0x1A byte (that byte
  // first), which the reader does not read; written back at the end.
  std::vector<std::string> ClosingNotes;
  std::string AfterEndOfFile;

  bool operator==(const QPCatalogue& other) const {
    return data_ == other.data_ && ClosingNotes == other.ClosingNotes && AfterEndOfFile == other.AfterEndOfFile;
  }

 private:
  std::vector<QPData> data_;
  std::unordered_map<std::string, std::size_t> index_;  // category name -> position
};

}  // namespace vintrel
