// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/model.h"

#include <gtest/gtest.h>

#include "tests/catalogue/catalogue_dump.h"

namespace vintrel {
namespace {

// Exercises the in-memory catalogue: gathering records under categories, resetting, looking a
// record up, and setting a parameter's current value. Titled and Marked build records that differ
// only in the fields a test looks at, and AddQuery puts them in. A fresh catalogue already holds a
// nameless category with one empty record at index 0, so the first category a test adds is at
// index 1.
QPRec Titled(const std::string& title) {
  QPRec q;
  q.Title = title;
  return q;
}

TEST(QPCatalogue, StartsWithThePlaceholderAlone) {
  QPCatalogue cat;
  ASSERT_EQ(cat.size(), 1u);
  EXPECT_EQ(cat[0].Category, "");
  ASSERT_EQ(cat[0].Queries.size(), 1u);
  EXPECT_EQ(cat[0].Queries[0], QPRec{});
}

TEST(QPCatalogue, AddQueryGathersByExactName) {
  QPCatalogue cat;
  // An empty category name adds nothing: the dump below has no "dropped" row, and the placeholder
  // still holds its one empty record.
  cat.AddQuery("", Titled("dropped"));
  cat.AddQuery("A", Titled("a1"));
  cat.AddQuery("B", Titled("b1"));
  cat.AddQuery("A", Titled("a2"));
  cat.AddQuery("a", Titled("lower"));
  cat.AddQuery("A ", Titled("blank"));
  cat.AddQuery("\x82\x60", Titled("wide"));  // full-width Ａ
  // Categories stand in the order they were first added, so a2 joins a1 ahead of B although it
  // came after b1.
  EXPECT_EQ(test::Dump(cat),
            "|||||\n"
            "A|a1||||\nA|a2||||\n"
            "B|b1||||\n"
            "a|lower||||\n"
            "A |blank||||\n"
            "\x82\x60|wide||||\n");
}

TEST(QPCatalogue, InitCatalogueForgetsEverything) {
  QPCatalogue cat;
  cat.AddQuery("A", Titled("a1"));
  cat.InitCatalogue();
  EXPECT_EQ(cat, QPCatalogue{});
  // Size 2 is the placeholder plus the new "A"; its single query shows that a1 did not survive the
  // reset.
  cat.AddQuery("A", Titled("again"));
  EXPECT_EQ(cat.size(), 2u);
  EXPECT_EQ(cat[1].Queries.size(), 1u);
}

QPRec Marked(const std::string& title, const std::string& use) {
  QPRec q = Titled(title);
  q.Use = use;
  return q;
}

TEST(QPCatalogue, FindQueryTakesTheFirstOfATitleInItsCategoryByteForByte) {
  QPCatalogue cat;
  cat.AddQuery("A", Marked("t", "A first"));
  cat.AddQuery("B", Marked("t", "B"));
  cat.AddQuery("A", Marked("t", "A second"));
  cat.AddQuery("A", Marked("\x95\x5c", "so"));  // 表: its second byte is '\'
  // The const reference selects the read-only overload of FindQuery.
  const QPCatalogue& shown = cat;

  ASSERT_NE(shown.FindQuery("A", "t"), nullptr);
  EXPECT_EQ(shown.FindQuery("A", "t")->Use, "A first");
  EXPECT_EQ(shown.FindQuery("B", "t")->Use, "B");
  ASSERT_NE(shown.FindQuery("A", "\x95\x5c"), nullptr);
  EXPECT_EQ(shown.FindQuery("A", "\x95\x5c")->Use, "so");
  // The mutable form finds the same record in place.
  EXPECT_EQ(cat.FindQuery("A", "t"), &cat.Query(1, 0));

  // "\x95" is only the first byte of the stored two-byte title, so a partial match must fail. The
  // pair of empty strings must not find the placeholder, although its category and title are both
  // empty.
  const std::pair<const char*, const char*> missing[] = {{"C", "t"},    {"A", "T"}, {"A", "t "}, {"a", "t"},
                                                         {"A", "\x95"}, {"", ""},   {"B", ""}};
  for (const auto& [category, title] : missing)
    EXPECT_EQ(shown.FindQuery(category, title), nullptr) << category << "|" << title;
}

TEST(SetParamValue, SetsTheFirstParameterOfThatNameOnly) {
  QPRec q;
  q.Params = {{"a", "", "1", "1"}, {"b", "", "2", "2"}, {"a", "", "3", "3"}};
  EXPECT_TRUE(SetParamValue(q, "a", "x"));
  EXPECT_TRUE(SetParamValue(q, "b", ""));
  EXPECT_EQ(q.Params[0].UpdateValue, "x");
  EXPECT_EQ(q.Params[1].UpdateValue, "");
  EXPECT_EQ(q.Params[2].UpdateValue, "3");
  EXPECT_EQ(q.Params[0].InitialValue, "1");  // the initial value stays for the reset

  // A failed call must leave the whole record untouched, so it is compared with a copy taken after
  // the successful edits.
  const QPRec before = q;
  for (const char* name : {"A", "c", "", "a "}) EXPECT_FALSE(SetParamValue(q, name, "y")) << name;
  EXPECT_EQ(q, before);
}

}  // namespace
}  // namespace vintrel
