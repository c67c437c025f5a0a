// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/connection_string.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "query/odbc/windows_names.h"
#include "query/provider.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

// Checks how connection strings are read, how attributes are looked up, how a provider is picked
// from them, and whether the README agrees with the provider tables. The parsing tests run rows of
// text through ConnectionString::Parse and compare either the attributes, which Dump flattens to
// <name>=<value> pairs in stored order, or the error message. The provider tests hand the parsed
// string on to ChooseProvider, which sets a Provider pointer or returns a failed Status whose
// message is searched. The last test parses nothing: it walks the tables themselves and looks up
// their names in README.md.
std::string Dump(const ConnectionString& cs) {
  std::string out;
  for (const ConnectionAttribute& a : cs.attributes()) out += "<" + a.name + ">=<" + a.value + ">";
  return out;
}

// Blanks around names and bare values go, blanks inside them stay. A quote or brace encloses a
// value only when it comes first, and doubling the closing mark puts one in the value: {a;b}}c}
// gives a;b}c. Empty items between semicolons vanish, yet "a=" stays as an attribute with an empty
// value. The first '=' ends the name, so a=b=c gives a the value b=c.
TEST(ConnectionString, ReadsValuesInEveryForm) {
  struct Case {
    std::string text, attributes;
  };
  const Case cases[] = {
      {"Provider=SQLite;Data Source=a.db", "<Provider>=<SQLite><Data Source>=<a.db>"},
      {"  Provider = SQLite ;  Data Source =  my file.db  ;", "<Provider>=<SQLite><Data Source>=<my file.db>"},
      {"Password='a;b'", "<Password>=<a;b>"},
      {"Password=\"it\"\"s\"", "<Password>=<it\"s>"},
      {"Password='it''s' ; UID=x", "<Password>=<it's><UID>=<x>"},
      {"Password=\"a'b\"", "<Password>=<a'b>"},
      {"PWD={a;b}}c}", "<PWD>=<a;b}c>"},
      {"Driver={PostgreSQL Unicode};Server=h", "<Driver>=<PostgreSQL Unicode><Server>=<h>"},
      {"Password=ab\"c'd", "<Password>=<ab\"c'd>"},  // a quote inside a bare value is kept
      {"a=;b=", "<a>=<><b>=<>"},
      {";;  ; Provider=x;;", "<Provider>=<x>"},
      {"Extended Properties=\"DSN=x;UID=y\"", "<Extended Properties>=<DSN=x;UID=y>"},
      {"a=b=c", "<a>=<b=c>"},
      {"名前=日本語", "<名前>=<日本語>"},
      {"", ""},
  };
  for (const Case& c : cases) {
    ConnectionString cs;
    Status s = ConnectionString::Parse(c.text, cs);
    ASSERT_TRUE(s) << c.text << ": " << s.message();
    EXPECT_EQ(Dump(cs), c.attributes) << c.text;
  }
}

// Item numbers skip empty items: in ";;Provider=SQLite; ;junk" the junk is item 2. A doubled
// closing mark counts as a character of the value, so "ab"" and {abc}} are still open at the end
// of the text. In "A=1;  = 'x" the missing name is reported rather than the unclosed quote after
// it.
TEST(ConnectionString, NamesWhatIsWrong) {
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"Provider=SQLite;Data Source", "2 番目の項目に '=' がありません"},
      {";;Provider=SQLite; ;junk;Data Source=a", "2 番目の項目に '=' がありません"},
      {"Password='abc", "\"Password\" の値を閉じる引用符 ' がありません"},
      {"Password=\"ab\"\"", "\"Password\" の値を閉じる引用符 \" がありません"},
      {"PWD={abc}}", "\"PWD\" の値を閉じる波かっこ '}' がありません"},
      {"Password='a'b;UID=x", "\"Password\" の値を閉じる ' の後に余分な文字があります"},
      {"=value", "1 番目の項目に名前がありません"},
      {"A=1;  = 'x", "2 番目の項目に名前がありません"},
  };
  for (const Case& c : cases) {
    ConnectionString cs;
    Status s = ConnectionString::Parse(c.text, cs);
    ASSERT_FALSE(s) << c.text;
    EXPECT_NE(s.message().find(c.error), std::string::npos) << c.text << " gave: " << s.message();
    // A failed parse hands back nothing, even when valid items such as Provider=SQLite came before
    // the bad one.
    EXPECT_TRUE(cs.attributes().empty());
  }
}

