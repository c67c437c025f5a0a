// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/value_merge.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

QPRec Query(const std::string& title, std::vector<std::pair<std::string, std::string>> params) {
  QPRec q;
  q.Title = title;
  for (auto& [name, value] : params) q.Params.push_back({name, "", "", value});
  return q;
}

// Category "c": "q" (x, y, x), "other" (x), "q" (x). Category "d": "r" (z).
QPCatalogue Loaded() {
  QPCatalogue c;
  c.AddQuery("c", Query("q", {{"x", "1"}, {"y", "2"}, {"x", "3"}}));
  c.AddQuery("c", Query("other", {{"x", "4"}}));
  c.AddQuery("c", Query("q", {{"x", "5"}}));
  c.AddQuery("d", Query("r", {{"z", "6"}}));
  return c;
}

TEST(ChangedValues, NamesEachChangedValueByItsPlaceAmongEqualNames) {
  QPCatalogue edited = Loaded();
  edited.Query(1, 0).Params[2].UpdateValue = "30";  // the second x of the first q
  edited.Query(1, 2).Params[0].UpdateValue = "50";  // the x of the second q
  edited.Query(2, 0).Params[0].UpdateValue = "6";   // set to what it was: no change
  EXPECT_EQ(ChangedValues(Loaded(), edited),
            (std::vector<ChangedValue>{{"c", "q", 0, "x", 1, "30"}, {"c", "q", 1, "x", 0, "50"}}));
  EXPECT_TRUE(ChangedValues(Loaded(), Loaded()).empty());
}

// The file as another left it, and what the window changed: the window's changes go where the
// same names stand now, the other's changes and additions stay, and a change with no place left
// is given back.
TEST(MergeChangedValues, PutsTheWindowsChangesIntoTheFileAsItIsNow) {
  QPCatalogue edited = Loaded();
  edited.Query(1, 0).Params[2].UpdateValue = "30";
  edited.Query(1, 2).Params[0].UpdateValue = "50";
  edited.Query(2, 0).Params[0].UpdateValue = "60";

  // The other moved things around, changed a value the window left alone, dropped category d
  // and added a query.
  QPCatalogue current;
  current.AddQuery("new", Query("n", {{"x", "0"}}));
  current.AddQuery("c", Query("first", {{"x", "7"}}));
  current.AddQuery("c", Query("q", {{"y", "2"}, {"x", "1"}, {"x", "3"}}));
  current.AddQuery("c", Query("other", {{"x", "40"}}));
  current.AddQuery("c", Query("q", {{"x", "5"}, {"x", "8"}}));

  const MergedCatalogue merged = MergeChangedValues(current, Loaded(), edited);
  QPCatalogue expected = current;
  expected.Query(2, 1).Params[2].UpdateValue = "30";
  expected.Query(2, 3).Params[0].UpdateValue = "50";
  EXPECT_EQ(merged.catalogue, expected);
  EXPECT_EQ(merged.unplaced, (std::vector<ChangedValue>{{"d", "r", 0, "z", 0, "60"}}));
}

TEST(MergeChangedValues, AGoneQueryOrParameterIsNotWritten) {
  QPCatalogue edited = Loaded();
  edited.Query(1, 0).Params[2].UpdateValue = "30";  // x #2 of q #1: q has one x now
  edited.Query(1, 1).Params[0].UpdateValue = "40";  // "other" was renamed
  edited.Query(1, 2).Params[0].UpdateValue = "50";  // q #2: there is one q now
  QPCatalogue current;
  current.AddQuery("c", Query("q", {{"x", "1"}, {"y", "2"}}));
  current.AddQuery("c", Query("another", {{"x", "4"}}));
  const MergedCatalogue merged = MergeChangedValues(current, Loaded(), edited);
  EXPECT_EQ(merged.catalogue, current);
  EXPECT_EQ(merged.unplaced,
            (std::vector<ChangedValue>{
                {"c", "q", 0, "x", 1, "30"}, {"c", "other", 0, "x", 0, "40"}, {"c", "q", 1, "x", 0, "50"}}));
}

}  // namespace
}  // namespace vintrel
