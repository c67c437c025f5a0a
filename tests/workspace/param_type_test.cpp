// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/param_type.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;

TEST(ParamType, DateShapesBecomeTheFormat) {
  struct Case {
    const char* typed;  // UTF-8
    const char* format;
    const char* normal;  // "" when it is no date
  };
  const Case cases[] = {
      {"2024-01-05", "yyyy-MM-dd", "2024-01-05"},
      {"2024/1/5", "yyyy-MM-dd", "2024-01-05"},
      {"2024.1.5", "yyyy/MM/dd", "2024/01/05"},
      {"20240105", "yyyy/MM/dd", "2024/01/05"},
      {"2024年1月5日", "yyyy-MM-dd", "2024-01-05"},
      {"２０２４／１／５", "yyyy-MM-dd", "2024-01-05"},
      {"　2024-1-5 ", "yyyy-MM-dd", "2024-01-05"},
      {"令和6年1月5日", "yyyy/MM/dd", "2024/01/05"},
      {"令和元年5月1日", "yyyy/MM/dd", "2019/05/01"},
      {"平成31年4月30日", "yyyy/MM/dd", "2019/04/30"},
      {"昭和64年1月7日", "yyyy-MM-dd", "1989-01-07"},
      {"明治元年1月25日", "yyyy-MM-dd", "1868-01-25"},
      {"令和６年１２月３１日", "yyyy-MM-dd", "2024-12-31"},
      {"2024-03-09", "yyyy年M月d日", "2024年3月9日"},
      {"2024年3月9日", "yyyy年M月d日", "2024年3月9日"},
      {"05/01/2024", "dd/MM/yyyy", "05/01/2024"},
      {"2024-02-29", "yyyy-MM-dd", "2024-02-29"},
      // Not dates: no such day, the era over or not begun, shapes not read.
      {"2023-02-29", "yyyy-MM-dd", ""},
      {"2024/13/1", "yyyy-MM-dd", ""},
      {"平成31年5月1日", "yyyy-MM-dd", ""},
      {"令和元年4月30日", "yyyy-MM-dd", ""},
      {"24/1/5", "yyyy-MM-dd", ""},
      {"2024-1", "yyyy-MM-dd", ""},
      {"2024-01-05x", "yyyy-MM-dd", ""},
      {"明日", "yyyy-MM-dd", ""},
      {"", "yyyy-MM-dd", ""},
  };
  for (const Case& c : cases) {
    const std::optional<CalendarDate> date = ParseDate(Sj(c.typed), Sj(c.format));
    if (*c.normal == '\0') {
      EXPECT_FALSE(date) << c.typed;
      continue;
    }
    ASSERT_TRUE(date) << c.typed;
    EXPECT_EQ(FormatDate(*date, Sj(c.format)), Sj(c.normal)) << c.typed;
  }
}

TEST(ParamType, EraNamesFromTheTable) {
  EXPECT_EQ(EraDate({2019, 5, 1}), "令和元年5月1日");
  EXPECT_EQ(EraDate({2019, 4, 30}), "平成31年4月30日");
  EXPECT_EQ(EraDate({1989, 1, 8}), "平成元年1月8日");
  EXPECT_EQ(EraDate({1912, 7, 29}), "明治45年7月29日");
  EXPECT_EQ(EraDate({1868, 1, 24}), "");
}

TEST(ParamType, NumberShapes) {
  struct Case {
    const char* typed;
    const char* normal;  // "" when it is no number
  };
  const Case cases[] = {
      {"20", "20"},  {"２０", "20"}, {"－１２．５", "-12.5"},
      {"＋3", "+3"}, {" 7 ", "7"},   {"0.25", "0.25"},
      {".5", ".5"},  {"−4", "-4"},   {"1.", "1."},
      {"1,000", ""}, {"1.2.3", ""},  {"-", ""},
      {".", ""},     {"", ""},       {"2e5", ""},
      {"二十", ""},  {"1 2", ""},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> normal = NormalNumber(Sj(c.typed));
    if (*c.normal == '\0')
      EXPECT_FALSE(normal) << c.typed;
    else
      EXPECT_EQ(normal, c.normal) << c.typed;
  }
  // What the number editor lets through while typing.
  for (const char* prefix : {"", "-", "+", ".", "-.", "12.", "-0.5"}) EXPECT_TRUE(IsNumberPrefix(prefix)) << prefix;
  for (const char* refused : {"--", "1-", "1..", "a", "1,0", " 1"}) EXPECT_FALSE(IsNumberPrefix(refused)) << refused;
}

