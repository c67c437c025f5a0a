#include "catalogue/model.h"

#include <gtest/gtest.h>

#include "tests/catalogue/catalogue_dump.h"

namespace vintrel {
namespace {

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
  cat.AddQuery("", Titled("dropped"));
  cat.AddQuery("A", Titled("a1"));
  cat.AddQuery("B", Titled("b1"));
  cat.AddQuery("A", Titled("a2"));
  cat.AddQuery("a", Titled("lower"));
  cat.AddQuery("A ", Titled("blank"));
  cat.AddQuery("\x82\x60", Titled("wide"));  // full-width Ａ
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
  cat.AddQuery("A", Titled("again"));
  EXPECT_EQ(cat.size(), 2u);
  EXPECT_EQ(cat[1].Queries.size(), 1u);
}

}  // namespace
}  // namespace vintrel
