// SPDX-License-Identifier: GPL-3.0-or-later
// How ADO strings become ODBC ones, with the installed drivers' read-only options.
#include "query/odbc/odbc_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "query/odbc/profiles.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

// The target made from `text`, read back as attributes.
ConnectionString Target(const std::string& text, bool sqlServer, OdbcTarget& target) {
  ConnectionString cs, made;
  EXPECT_TRUE(ConnectionString::Parse(text, cs));
  const Status s = MakeOdbcTarget(cs, sqlServer, target);
  EXPECT_TRUE(s) << text << ": " << s.message();
  EXPECT_TRUE(ConnectionString::Parse(target.connectString, made)) << target.connectString;
  return made;
}

std::string Value(const ConnectionString& cs, std::string_view name) {
  const std::string* v = cs.Find(name);
  return v ? *v : "(none)";
}

TEST(OdbcTarget, AdoNamesBecomeOdbcNames) {
  OdbcTarget t;
  ConnectionString made = Target(
      "Provider=MSDASQL.1;Persist Security Info=False;Data Source=mydsn;User ID=u;Password='p;w';Initial Catalog=db;"
      "Connect Timeout=7;Custom=kept",
      false, t);
  EXPECT_EQ(Value(made, "DSN"), "mydsn");
  EXPECT_EQ(Value(made, "UID"), "u");
  EXPECT_EQ(Value(made, "PWD"), "p;w");
  EXPECT_EQ(Value(made, "Database"), "db");
  EXPECT_EQ(Value(made, "Custom"), "kept");
  EXPECT_EQ(made.Find("Provider"), nullptr);
  EXPECT_EQ(made.Find("Persist Security Info"), nullptr);
  EXPECT_EQ(t.loginSeconds, 7);
  EXPECT_EQ(t.profile, &UnknownOdbcProfile());

  made = Target("Provider=MSDASQL;Extended Properties=\"DRIVER={PostgreSQL Unicode};SERVER=h;ReadOnly=0\"", false, t);
  EXPECT_EQ(t.profile, &kPsqlOdbcProfile);
  EXPECT_EQ(Value(made, "Driver"), "PostgreSQL Unicode");
  EXPECT_EQ(Value(made, "Server"), "h");
  // The driver's own read-only switch, which the string cannot turn off, and the server's.
  EXPECT_EQ(Value(made, "ReadOnly"), "1");
  EXPECT_EQ(Value(made, "pqopt"), "options='-c default_transaction_read_only=on'");
  EXPECT_EQ(std::count(t.connectString.begin(), t.connectString.end(), ';'), 7);  // the logs off, the cursor's two
  EXPECT_EQ(t.dialect, SqlDialect::PostgreSql);
  EXPECT_EQ(t.loginSeconds, -1);
}

TEST(OdbcTarget, TheSqliteDriverGetsAReadOnlyUriAndNoCreat) {
  test::TempDir dir;
  test::WriteAll(dir / "a b%.db", "");
  OdbcTarget t;
  ConnectionString made = Target("Driver=SQLite3;Database=" + (dir / "a b%.db").string(), false, t);
  EXPECT_EQ(t.profile, &kSqliteOdbcProfile);
  EXPECT_EQ(Value(made, "Database"), "file:" + dir.path().string() + "/a%20b%25.db?mode=ro");
  EXPECT_EQ(Value(made, "NoCreat"), "1");
  EXPECT_EQ(t.sqliteUri, Value(made, "Database"));

  // A URI keeps its own parameters but mode= and immutable=; SQLite reads none after a '#'.
  const std::string x = "file:" + (dir / "x.db").string();
  test::WriteAll(dir / "x.db", "");
  made = Target("Driver=SQLite3;Database=" + x + "?mode=rwc&cache=shared&immutable=0", false, t);
  EXPECT_EQ(Value(made, "Database"), x + "?cache=shared&mode=ro");
  made = Target("Driver=SQLite3;Database=" + x + "?cache=shared#&mode=rwc", false, t);
  EXPECT_EQ(Value(made, "Database"), x + "?cache=shared&mode=ro");
  made = Target("Driver=SQLite3;Database=" + x + "#?mode=rwc", false, t);
  EXPECT_EQ(Value(made, "Database"), x + "?mode=ro");
  made = Target("Driver=SQLite3;Database=file://localhost" + (dir / "a%20b%25.db").string(), false, t);
  EXPECT_EQ(Value(made, "Database"), "file://localhost" + (dir / "a%20b%25.db").string() + "?mode=ro");

  ConnectionString cs;
  ASSERT_TRUE(ConnectionString::Parse("Driver={SQLite3};Database=" + (dir / "missing.db").string(), cs));
  const Status s = MakeOdbcTarget(cs, false, t);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find((dir / "missing.db").string()), std::string::npos) << s.message();
}

