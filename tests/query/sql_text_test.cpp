// SPDX-License-Identifier: GPL-3.0-or-later
// The scan for a second statement.
#include <gtest/gtest.h>

#include <memory>

#include "query/run_errors.h"
#include "query/statement_scan.h"

namespace vintrel {
namespace {

TEST(StatementScan, FindsOnlyARealSecondStatement) {
  const SqlDialect pg = SqlDialect::PostgreSql, tsql = SqlDialect::TSql, plain = SqlDialect::Plain;
  struct Case {
    std::string sql;
    SqlDialect dialect;
    bool second;
  };
  const Case cases[] = {
      {"select 1", plain, false},
      {"select 1;", plain, false},
      {"select 1; ; -- done\n /* end */ ;", plain, false},
      {"select 1; select 2", plain, true},
      {"select 1;select 2", plain, true},
      {"select ';', \"a;b\", `c;d` from t", plain, false},
      {"select 'it''s; fine'", plain, false},
      {"select 1 -- ; update t\n", plain, false},
      {"select 1 /* ; */ ; /* x */ update t", plain, true},
      {"select 1; begin read write; update t set a=1", pg, true},
      {"select $$;$$, $tag$ ; $x$ ; $tag$ from t", pg, false},
      {"select $1; update t", pg, true},
      {"select E'\\'; update t' ", pg, false},
      {"select 'a\\'; update t", pg, true},  // without E the backslash is an ordinary character
      {"select 1 /* /* ; */ ; */", pg, false},
      {"select [a;b] from t", tsql, false},
      {"select [a;b] from t", plain, true},
      {"select a$b; update t", pg, true},
      // PostgreSQL ends a -- comment at a lone CR: what follows it is a statement.
      {"select 1 --\r; commit; begin read write; insert into t values (1)", pg, true},
      {"select 1 -- x\r; update t", plain, true},
      {"select 1 -- x\r\n; update t", tsql, true},
      {"select 1 -- ; x\r", pg, false},
      // Elsewhere a lone CR inside a -- comment makes the text unclear: one reading ends the
      // comment there, another runs on to the LF and finds a second statement.
      {"select 1 --\r'\n; delete from t; -- '", tsql, true},
      {"select 1 --\r'\n; delete from t; -- '", plain, true},
      {"select 1 -- fine\r\n", plain, false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasSecondStatement(c.sql, c.dialect), c.second) << c.sql;
}

TEST(StatementScan, WordsCountOnlyOutsideLiteralsNamesAndComments) {
  const SqlDialect tsql = SqlDialect::TSql;
  const std::pair<std::string, bool> cases[] = {
      {"update t set x = 1 commit", true},
      {"select 1 COMMIT", true},
      {"delete t\nbegin tran", true},
      {"select 'commit', [commit], \"commit\" from t -- commit\n/* commit */", false},
      {"select committed, commit_ts from t", false},
  };
  for (const auto& [sql, found] : cases)
    EXPECT_EQ(HasWord(sql, tsql, {"commit", "rollback", "save", "begin"}), found) << sql;
}

TEST(StatementScan, FirstKeywordSkipsBlanksCommentsAndParentheses) {
  const SqlDialect pg = SqlDialect::PostgreSql;
  const std::pair<std::string, std::string> cases[] = {
      {"select 1", "select"},
      {"  /* a */ ( (COPY t TO '/x'))", "copy"},
      {"-- hidden\nDo $$ $$", "do"},
      {"-- hidden\rCOPY t TO '/tmp/x'", "copy"},
      {"-- hidden\r\ncopy t to '/tmp/x'", "copy"},
      {"/* /* nested */ */ copy", "copy"},
      {"-- only a comment", ""},
  };
  for (const auto& [sql, word] : cases) EXPECT_EQ(FirstKeyword(sql, pg), word) << sql;
}

// MariaDB reads '#' and '-- ' comments, runs what /*! */ holds, may call a function by its
// quoted name and, unless its sql_mode says otherwise, escapes with a backslash inside
// literals: every text that one reading lets write or read the server's files is refused.
TEST(StatementScan, MariaDbFileAccessIsFoundHoweverItIsWritten) {
  const std::pair<std::string, bool> cases[] = {
      {"select * from t", false},
      {"select 'into outfile', `dump_file` x, 'load data' from t -- load_file(\n", false},
      {"select 1 # into outfile '/x'\n", false},
      {"select loaded, data, file_name from load_data_log", false},
      {"select 1 into outfile '/tmp/x'", true},
      {"SELECT * FROM t INTO DUMPFILE '/tmp/x'", true},
      {"load data infile '/etc/passwd' into table t", true},
      {"LOAD /* c */ XML LOCAL INFILE '/x' INTO TABLE t", true},
      {"select LOAD_FILE ('/etc/passwd')", true},
      {"select `load_file`('/etc/passwd')", true},    // a quoted name still calls the function
      {"select \"LOAD_FILE\"('/etc/passwd')", true},  // under ANSI_QUOTES
      {"select 1 /*! into outfile '/tmp/x' */", true},
      {"select 1 /*!50110 into outfile '/tmp/x' */", true},
      {"select 1 /*M!100000 into outfile '/tmp/x' */", true},
      {"select 1 --1 into outfile '/tmp/x'", true},  // no blank after "--": not a comment
      {"select 1 # '\n into outfile '/tmp/x' -- '", true},
      {"select '\\'' into outfile '/tmp/x' -- '", true},  // the backslash escapes the quote
      {"select \"\\\"\" into outfile '/tmp/x' -- \"", true},
      {"select 'a\\' into outfile ''/tmp/x'' -- '", true},  // NO_BACKSLASH_ESCAPES reads it so
      {"execute immediate concat('select 1 into out', 'file ''/tmp/x''')", true},
      {"set statement max_statement_time=0 for load data infile '/x' into table t", true},
      {"install soname 'ha_connect'", true},
  };
  for (const auto& [sql, refused] : cases) EXPECT_EQ(IsMysqlFileAccess(sql), refused) << sql;
}

// Texts that the server reads otherwise than both readings above: a /*!…*/ or /*M!…*/ comment
// whose version the server does not reach is skipped whole (a quote inside it opens nothing), a
// "--" before DEL is a comment, and under ANSI_QUOTES a "…" name takes no backslash while '…'
// literals still do.
TEST(StatementScan, MariaDbFileAccessHiddenWhereTheServerReadsOtherwise) {
  const std::string cases[] = {
      "select 1 /*M!999999 ' */ into outfile '/tmp/x' /*M!999999 ' */",
      "select 1 /*!999999 ' */ into outfile '/tmp/x' /*!999999 ' */",
      "select 1 /*M!999999 ' */, load_file('/etc/passwd') /*M!999999 ' */",
      "select 1 --\x7f '\n into outfile '/tmp/x' -- '",
      "select 1 as \"\\\", 'x\\'' into outfile '/tmp/x' -- \"",
  };
  for (const std::string& sql : cases) EXPECT_TRUE(IsMysqlFileAccess(sql)) << sql;
}

// Only statements that read reach MariaDB: a read-only transaction lets a procedure commit and
// start one that writes, and lets SET GLOBAL, FLUSH, KILL, SHUTDOWN and the like through. The
// first word counts as each reading finds it (a version comment the server skips or runs).
TEST(StatementScan, MariaDbRunsOnlyStatementsThatRead) {
  const std::pair<std::string, bool> cases[] = {
      {"select 1", true},
      {"  (SELECT 1) union (select 2)", true},
      {"with a as (select 1) select * from a", true},
      {"-- note\nshow tables", true},
      {"describe t", true},
      {"desc t", true},
      {"explain select 1", true},
      {"values (1)", true},
      {"/*!50000 select */ 1 from t /*M!100000 where 1 */", false},  // skipped, "1" comes first
      {"/*! select */ 1", true},
      {"call p()", false},
      {"{call p()}", false},
      {"{ call p() }", false},
      {"/*M!999999 select 1 from */ call p()", false},
      {"/*!999999 select 1 from */ call p()", false},
      {"/*M!100000 call p() */ select 1", false},
      {"shutdown", false},
      {"SET GLOBAL general_log = 1", false},
      {"set session transaction read write", false},
      {"analyze table t persistent for all", false},
      {"flush privileges", false},
      {"purge binary logs before now()", false},
      {"reset query cache", false},
      {"cache index t in hot", false},
      {"handler t open", false},
      {"kill 5", false},
      {"do sleep(1)", false},
      {"insert into t values (1)", false},
      {"-- only a comment", false},
  };
  for (const auto& [sql, allowed] : cases) EXPECT_EQ(IsMysqlReadingStatement(sql), allowed) << sql;
}

// Version comments of two versions side by side: MariaDB runs /*!100000 … */ but skips MySQL's
// /*!50700 … */ whatever its version, so the kinds of version comment are read run or skipped in
// every combination, not by one threshold. Each text here got past the threshold readings
// against a real server (a file written and read, a committing CALL, SET GLOBAL, ANALYZE).
TEST(StatementScan, MariaDbVersionCommentsOfSeveralVersionsSideBySide) {
  const std::string files[] = {
      "SELECT 'a' /*!50700 ' */ /*!100000 INTO OUTFILE '/srv/m01_ver' */ /*!50700 ' */",
      "SELECT 'a' /*!50700 ' */ /*!100000 , LOAD_FILE('/srv/m01_ver') */ /*!50700 ' */",
      "SELECT 'a' /*M!100000 ' */ /*!100000 INTO OUTFILE '/srv/x' */ /*M!100000 ' */",
  };
  for (const std::string& sql : files) EXPECT_TRUE(IsMysqlFileAccess(sql)) << sql;
  const std::string statements[] = {
      "/*!50700 SELECT ' */ /*!100000 CALL vintrel.p_commit() # */ SELECT 1 /*!50700 ' */\n*/",
      "/*!50700 SELECT ' */ /*!100000 SET GLOBAL max_connections = ( */ SELECT 88 /*!50700 ' */ )",
      "/*!50700 SELECT ' */ /*!100000 ANALYZE TABLE t PERSISTENT FOR ALL # */ SELECT 1 /*!50700 ' */\n*/",
      "/*!50700 SELECT ' */ /*!50800 ' */ /*!100000 FLUSH LOGS # */ SELECT 1 /*!50800 ' */ /*!50700 ' */\n*/",
  };
  for (const std::string& sql : statements) EXPECT_FALSE(IsMysqlReadingStatement(sql)) << sql;
  // Too many kinds to read every way: unclear, so refused.
  std::string many = "select 1";
  for (int v = 0; v < 11; ++v) many += " /*!" + std::to_string(50000 + v) + " */";
  EXPECT_FALSE(IsMysqlReadingStatement(many));
  EXPECT_TRUE(IsMysqlFileAccess(many));
  EXPECT_TRUE(HasTooManyVersionKinds(many));
  EXPECT_EQ(ReadOnlyRefusal(many, SqlDialect::MySql), kTooManyVersionKindsRefused);
  many.resize(many.rfind(" /*!"));
  EXPECT_FALSE(HasTooManyVersionKinds(many));
  EXPECT_EQ(ReadOnlyRefusal(many, SqlDialect::MySql), "");
  EXPECT_TRUE(IsMysqlReadingStatement("select 1 /*!50700 , 2 */ /*!100000 , 3 */ from t"));
  EXPECT_FALSE(HasNestedVersionComment("select 1 /*!50700 , 2 */ /*!100000 , 3 */ from t"));
}

// A version comment inside a running one is a version comment again to MariaDB, and its "*/"
// ends both: the server ran SET GLOBAL and wrote a file that every reading here took for a
// SELECT. Such texts are refused whole.
TEST(StatementScan, MariaDbVersionCommentInsideAnother) {
  const std::string texts[] = {
      "/*! /*!40001 SET GLOBAL max_connections = */ (SELECT 321)",
      "/*! /*!40001 SELECT 'pwned' INTO OUTFILE '/srv/x' FROM */ (SELECT 1) AS x",
      "select 1 /*!100000 , 2 /*M!100000 , load_file('/etc/passwd') */ from t",
  };
  for (const std::string& sql : texts) {
    EXPECT_TRUE(HasNestedVersionComment(sql)) << sql;
    EXPECT_TRUE(IsMysqlFileAccess(sql)) << sql;
  }
  EXPECT_FALSE(IsMysqlReadingStatement(texts[0]));
  EXPECT_FALSE(HasNestedVersionComment("select 1 /*!100000 , 2 /* plain */ */ from t"));
}

// Statements a read-only transaction does not stop, found by their first words after comments
// and blanks, as a leading comment hid them from a driver's own check.
TEST(StatementScan, StatementsTheTransactionDoesNotStop) {
  const SqlDialect pg = SqlDialect::PostgreSql, tsql = SqlDialect::TSql, mysql = SqlDialect::MySql,
                   sqlite = SqlDialect::Plain;
  struct Case {
    std::string sql;
    SqlDialect dialect;
    bool refused;
  };
  const Case cases[] = {
      {"prepare transaction $$x$$", pg, true},
      {"/**/ prepare transaction 'x'", pg, true},
      {" /**/prepare transaction 'x'", pg, true},
      {"-- c\nprepare transaction 'x'", pg, true},
      {"(PREPARE TRANSACTION 'x')", pg, true},
      {"commit prepared 'x'", pg, true},
      {"/* a */ ROLLBACK /* b */ PREPARED 'x'", pg, true},
      {"-- c\ncheckpoint", pg, true},
      {"/**/ analyze t", pg, true},
      {"ANALYSE t", pg, true},
      {"vacuum full t", pg, true},
      {"/* c */ copy t to '/tmp/x'", pg, true},
      {"do $$ begin end $$", pg, true},
      {"{oj PREPARE TRANSACTION 'rv1'}", pg, true},  // psqlODBC runs what the escape holds
      {"{ oj /* c */ analyze t4}", pg, true},
      {"{oj COPY (SELECT 1) TO '/tmp/x'}", pg, true},
      {"reindex table t", pg, true},
      {"LOAD 'auto_explain'", pg, true},
      {"{call f()}", pg, false},
      {"{fn COPY (select 1) TO PROGRAM 'touch /tmp/x' }", pg, true},  // the driver runs what {fn …} holds
      {"{fn PREPARE X TRANSACTION 'rv1' }", pg, true},
      {" ( { FN checkpoint } )", pg, true},
      {"{d '2024-01-01'}", pg, true},
      {"{fn DO 1}", mysql, true},
      {"select * from {oj a left outer join b on a.i = b.i}", pg, false},
      {"prepare p as select 1", pg, false},
      {"select 'prepare transaction'", pg, false},
      {"select analyze from t", pg, false},
      {"prepare transaction 'x'", tsql, true},
      {"/*!100000 xa */ commit prepared", mysql, true},
      {"analyze table t", mysql, false},  // refused there as not reading
      {"prepare transaction 'x'", sqlite, true},
      {"select 1", sqlite, false},
  };
  for (const Case& c : cases) EXPECT_EQ(RefusedStatementKind(c.sql, c.dialect).empty(), !c.refused) << c.sql;
  EXPECT_EQ(RefusedStatementKind("vacuum", pg), kPostgresStatementRefused);
  EXPECT_EQ(RefusedStatementKind("prepare transaction 'x'", sqlite), kPreparedTransactionRefused);
  EXPECT_EQ(RefusedStatementKind("{fn CHECKPOINT }", pg), kLeadingEscapeRefused);
}

TEST(StatementScan, MariaDbSecondStatementsUnderEitherReading) {
  const SqlDialect mysql = SqlDialect::MySql;
  const std::pair<std::string, bool> cases[] = {
      {"select ';' # ; delete from t\n", false},
      {"select 1 -- ; delete from t\n", false},
      {"select 1 --1; delete from t", true},
      {"select 1 /*! ; delete from t */", true},
      {"select 'a\\'; delete from t; -- '", true},  // one statement only with backslash escapes
      {"SET SESSION TRANSACTION READ WRITE; insert into t values (1)", true},
      {"select 1 /*M!999999 ' */ ; delete from t -- ' */", true},  // a version the server does not reach
      {"select 1 /*!999999 ; */", false},
      {"select 1 /*!99999 /* inner */ ; */", false},  // a skipped version comment holds one level of comment
  };
  for (const auto& [sql, second] : cases) EXPECT_EQ(HasSecondStatement(sql, mysql), second) << sql;
}

// The one check every backend asks, with one wording per refusal whichever backend asks.
TEST(StatementScan, ReadOnlyRefusalByDialect) {
  struct Case {
    std::string sql;
    SqlDialect dialect;
    std::string_view refusal;
  };
  const Case cases[] = {
      {"select 1", SqlDialect::Plain, ""},
      {"select 1; delete from t", SqlDialect::Plain, kSeveralStatementsText},
      {"select 1; delete from t", SqlDialect::PostgreSql, kSeveralStatementsText},
      {"prepare transaction 'x'", SqlDialect::Plain, kPreparedTransactionRefused},
      {"/* c */ vacuum t", SqlDialect::PostgreSql, kPostgresStatementRefused},
      {"select 1 as vacuum", SqlDialect::PostgreSql, ""},
      {"update t set a = 1 commit", SqlDialect::TSql, kTransactionWordsRefused},
      {"select [commit] from t", SqlDialect::TSql, ""},
      {"select 1 into outfile '/tmp/x'", SqlDialect::MySql, kMysqlFileAccessRefused},
      {"call p()", SqlDialect::MySql, kMysqlNotReadingRefused},
      {"select 1 /*!50700 /*!50701 , 2 */ */", SqlDialect::MySql, kNestedVersionCommentRefused},
      {"select 1 # ; delete from t\n", SqlDialect::MySql, ""},
      {"select 1 commit", SqlDialect::MySql, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadOnlyRefusal(c.sql, c.dialect), c.refusal) << c.sql;
}

// A text that ends in a backslash inside a literal or a quoted name: the scanner stops at its
// end (the text is held in a buffer of its exact size, so that a read past it shows under
// AddressSanitizer).
TEST(StatementScan, ABackslashAtTheVeryEnd) {
  for (const std::string text : {"select \"\\", "select '\\", "select `a` \"\\"}) {
    const std::unique_ptr<char[]> exact(new char[text.size()]);
    std::copy(text.begin(), text.end(), exact.get());
    const std::string_view sql(exact.get(), text.size());
    EXPECT_EQ(ReadOnlyRefusal(sql, SqlDialect::MySql), "") << text;
    EXPECT_FALSE(IsMysqlFileAccess(sql)) << text;
  }
}

// PostgreSQL reads a backslash in '…' as an escape where standard_conforming_strings is off (a
// database's or a role's setting) and as a character where it is on; E'…' always escapes. A text
// whose two readings end its statements or begin them differently is refused, whichever the
// server has: the first case is one literal to the one reading and five statements to the other,
// which psqlODBC and the server split and ran (a row written, a large object kept).
TEST(StatementScan, PostgreSqlBackslashesReadBothWays) {
  const SqlDialect pg = SqlDialect::PostgreSql;
  const std::string hostile =
      "select 'a\\''; commit; set transaction read write; insert into w values (1); commit; --'";
  struct Case {
    std::string sql;
    std::string_view refusal;
  };
  const Case cases[] = {
      {hostile, kBackslashReadingsRefused},
      {"SELECT 'a\\'; commit; begin read write; insert into w values (1); commit; --' AS v", kBackslashReadingsRefused},
      {"select 'x\\' /* ; */ ; update w set i = 2 -- '", kBackslashReadingsRefused},
      {"select 'C:\\dir\\file' as p, 'it''s' as q", ""},          // a backslash before no quote reads alike
      {"select E'a\\'; b', 'c'", ""},                             // E'…' escapes under either setting
      {"select $$a\\$$; delete from w", kSeveralStatementsText},  // both readings: two statements
      {"select 'a\\'", ""},                                       // unclosed with escapes, the server's own error then
  };
  for (const Case& c : cases) EXPECT_EQ(ReadOnlyRefusal(c.sql, pg), c.refusal) << c.sql;
  // Each server reads it one way; what the check lets through, both let through.
  EXPECT_EQ(PostgresReadOnlyRefusal(hostile, true), "");
  EXPECT_EQ(PostgresReadOnlyRefusal(hostile, false), kSeveralStatementsText);
  EXPECT_EQ(PostgresReadOnlyRefusal(cases[3].sql, false), "");
}

// One server's reading lets through what one of the readings of every server refuses.
TEST(StatementScan, OneServersReading) {
  const std::string sql = "select 1 /*!99999 ; delete from t */";
  EXPECT_EQ(ReadOnlyRefusal(sql, SqlDialect::MySql), kSeveralStatementsText);
  const auto mysql57 = [](bool maria, unsigned long version) { return !maria && version <= 50744; };
  EXPECT_EQ(ReadOnlyRefusal(sql, ServerReading{true, false, mysql57}), "");
  EXPECT_EQ(ReadOnlyRefusal("select 1 /*!50700 ; delete from t */", ServerReading{true, false, mysql57}),
            kSeveralStatementsText);
  // NO_BACKSLASH_ESCAPES ends the literal at the backslash.
  const std::string quoted = "select 'a\\'; delete from t; -- '";
  EXPECT_EQ(ReadOnlyRefusal(quoted, ServerReading{true, false, mysql57}), "");
  EXPECT_EQ(ReadOnlyRefusal(quoted, ServerReading{false, false, mysql57}), kSeveralStatementsText);
}

}  // namespace
}  // namespace vintrel