TEST(ConnectionString, AFailureQuotesNoPartOfTheText) {
  // Each holds the secret Zq8Xw5 where a slip of the keyboard may have put it.
  for (const std::string text : {"Password=Zq;8Xw5", "Password=Zq8Xw5;Zq8Xw5", "Password='Zq8Xw5", "Password={Zq8Xw5}}",
                                 "Password='Zq8'Xw5;UID=u", "Password=\"Zq8\" Xw5", "DSN=x;Zq8Xw5", "=Zq8Xw5",
                                 "Extended Properties=\"Zq8Xw5", "Extended Properties={PWD=Zq8Xw5}x"}) {
    ConnectionString cs;
    const Status s = ConnectionString::Parse(text, cs);
    ASSERT_FALSE(s) << text;
    // These are the four three-character windows of Zq8Xw5, so a message repeating three or more
    // consecutive characters of it is caught, even where a semicolon has cut the secret in two.
    for (const char* part : {"Zq8", "q8X", "8Xw", "Xw5"})
      EXPECT_EQ(s.message().find(part), std::string::npos) << text << " gave: " << s.message();
  }
}

TEST(ConnectionString, FindsTheLastOfAnyNameWithoutRegardToCase) {
  ConnectionString cs;
  ASSERT_TRUE(ConnectionString::Parse("server=a; DATA SOURCE=b; User ID=u", cs));
  // Position in the text decides between several names: DATA SOURCE=b stands after server=a, so b
  // is expected.
  EXPECT_EQ(*cs.Find({"Data Source", "Server"}), "b");
  EXPECT_EQ(*cs.Find("SERVER"), "a");
  EXPECT_EQ(*cs.Find("user id"), "u");
  EXPECT_EQ(cs.Find("UserID"), nullptr);  // the blank inside a name counts
}

// A suffix such as ".1" and, for names like SQLNCLI11, trailing digits do not affect the match.
// Without a Provider, the presence of DSN or Driver picks ODBC; the driver's value plays no part,
// so {PostgreSQL Unicode} is still ODBC.
TEST(Provider, IsChosenByNameWithoutVersionOrCase) {
  struct Case {
    std::string text;
    std::string family;
  };
  const Case cases[] = {
      {"Provider=SQLite;Data Source=a", "SQLite"},
      {"Provider=sqlite.1", "SQLite"},
      {"Provider=PostgreSQL", "PostgreSQL"},
      {"Provider=PostgreSQL OLE DB Provider", "PostgreSQL"},
      {"Provider=PGNP.1", "PostgreSQL"},
      {"Provider=MSDASQL.1;DSN=x", "ODBC"},
      {"DSN=x;UID=y", "ODBC"},
      {"Driver={PostgreSQL Unicode}", "ODBC"},
      {"Provider=SQLOLEDB.1;Data Source=h", "SQL Server"},
      {"Provider=SQLNCLI11;Data Source=h", "SQL Server"},
      {"Provider=MSOLEDBSQL19", "SQL Server"},
  };
  for (const Case& c : cases) {
    ConnectionString cs;
    ASSERT_TRUE(ConnectionString::Parse(c.text, cs));
    // Dereferenced only after the status has been asserted, since a failed choice may leave it
    // null.
    const Provider* p = nullptr;
    Status s = ChooseProvider(cs, p);
    ASSERT_TRUE(s) << c.text << ": " << s.message();
    EXPECT_EQ(p->family, c.family) << c.text;
  }
}

// SQLNCLIx fails because only digits may follow that name; a lone Data Source fails because it
// picks no provider.
TEST(Provider, UnknownOrMissingOnesAreNamedWithTheSupportedList) {
  for (const std::string text : {"Provider=IBMDADB2.1;Data Source=x", "Data Source=x", "Provider=SQLNCLIx"}) {
    ConnectionString cs;
    ASSERT_TRUE(ConnectionString::Parse(text, cs));
    const Provider* p = nullptr;
    Status s = ChooseProvider(cs, p);
    ASSERT_FALSE(s) << text;
    EXPECT_NE(s.message().find(SupportedProviders()), std::string::npos) << s.message();
    // "Data Source=x" has no Provider to quote. Where there is one, the message must carry it as
    // written, version suffix included.
    if (cs.Find("Provider")) {
      EXPECT_NE(s.message().find("\"" + *cs.Find("Provider") + "\""), std::string::npos);
    }
  }
  // Compared in full, so a change to the supported names or their wording has to be made here too.
  EXPECT_EQ(SupportedProviders(),
            "使用できるプロバイダ: SQLite（Data Source=ファイル）、PostgreSQL・PostgreSQL OLE DB Provider・PGNP、"
            "MSDASQL またはプロバイダなしで DSN= か Driver=（ODBC）、SQLOLEDB・SQLNCLI・MSOLEDBSQL（SQL Server の "
            "ODBC ドライバ経由）。");
}