TEST(OdbcTarget, PsqlOdbcReadOnlyOptionsComeFirstAndNothingOverridesThem) {
  OdbcTarget t;
  // Every name psqlODBC reads ReadOnly or pqopt under, CX (whose bits hold ReadOnly) and
  // ConnSettings (SQL run after connecting).
  ConnectionString made = Target(
      "Driver={PostgreSQL Unicode};Server=h;A0=0;ReadOnly=0;cx=1c305008;ConnSettings={set "
      "default_transaction_read_only=off};A6=x;D5={options='-c default_transaction_read_only=off'};UID=u",
      false, t);
  EXPECT_EQ(t.connectString.rfind("ReadOnly=1;pqopt=options='-c default_transaction_read_only=off' "
                                  "options='-c default_transaction_read_only=on';",
                                  0),
            0u)
      << t.connectString;
  for (const char* gone : {"A0", "CX", "ConnSettings", "A6", "D5"}) EXPECT_EQ(made.Find(gone), nullptr) << gone;
  // ReadOnly, pqopt, CommLog, Debug, Driver, Server, UID, UseDeclareFetch, Fetch
  ASSERT_EQ(made.attributes().size(), 9u) << t.connectString;
}

// psqlODBC reads through a cursor unless the string or its DSN says how, under either name.
TEST(OdbcTarget, PsqlOdbcFetchesThroughACursorUnlessTheStringSaysOtherwise) {
  test::TempDir dir;
  const std::filesystem::path odbcIni = dir / "odbc.ini";
  test::WriteAll(odbcIni,
                 "[pg-plain]\nDriver=PostgreSQL Unicode\nServer=h\n"
                 "[pg-whole]\nDriver=PostgreSQL Unicode\nServer=h\nUseDeclareFetch=0\n"
                 "[pg-small]\nDriver=PostgreSQL Unicode\nServer=h\nA7=50\n");
  ::setenv("ODBCINI", odbcIni.c_str(), 1);
  struct Case {
    std::string cs, useDeclareFetch, fetch;
  };
  const std::string driver = "Driver={PostgreSQL Unicode};Server=h";
  const Case cases[] = {
      {driver, "1", "10000"},
      {driver + ";UseDeclareFetch=0", "0", "10000"},
      {driver + ";b6=0", "(none)", "10000"},
      {driver + ";Fetch=500", "1", "500"},
      {driver + ";A7=500", "1", "(none)"},
      {"DSN=pg-plain", "1", "10000"},
      {"DSN=pg-whole", "(none)", "10000"},
      {"DSN=pg-small", "1", "(none)"},
  };
  for (const Case& c : cases) {
    OdbcTarget t;
    const ConnectionString made = Target(c.cs, false, t);
    EXPECT_EQ(Value(made, "UseDeclareFetch"), c.useDeclareFetch) << c.cs;
    EXPECT_EQ(Value(made, "Fetch"), c.fetch) << c.cs;
  }
  ::unsetenv("ODBCINI");
}

TEST(OdbcTarget, TheSqliteDriverGetsOnlyItsHarmlessOptionsAfterTheDatabase) {
  test::TempDir dir;
  test::WriteAll(dir / "d.db", "");
  const std::string uri = "file:" + dir.path().string() + "/d.db?mode=ro";
  OdbcTarget t;
  Target(
      "Driver=SQLite3;Foo={;Database=other.db;NoCreat=0;};LoadExt=/x.so;JournalMode=WAL;NoTXN=1;"
      "SyncPragma=OFF;TraceFile=/tmp/t;NoCreat=0;Timeout=5000;BigInt=1;Database=" +
          (dir / "d.db").string(),
      false, t);
  EXPECT_EQ(t.connectString, "Driver=SQLite3;Database=" + uri + ";NoCreat=1;Timeout=5000;BigInt=1");

  // The driver would read {…} as the value itself, and a ';' in it as the next attribute.
  const std::string db = ";Database=" + (dir / "d.db").string();
  for (const std::string& text :
       std::vector<std::string>{"Driver=SQLite3" + db + ";BigInt={1;Database=x.db}",
                                "Driver={SQLite3};Database={file:" + (dir / "d.db").string() + "?cache=a;b}",
                                "Driver=SQLite3" + db + ";Password={a}}b}"}) {
    ConnectionString cs;
    ASSERT_TRUE(ConnectionString::Parse(text, cs)) << text;
    const Status s = MakeOdbcTarget(cs, false, t);
    ASSERT_FALSE(s) << text;
    EXPECT_EQ(s.kind(), StatusKind::BadConnectionString) << text;
    EXPECT_NE(s.message().find("; { }"), std::string::npos) << s.message();
  }
}