TEST(ParamType, TypeLines) {
  const TypeLine list = ParseTypeLine(Sj("【部署】list:営業|総務||人事|ポ|"));
  EXPECT_EQ(list.problem, TypeLineProblem::None);
  EXPECT_EQ(list.name, Sj("部署"));
  // "||" is a "|" inside an entry; "ポ" ends in the byte '|' stands for, and is no separator.
  EXPECT_EQ(list.type.choices, (std::vector<std::string>{Sj("営業"), Sj("総務|人事"), Sj("ポ")}));

  const TypeLine date = ParseTypeLine(Sj("【日】date"));
  EXPECT_EQ(date.type.kind, ParamKind::Date);
  EXPECT_EQ(date.type.dateFormat, "yyyy-MM-dd");
  EXPECT_EQ(ParseTypeLine(Sj("【日】date:yyyy年MM月dd日")).type.dateFormat, Sj("yyyy年MM月dd日"));
  const TypeLine query = ParseTypeLine(Sj("【課】query:SELECT a, b FROM t WHERE d = 【部署】"));
  EXPECT_EQ(query.type.kind, ParamKind::Query);
  EXPECT_EQ(query.type.sql, Sj("SELECT a, b FROM t WHERE d = 【部署】"));

  EXPECT_EQ(ParseTypeLine(Sj("【数】Number")).problem, TypeLineProblem::UnknownKind);
  EXPECT_EQ(ParseTypeLine(Sj("【数】number ")).problem, TypeLineProblem::UnknownKind);
  EXPECT_EQ(ParseTypeLine(Sj("数 number")).problem, TypeLineProblem::NoName);
  EXPECT_EQ(ParseTypeLine(Sj("【】number")).problem, TypeLineProblem::NoName);
  EXPECT_EQ(ParseTypeLine(Sj("【一】list:||")).problem, TypeLineProblem::None);
  EXPECT_EQ(ParseTypeLine(Sj("【一】list: | ")).problem, TypeLineProblem::EmptyList);
  EXPECT_EQ(ParseTypeLine(Sj("【日】date:dd/MM")).problem, TypeLineProblem::BadDateFormat);
  EXPECT_EQ(ParseTypeLine(Sj("【日】date:yyyy/MM/dd/d")).problem, TypeLineProblem::BadDateFormat);
}

QPRec Typed() {
  QPRec q;
  q.Params = {{Sj("開始日"), "", "", ""}, {Sj("金額"), "", "", ""},   {Sj("部署"), "", "", ""},
              {Sj("課"), "", "", ""},     {Sj("開始日"), "", "", ""}, {Sj("備考"), "", "", ""}};
  q.TypeLines = {Sj("【開始日】date:yyyy/MM/dd"),
                 Sj("【金額】number"),
                 Sj("【部署】list:10|20"),
                 Sj("【課】query:SELECT c FROM t"),
                 Sj("【金額】date"),
                 Sj("【ない】number"),
                 Sj("【備考】text")};
  return q;
}

TEST(ParamType, TheFirstTypeOfTheFirstParameterOfAName) {
  const std::vector<ParamType> types = ParamTypes(Typed());
  ASSERT_EQ(types.size(), 6u);
  EXPECT_EQ(types[0].kind, ParamKind::Date);
  EXPECT_EQ(types[1].kind, ParamKind::Number);  // its second line is not used
  EXPECT_EQ(types[2].kind, ParamKind::List);
  EXPECT_EQ(types[3].kind, ParamKind::Query);
  EXPECT_EQ(types[4].kind, ParamKind::Text);  // the second parameter of that name
  EXPECT_EQ(types[5].kind, ParamKind::Text);  // an unknown kind is ignored
}

TEST(ParamType, ValuesNormalisedThenJudged) {
  QPRec q = Typed();
  q.Params[0].UpdateValue = Sj("令和6年1月5日");
  q.Params[1].UpdateValue = Sj("１，０００");
  q.Params[4].UpdateValue = "2024/1/5";  // untyped: left as it is
  EXPECT_TRUE(NormaliseValues(q));
  EXPECT_EQ(q.Params[0].UpdateValue, "2024/01/05");
  EXPECT_EQ(q.Params[1].UpdateValue, Sj("１，０００"));
  EXPECT_EQ(q.Params[4].UpdateValue, "2024/1/5");
  EXPECT_EQ(TypeRefusal(q), "パラメータ「金額」は数値で入力してください。");

  q.Params[1].UpdateValue = "1000";
  EXPECT_FALSE(NormaliseValues(q));
  EXPECT_EQ(TypeRefusal(q), "");  // blank values are the blank-parameter question's
  q.Params[0].UpdateValue = "2024/02/30";
  EXPECT_EQ(TypeRefusal(q), "パラメータ「開始日」は日付（yyyy/MM/dd）で入力してください。");
  q.Params[0].UpdateValue = "2024/02/29";
  q.Params[2].UpdateValue = "30";
  EXPECT_EQ(TypeRefusal(q), "パラメータ「部署」は一覧の値（10|20）から選んでください。");
  q.Params[2].UpdateValue = "20";
  q.Params[3].UpdateValue = "X";
  // A query list is judged once it is filled.
  EXPECT_EQ(TypeRefusal(q), "");
  EXPECT_EQ(TypeRefusal(q, {{3, {"A", "B"}}}), "パラメータ「課」は一覧の値から選んでください。");
  EXPECT_EQ(TypeRefusal(q, {{3, {"A", "X"}}}), "");
}

}  // namespace
}  // namespace vintrel