// Providers of Windows that reach a database this build cannot: named, with what to use instead.
TEST(Provider, OracleAndAccessProvidersSayWhatToUseInstead) {
  // The second string is just a fragment that the advice must contain.
  const std::pair<std::string, std::string> cases[] = {
      {"Provider=MSDAORA.1;Data Source=orcl;User ID=u;Password=p", "Oracle の ODBC ドライバ"},
      {"Provider=OraOLEDB.Oracle;Data Source=orcl", "Oracle の ODBC ドライバ"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\data\\sales.mdb", "odbc-mdbtools"},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=sales.accdb", "odbc-mdbtools"},
  };
  for (const auto& [text, instead] : cases) {
    ConnectionString cs;
    ASSERT_TRUE(ConnectionString::Parse(text, cs));
    const Provider* p = nullptr;
    const Status s = ChooseProvider(cs, p);
    ASSERT_FALSE(s) << text;
    EXPECT_NE(s.message().find("\"" + *cs.Find("Provider") + "\""), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("このプログラムでは使えません"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find(instead), std::string::npos) << s.message();
  }
}

// The README's table of connection strings has a row per provider, in the table's order, whose
// first cell names the provider and every name that picks it ("`SQLNCLI*`" for a name
// followed by digits), in order, and no other.
TEST(Provider, TheReadmeNamesEveryProviderAsTheTableDoes) {
  const std::string readme = test::ReadAll(std::filesystem::path(VINTREL_SOURCE_DIR) / "README.md");
  ASSERT_FALSE(readme.empty());
  std::size_t previous = 0;
  for (const Provider& provider : Providers()) {
    // The line break ties the match to the start of a table row, and " (" stops a family name from
    // matching a longer one.
    const std::string start = "\n| " + std::string(provider.family) + " (";
    const std::size_t at = readme.find(start);
    ASSERT_NE(at, std::string::npos) << "README.md has no row beginning " << start;
    EXPECT_GT(at, previous) << provider.family;
    previous = at;
    // The row's opening bar follows a line break, not a blank, so the first " |" found is the end
    // of the first cell.
    const std::size_t cellEnd = readme.find(" |", at + 1);
    ASSERT_NE(cellEnd, std::string::npos);
    const std::string cell = readme.substr(at + start.size(), cellEnd - at - start.size());
    std::string named;
    for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
      const std::size_t close = cell.find('`', open + 1);
      ASSERT_NE(close, std::string::npos) << cell;
      const std::string name = cell.substr(open + 1, close - open - 1);
      // The attributes that pick a provider without a Provider are named as "`DSN=`".
      if (!name.ends_with('=')) named += name + ";";
      // Continues behind the closing backtick; otherwise it would be taken for the next opening
      // one.
      open = close;
    }
    std::string expected;
    // Joining the names in table order makes one comparison catch a missing, extra or misplaced
    // name.
    for (const ProviderName& name : provider.names) expected += std::string(name.name) + (name.numbered ? "*;" : ";");
    EXPECT_EQ(named, expected) << cell;
    // FILEDSN picks ODBC only to be refused there.
    for (std::string_view attribute : provider.withoutProvider) {
      if (attribute == "FILEDSN") continue;
      EXPECT_NE(cell.find("`" + std::string(attribute) + "=`"), std::string::npos) << cell;
    }
  }
  // README writes a pattern's number as <n>: `MySQL ODBC <n> Unicode Driver`.
  for (const WindowsDriverName& name : WindowsDriverNames()) {
    // With a backtick at both ends, a pattern cannot match as part of a longer name.
    std::string pattern = "`";
    for (char c : name.pattern) pattern += c == '#' ? std::string("<n>") : std::string(1, c);
    EXPECT_NE(readme.find(pattern + "`"), std::string::npos) << "README.md does not name " << name.pattern;
  }
  // Here a mention anywhere in the README is enough; neither row nor order is checked.
  for (const UnreachableProvider& provider : UnreachableProviders())
    EXPECT_NE(readme.find("`" + std::string(provider.name.name) + "`"), std::string::npos) << provider.name.name;
}

}  // namespace
}  // namespace vintrel