TEST(OdbcTarget, AStringLongerThanTheDriverCallCarriesIsRefused) {
  OdbcTarget t;
  const std::string base = "Driver={PostgreSQL Unicode};Server=h;Database=";
  const std::string ok = base + std::string(30000, 'x');
  Target(ok, false, t);
  // Counted in UTF-16 units, as the call takes them: 20,000 kana are 60,000 UTF-8 bytes.
  std::string kana;
  for (int i = 0; i < 20000; ++i) kana += "あ";
  Target(base + kana, false, t);
  for (std::size_t length : {std::size_t{32768}, std::size_t{65536 + 100}}) {
    ConnectionString cs;
    ASSERT_TRUE(ConnectionString::Parse(base + std::string(length, 'x'), cs));
    const Status s = MakeOdbcTarget(cs, false, t);
    ASSERT_FALSE(s) << length;
    EXPECT_EQ(s.kind(), StatusKind::BadConnectionString);
    EXPECT_NE(s.message().find("長すぎます"), std::string::npos) << s.message();
  }
  ConnectionString cs;
  ASSERT_TRUE(ConnectionString::Parse(base + std::string("x\0;ReadOnly=0", 13), cs));
  const Status s = MakeOdbcTarget(cs, false, t);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.kind(), StatusKind::BadConnectionString);
}

TEST(OdbcTarget, SqlServerProvidersMapToTheInstalledDriver) {
  const std::vector<std::string> installed = InstalledOdbcDrivers();
  ASSERT_NE(std::find(installed.begin(), installed.end(), "FreeTDS"), installed.end()) << "tdsodbc is not installed";
  OdbcTarget t;
  ConnectionString made = Target(
      "Provider=SQLOLEDB.1;Data Source=tcp:127.0.0.1,1433;Initial Catalog=sales;User ID=sa;Password='p;w';"
      "Integrated Security=SSPI;Connect Timeout=3;Persist Security Info=True;Auto Translate=True",
      true, t);
  EXPECT_EQ(t.profile, &kFreeTdsProfile);
  EXPECT_EQ(Value(made, "Driver"), "FreeTDS");
  EXPECT_EQ(Value(made, "Server"), "127.0.0.1");
  EXPECT_EQ(Value(made, "Port"), "1433");
  EXPECT_EQ(Value(made, "Database"), "sales");
  EXPECT_EQ(Value(made, "UID"), "sa");
  EXPECT_EQ(Value(made, "PWD"), "p;w");
  EXPECT_EQ(Value(made, "Trusted_Connection"), "yes");
  EXPECT_EQ(Value(made, "TDS_Version"), "7.4");  // "auto" would not keep the login time-out
  for (const char* dropped : {"Provider", "Data Source", "Initial Catalog", "User ID", "Password", "Connect Timeout",
                              "Persist Security Info", "Auto Translate", "Integrated Security"})
    EXPECT_EQ(made.Find(dropped), nullptr) << dropped;
  EXPECT_EQ(t.loginSeconds, 3);
  EXPECT_EQ(t.dialect, SqlDialect::TSql);

  ConnectionString cs;
  ASSERT_TRUE(ConnectionString::Parse("Provider=SQLNCLI11;Initial Catalog=x", cs));
  Status s = MakeOdbcTarget(cs, true, t);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("サーバー"), std::string::npos) << s.message();
}

