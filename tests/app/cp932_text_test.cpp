// SPDX-License-Identifier: GPL-3.0-or-later
// Turning what the user types into CP932 without losing or silently changing anything.
#include <gtest/gtest.h>

#include "app/cp932_text.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;

// 0x85 0x40 and 0xA0 are not CP932 text; a lead byte at the end has no trail byte.
const std::string kUndecodable =
    "A\x85\x40"
    "B\xA0"
    "C\x81";

TEST(Cp932Text, EditableShowsWhatTheGridShowsAndMapsEveryCharacter) {
  for (const std::string& bytes : {std::string(), Sj("日本語abc"), kUndecodable, Sj("ｶﾅ全角")}) {
    const EditableText text = MakeEditable(bytes);
    EXPECT_EQ(text.shown, ShowCp932(bytes));
    ASSERT_EQ(text.starts.size(), static_cast<std::size_t>(text.shown.size()) + 1);
    EXPECT_EQ(text.starts.back(), bytes.size());
  }
  EXPECT_EQ(ShowCp932(kUndecodable), QStringLiteral("A\uFFFD@B\uFFFDC\uFFFD"));
}

TEST(Cp932Text, EditsKeepTheBytesOfUntouchedCharacters) {
  struct Case {
    std::string before;
    QString edited;
    std::string after;
  };
  const Case cases[] = {
      {Sj("日本"), QStringLiteral("日本語"), Sj("日本語")},
      {"abc", QStringLiteral("aXc"), "aXc"},
      {"abc", QString(), ""},
      {Sj("値"), QStringLiteral("新しい値"), Sj("新しい値")},
      // The undecodable bytes stay as they were around an edit...
      {kUndecodable, QStringLiteral("A\uFFFD@B!\uFFFDC\uFFFD"),
       "A\x85\x40"
       "B!\xA0"
       "C\x81"},
      // ...and deleting one shown U+FFFD removes exactly its byte.
      {kUndecodable, QStringLiteral("A\uFFFD@BC\uFFFD"),
       "A\x85\x40"
       "BC\x81"},
      // A character with a CP932 counterpart is stored as Windows stores it.
      {"", QStringLiteral("\u301C"), "\x81\x60"},
  };
  for (const Case& c : cases) {
    const std::optional<EditableText> result = ApplyEdit(MakeEditable(c.before), c.edited);
    ASSERT_TRUE(result) << c.edited.toStdString();
    EXPECT_EQ(result->bytes, c.after) << c.edited.toStdString();
    EXPECT_EQ(result->shown, c.edited);
  }
}

TEST(Cp932Text, FollowingEditsStayAlignedWithTheEditorText) {
  // The editor keeps showing U+301C although the cell will show U+FF5E for the same bytes.
  std::optional<EditableText> text =
      ApplyEdit(MakeEditable(kUndecodable), QStringLiteral("\u301C") + ShowCp932(kUndecodable));
  ASSERT_TRUE(text);
  text = ApplyEdit(*text, text->shown + QStringLiteral("Z"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->bytes, "\x81\x60" + kUndecodable + "Z");
  text = ApplyEdit(*text, text->shown.mid(1));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->bytes, kUndecodable + "Z");
}

TEST(Cp932Text, RefusesWhatTheCatalogueCannotHold) {
  const EditableText text = MakeEditable(Sj("値"));
  for (const QString& added :
       {QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("a\nb"), QString(QChar(0x1A)), QStringLiteral("é"),
        QStringLiteral("\uFFFD"), QStringLiteral("😀"), QStringLiteral("ok é")}) {
    EXPECT_FALSE(ApplyEdit(text, text.shown + added)) << added.toStdString();
    EXPECT_FALSE(ApplyEdit(text, added + text.shown)) << added.toStdString();
  }
}

}  // namespace
}  // namespace vintrel