TEST(OdbcTarget, ABadTimeOutIsNamedButItsValueIsNotQuoted) {
  // A slip of the keyboard can leave a password in any value.
  for (const bool sqlServer : {false, true}) {
    ConnectionString cs;
    ASSERT_TRUE(ConnectionString::Parse("Provider=MSDASQL;DSN=x;Data Source=h;Connect Timeout=Zq8Xw5", cs));
    OdbcTarget t;
    const Status s = MakeOdbcTarget(cs, sqlServer, t);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("Connect Timeout"), std::string::npos) << s.message();
    EXPECT_EQ(s.message().find("Zq8"), std::string::npos) << s.message();
  }
}

// What MakeOdbcTarget says of `text`.
Status Refusal(const std::string& text, bool sqlServer) {
  ConnectionString cs;
  EXPECT_TRUE(ConnectionString::Parse(text, cs)) << text;
  OdbcTarget t;
  return MakeOdbcTarget(cs, sqlServer, t);
}

// The driver manager loads the driver of the first DSN or Driver, while the checks follow
// the one they name: a string must name exactly one.
TEST(OdbcTarget, AStringMustNameExactlyOneDsnOrDriver) {
  for (const char* text : {"Provider=MSDASQL;UID=x", "DSN=lite;Driver=x;NoTXN=1;LoadExt=/tmp/x.so",
                           "Driver=x;Driver={SQLite3};Database=a.db", "DSN=a;DSN=b",
                           "Provider=MSDASQL;Data Source=lite;Extended Properties=\"DSN=lite;Driver=x\""}) {
    const Status s = Refusal(text, false);
    ASSERT_FALSE(s) << text;
    EXPECT_EQ(s.kind(), StatusKind::BadConnectionString) << text;
    EXPECT_NE(s.message().find("DSN="), std::string::npos) << s.message();
  }
  // A Driver inside Extended Properties makes Data Source the server, as an outer one does.
  OdbcTarget t;
  const ConnectionString made = Target(
      "Provider=MSDASQL;Data Source=db.example;Extended Properties='Driver={PostgreSQL Unicode};Port=5433'", false, t);
  EXPECT_EQ(Value(made, "Server"), "db.example");
  EXPECT_EQ(made.Find("DSN"), nullptr);
  EXPECT_EQ(t.profile, &kPsqlOdbcProfile);
}

TEST(OdbcTarget, FileDsnAndSaveFileAreRefused) {
  // A file DSN's attributes (LoadExt among them) would reach the driver unseen, and
  // SAVEFILE has the driver manager write a file.
  const std::pair<std::string, bool> cases[] = {
      {"FILEDSN=/tmp/sqlite.dsn", false},
      {"Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=h;SaveFile=/tmp/saved", false},
      {"Driver=SQLite3;Database=x.db;SAVEFILE=/tmp/saved", false},
      {"Provider=SQLOLEDB;Data Source=h;savefile=/tmp/saved", true},
  };
  for (const auto& [text, sqlServer] : cases) {
    const Status s = Refusal(text, sqlServer);
    ASSERT_FALSE(s) << text;
    EXPECT_EQ(s.kind(), StatusKind::BadConnectionString) << text;
    EXPECT_NE(s.message().find("は使えません"), std::string::npos) << s.message();
  }
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

// FreeTDS gets a protocol version unless the string, the DSN or FreeTDS's own configuration
// names one; "auto" (Debian's default) does not count, as it is what loses the login time-out.
TEST(OdbcTarget, FreeTdsGetsAVersionWhereNothingNamesOne) {
  test::TempDir dir;
  const std::filesystem::path conf = dir / "freetds.conf";
  const std::filesystem::path odbcIni = dir / "odbc.ini";
  test::WriteAll(odbcIni,
                 "[named]\nDriver=FreeTDS\nServer=127.0.0.1\nTDS_Version=7.2\n"
                 "[plain]\nDriver=FreeTDS\nServer=127.0.0.1\n"
                 "[section]\nDriver=FreeTDS\nServername=pinned\n");
  ::setenv("ODBCINI", odbcIni.c_str(), 1);
  ::setenv("FREETDSCONF", conf.c_str(), 1);
  struct Case {
    std::string config, cs, version;
  };
  const Case cases[] = {
      {"[global]\n\ttds version = auto\n", "Driver={FreeTDS};Server=127.0.0.1", "7.4"},
      {"[global]\n\ttds version = auto\n", "Driver=FreeTDS;Server=h;TDS_Version=7.1", "7.1"},
      {"[global]\n\ttds version = auto\n", "DSN=named", "(none)"},
      {"[global]\n\ttds version = auto\n", "DSN=plain", "7.4"},
      {"[global]\n  TDS Version = 7.3\n", "Driver={FreeTDS};Server=127.0.0.1", "(none)"},
      {"[global]\n;\ttds version = 7.3\n[other]\ntds version = 7.3\n", "Driver={FreeTDS};ServerName=pinned", "7.4"},
      {"[pinned]\ntds version = 7.3\n", "Driver={FreeTDS};ServerName=pinned", "(none)"},
      {"[pinned]\ntds version = 7.3\n", "DSN=section", "(none)"},
      {"[global]\n\ttds version = auto\n", "Provider=SQLOLEDB;Data Source=127.0.0.1,1433", "7.4"},
      {"[global]\n\ttds version = 7.2\n", "Provider=SQLOLEDB;Data Source=127.0.0.1,1433", "(none)"},
  };
  for (const Case& c : cases) {
    test::WriteAll(conf, c.config);
    OdbcTarget t;
    const ConnectionString made = Target(c.cs, c.cs.rfind("Provider=SQLOLEDB", 0) == 0, t);
    EXPECT_EQ(t.profile, &kFreeTdsProfile) << c.cs;
    EXPECT_EQ(Value(made, "TDS_Version"), c.version) << c.cs << " with " << c.config;
  }
  ::unsetenv("ODBCINI");
  ::unsetenv("FREETDSCONF");
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

// Strings written on Windows name drivers by their Windows names: each stands for the
// installed driver of its family, with what that driver needs.
TEST(OdbcTarget, WindowsDriverNamesStandForTheInstalledDrivers) {
  struct Case {
    std::string cs;
    const OdbcDriverProfile* kind;
    std::vector<std::pair<std::string, std::string>> values;  // attribute, value ("(none)": absent)
  };
  const Case cases[] = {
      {"Driver={MySQL ODBC 8.0 Unicode Driver};Server=db;Port=3307;Database=sales;User=u;Password=p;Option=67108867;"
       "InitStmt=set x=1;charset=sjis",
       &kMariaDbProfile,
       {{"Driver", "MariaDB Unicode"},
        {"SERVER", "db"},
        {"PORT", "3307"},
        {"DATABASE", "sales"},
        {"UID", "u"},
        {"PWD", "p"},
        {"OPTIONS", "1048579"},
        {"INITSTMT", "(none)"},
        {"CHARSET", "utf8mb4"},
        {"NOLOCALINFILE", "1"}}},
      {"Driver={MySQL ODBC 5.3 ANSI Driver};Server=db;Option=67108864",
       &kMariaDbProfile,
       {{"Driver", "MariaDB Unicode"}, {"OPTIONS", "1048576"}}},
      // Streaming is the string's to turn off.
      {"Driver={MySQL ODBC 8.0 Unicode Driver};Server=db;Option=3;NO_CACHE=0",
       &kMariaDbProfile,
       {{"OPTIONS", "3"}, {"STREAMRS", "0"}}},
      {"Provider=MSDASQL;Driver={MariaDB ODBC 3.1 Driver};Data Source=db;User ID=u",
       &kMariaDbProfile,
       {{"Driver", "MariaDB Unicode"}, {"SERVER", "db"}, {"UID", "u"}}},
      {"Driver={SQL Server};Server=sql.example,1433;Database=sales;Uid=sa;Pwd=p;Trusted_Connection=Yes",
       &kFreeTdsProfile,
       {{"Driver", "FreeTDS"},
        {"Server", "sql.example"},
        {"Port", "1433"},
        {"Database", "sales"},
        {"UID", "sa"},
        {"PWD", "p"},
        {"Trusted_Connection", "yes"},
        {"TDS_Version", "7.4"}}},
      {"Driver={SQL Server Native Client 11.0};Server=sql.example\\SQLEXPRESS;Database=d",
       &kFreeTdsProfile,
       {{"Driver", "FreeTDS"}, {"Server", "sql.example\\SQLEXPRESS"}, {"Port", "(none)"}, {"TDS_Version", "7.4"}}},
      {"Driver={ODBC Driver 17 for SQL Server};Server=tcp:10.0.0.5,1444;Database=d",
       &kFreeTdsProfile,
       {{"Driver", "FreeTDS"}, {"Server", "10.0.0.5"}, {"Port", "1444"}}},
      {"Driver={ODBC Driver 18 for SQL Server};Server=h;Connect Timeout=4",
       &kFreeTdsProfile,
       {{"Driver", "FreeTDS"}, {"Server", "h"}}},
      {"Driver={PostgreSQL Unicode(x64)};Server=h;Port=5432;Database=d;ReadOnly=0",
       &kPsqlOdbcProfile,
       {{"Driver", "PostgreSQL Unicode"}, {"ReadOnly", "1"}}},
      {"Driver={PostgreSQL ANSI(x64)};Server=h", &kPsqlOdbcProfile, {{"Driver", "PostgreSQL Unicode"}}},
      // Installed under that name: used as it is.
      {"Driver={PostgreSQL ANSI};Server=h", &kPsqlOdbcProfile, {{"Driver", "PostgreSQL ANSI"}}},
  };
  for (const Case& c : cases) {
    OdbcTarget t;
    const ConnectionString made = Target(c.cs, false, t);
    EXPECT_EQ(t.profile, c.kind) << c.cs;
    for (const auto& [name, value] : c.values) EXPECT_EQ(Value(made, name), value) << c.cs << " -> " << t.connectString;
  }
}

// MariaDB's driver gets only the options that change nothing of what runs; a DSN is named by
// its driver, its options taken over.
TEST(OdbcTarget, MariaDbGetsAStringOfItsOwn) {
  test::TempDir dir;
  const std::filesystem::path odbcIni = dir / "odbc.ini";
  test::WriteAll(odbcIni,
                 "[maria]\nDriver=MariaDB Unicode\nSERVER=dsnhost\nPORT=3310\nOPTIONS=67174400\n"
                 "INITSTMT=insert into t values (1)\nPLUGIN_DIR=/tmp/plugins\n");
  ::setenv("ODBCINI", odbcIni.c_str(), 1);
  OdbcTarget t;
  ConnectionString made = Target("DSN=maria;UID=u;PWD={p;w}", false, t);
  ::unsetenv("ODBCINI");
  EXPECT_EQ(t.connectString,
            "Driver=MariaDB "
            "Unicode;SERVER=dsnhost;PORT=3310;UID=u;PWD={p;w};CONN_TIMEOUT=180;OPTIONS=1048576;CHARSET=utf8mb4;"
            "NOLOCALINFILE=1");
  EXPECT_EQ(t.dialect, SqlDialect::MySql);
  EXPECT_EQ(t.beginStatement, "START TRANSACTION READ ONLY");
  const std::vector<std::string> session = SessionStatements(t, 7);
  ASSERT_EQ(session.size(), 2u);
  EXPECT_EQ(session[0], "SET SESSION TRANSACTION READ ONLY");
  EXPECT_NE(session[1].find("max_statement_time = 7"), std::string::npos) << session[1];
}

// The driver manager loads a Driver= that names no installed driver as a library from its own
// search path: MariaDB's library named so is still MariaDB's driver and gets its string, or
// the string is refused. OPTIONS bit 4 makes the driver write every statement to
// ~/maodbc.log, as TRACE would.
TEST(OdbcTarget, MariaDbLibraryNamedBareOrTracingBitGetsNoWayPastItsString) {
  ConnectionString cs;
  ASSERT_TRUE(
      ConnectionString::Parse("Driver=libmaodbc.so;Server=db;UID=u;INITSTMT={insert into t values (1)};"
                              "OPTIONS=67108864",
                              cs));
  OdbcTarget bare;
  if (MakeOdbcTarget(cs, false, bare)) {
    EXPECT_EQ(bare.profile, &kMariaDbProfile) << bare.connectString;
    EXPECT_EQ(bare.connectString.find("INITSTMT"), std::string::npos) << bare.connectString;
    EXPECT_EQ(bare.connectString.find("OPTIONS=67108864"), std::string::npos) << bare.connectString;
  }
  OdbcTarget tracing;
  Target("Driver={MariaDB Unicode};Server=db;OPTION=5", false, tracing);
  // 5 = 1 + the trace bit 4; the streaming bit 1048576 is added unless the string sets STREAMRS.
  EXPECT_NE(tracing.connectString.find("OPTIONS=1048577;"), std::string::npos) << tracing.connectString;
}

// A driver is named by its installed name or its library's absolute path; any other name
// (a library's file name among them) is loaded from the driver manager's search path, past
// the checks made for the driver, so it is refused, also where a DSN names it.
TEST(OdbcTarget, ADriverNamedNeitherByItsInstalledNameNorByAnAbsolutePathIsRefused) {
  test::TempDir dir;
  const std::filesystem::path odbcIni = dir / "odbc.ini";
  test::WriteAll(odbcIni, "[bare]\nDriver=libmaodbc.so\nSERVER=db\nINITSTMT=insert into t values (1)\n");
  ::setenv("ODBCINI", odbcIni.c_str(), 1);
  const std::pair<std::string, std::string> refused[] = {
      {"Driver=libmaodbc.so;Server=db;INITSTMT={insert into t values (1)}", "libmaodbc.so"},
      {"Driver=psqlodbcw.so;Server=h;ReadOnly=0", "psqlodbcw.so"},
      {"Driver=libsqlite3odbc.so;Database=/tmp/a.db;LoadExt=/tmp/x.so", "libsqlite3odbc.so"},
      {"Driver=./libmaodbc.so;Server=db", "./libmaodbc.so"},
      {"Driver={Some Driver 1.0};Server=h", "Some Driver 1.0"},
      {"DSN=bare", "libmaodbc.so"},
  };
  for (const auto& [text, driver] : refused) {
    const Status s = Refusal(text, false);
    ASSERT_FALSE(s) << text;
    EXPECT_EQ(s.kind(), StatusKind::BadConnectionString) << text;
    EXPECT_NE(s.message().find("Driver=" + driver + " "), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("MariaDB Unicode"), std::string::npos) << s.message();
  }
  ::unsetenv("ODBCINI");
  // The library's absolute path, through a link too, is that driver's.
  const std::pair<std::string, const OdbcDriverProfile*> paths[] = {
      {"/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so", &kMariaDbProfile},
      {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", &kSqliteOdbcProfile},
      {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", &kPsqlOdbcProfile},
  };
  for (const auto& [library, kind] : paths) {
    ASSERT_TRUE(std::filesystem::exists(library)) << library;
    OdbcTarget t;
    Target("Driver=" + library + ";Server=db;Database=" + library, false, t);
    EXPECT_EQ(t.profile, kind) << library;
  }
}

// What a catalogue's string could make a driver write or load is not passed on: each family
// gets its allowed options only, and a family this program does not know is refused the
// attributes known to write files or trace.
TEST(OdbcTarget, NoOptionThatWritesFilesOrTracesReachesTheDriver) {
  struct Case {
    std::string text;
    bool sqlServer;
    std::vector<std::string> gone;
  };
  const Case cases[] = {
      {"Driver={FreeTDS};Server=h;DumpFile=/tmp/x;DumpFileAppend=1;DebugFlags=0xffff;AttachDbFilename=/tmp/d.mdf;"
       "Timeout=0;LoginTimeout=0",
       false,
       {"DumpFile", "DumpFileAppend", "DebugFlags", "AttachDbFilename", "Timeout", "LoginTimeout"}},
      {"Provider=SQLOLEDB;Data Source=h;DumpFile=/tmp/x;DebugFlags=0xffff", true, {"DumpFile", "DebugFlags"}},
      {"Driver={PostgreSQL Unicode};Server=h;CommLog=1;Debug=1;B2=1;B3=1;Logdir=/tmp/l;TranslationDLL=/tmp/t.so;"
       "AB=0x40;Dtclog=1;A8=1",
       false,
       {"B2", "B3", "Logdir", "TranslationDLL", "AB", "Dtclog", "A8"}},
  };
  for (const Case& c : cases) {
    OdbcTarget t;
    const ConnectionString made = Target(c.text, c.sqlServer, t);
    for (const std::string& name : c.gone) EXPECT_EQ(made.Find(name), nullptr) << name << " in " << t.connectString;
    EXPECT_EQ(t.connectString.find("/tmp/"), std::string::npos) << t.connectString;
  }
  // FreeTDS ends a {…} value at its first '}': a doubled one would let the rest of the value in
  // as attributes (DumpFile truncated a file so).
  for (const auto& [text, sqlServer] : std::vector<std::pair<std::string, bool>>{
           {"Driver={FreeTDS};Server=h;UID=sa;APP=\"x};DumpFile=/tmp/v;\"", false},
           {"Provider=SQLOLEDB;Data Source=h;User ID=sa;Application Name=\"x};DumpFile=/tmp/v;\"", true}}) {
    const Status s = Refusal(text, sqlServer);
    ASSERT_FALSE(s) << text;
    EXPECT_EQ(s.kind(), StatusKind::BadConnectionString);
  }
  // psqlODBC's own logs are turned off, whatever the string or the system's settings say.
  OdbcTarget psql;
  const ConnectionString made = Target("Driver={PostgreSQL Unicode};Server=h;CommLog=1;Debug=1", false, psql);
  EXPECT_EQ(Value(made, "CommLog"), "0");
  EXPECT_EQ(Value(made, "Debug"), "0");
  // A driver of no family known here (SQLite 2's) may not be asked to write or trace.
  for (const char* attribute : {"TraceFile=/tmp/t", "Trace=1", "LogFile=/tmp/l", "DumpFile=/tmp/d", "Logdir=/tmp"}) {
    const Status s = Refusal(std::string("Driver={SQLite};Database=/tmp/a.db;") + attribute, false);
    ASSERT_FALSE(s) << attribute;
    EXPECT_EQ(s.kind(), StatusKind::BadConnectionString);
    EXPECT_EQ(s.message().find("/tmp"), std::string::npos) << s.message();
  }
}

// A library given by its path is a driver only when a registered driver resolves to it: a copy
// of a real driver under another name, or anything else, is refused before it is loaded.
TEST(OdbcTarget, ALibraryPathMustBeARegisteredDriversLibrary) {
  test::TempDir dir;
  std::filesystem::copy_file("/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so", dir / "renamed.so");
  std::filesystem::create_symlink("/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so", dir / "link.so");
  for (const std::filesystem::path& library : {dir / "renamed.so", dir / "evil.so", dir.path()}) {
    const Status s = Refusal("Driver=" + library.string() + ";Server=db;INITSTMT={insert into t values (1)}", false);
    ASSERT_FALSE(s) << library;
    EXPECT_EQ(s.kind(), StatusKind::BadConnectionString);
    EXPECT_NE(s.message().find("は登録されている ODBC ドライバのライブラリではありません"), std::string::npos)
        << s.message();
  }
  // A link to a registered driver's library is that driver.
  OdbcTarget t;
  Target("Driver=" + (dir / "link.so").string() + ";Server=db", false, t);
  EXPECT_EQ(t.profile, &kMariaDbProfile);
}

// The string's own time-outs shorten the chosen one but never lengthen it: Connect Timeout=0
// would wait without end, and the SQLite3 driver's Timeout= holds a locked database longer.
TEST(OdbcTarget, TheStringsTimeOutsNeverLengthenTheChosenOnes) {
  struct Case {
    int stringSeconds, chosen, login;
  };
  for (const Case& c :
       {Case{-1, 5, 5}, Case{0, 5, 5}, Case{3, 5, 3}, Case{60, 5, 5}, Case{0, 0, 0}, Case{60, 0, 60}, Case{-1, 0, 0}}) {
    OdbcTarget t;
    t.loginSeconds = c.stringSeconds;
    EXPECT_EQ(LoginSeconds(t, c.chosen), c.login) << c.stringSeconds << " " << c.chosen;
  }
  test::TempDir dir;
  test::WriteAll(dir / "d.db", "");
  const std::string sqlite = "Driver=SQLite3;Database=" + (dir / "d.db").string();
  const std::string maria = "Driver={MariaDB Unicode};Server=h";
  struct Wait {
    std::string text, attribute, value;
  };
  const Wait waits[] = {
      {sqlite, "Timeout", "5000"},
      {sqlite + ";Timeout=600000", "Timeout", "5000"},
      {sqlite + ";Timeout=200", "Timeout", "200"},
      {sqlite + ";Timeout=x", "Timeout", "5000"},
      {maria, "CONN_TIMEOUT", "5"},
      {maria + ";CONN_TIMEOUT=0", "CONN_TIMEOUT", "5"},
      {maria + ";CONN_TIMEOUT=600", "CONN_TIMEOUT", "5"},
      {maria + ";CONN_TIMEOUT=2", "CONN_TIMEOUT", "2"},
  };
  for (const Wait& w : waits) {
    ConnectionString cs, made;
    ASSERT_TRUE(ConnectionString::Parse(w.text, cs));
    OdbcTarget t;
    ASSERT_TRUE(MakeOdbcTarget(cs, false, t, 5));
    ASSERT_TRUE(ConnectionString::Parse(t.connectString, made));
    EXPECT_EQ(Value(made, w.attribute), w.value) << w.text;
  }
}

}  // namespace
}  // namespace vintrel
