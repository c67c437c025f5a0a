// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/provider.h"

namespace vintrel {
namespace {

// Holds the constant tables of provider names and the search that leads from a connection string
// to one of their entries. ChooseProvider goes by the Provider attribute, shortened by its
// version, and tries the providers that can run before those that only have advice to give;
// without that attribute it looks for others that stand in for it. What it hands out is a pointer
// into the table, whose `make` creates the backend. The error texts build their list from the same
// table.
constexpr ProviderName kSqliteNames[] = {{"SQLite"}};
constexpr ProviderName kPostgresNames[] = {{"PostgreSQL"}, {"PostgreSQL OLE DB Provider"}, {"PGNP"}};
constexpr ProviderName kOdbcNames[] = {{"MSDASQL"}};
constexpr ProviderName kSqlServerNames[] = {{"SQLOLEDB"}, {"SQLNCLI", true}, {"MSOLEDBSQL", true}};
// FILEDSN picks ODBC too, so that the ODBC backend can refuse it with its own reason.
constexpr std::string_view kOdbcAttributes[] = {"DSN", "Driver", "FILEDSN"};

// `make` is a plain function pointer without parameters, so each wrapper fixes the flag for one of
// the two table entries that share the ODBC backend.
std::unique_ptr<Backend> MakePlainOdbcBackend() { return MakeOdbcBackend(false); }
std::unique_ptr<Backend> MakeSqlServerBackend() { return MakeOdbcBackend(true); }

// The order counts: ChooseProvider takes the first match, and SupportedProviders lists the entries
// as they stand. The spans refer to the arrays above, which live as long as the program.
constexpr Provider kProviders[] = {
    {"SQLite", kSqliteNames, {}, "（Data Source=ファイル）", &MakeSqliteBackend},
    {"PostgreSQL", kPostgresNames, {}, "", &MakePostgresBackend},
    {"ODBC", kOdbcNames, kOdbcAttributes, " またはプロバイダなしで DSN= か Driver=（ODBC）", &MakePlainOdbcBackend},
    {"SQL Server", kSqlServerNames, {}, "（SQL Server の ODBC ドライバ経由）", &MakeSqlServerBackend},
};

constexpr std::string_view kOracleInstead =
    "Oracle の ODBC ドライバ（Oracle Instant Client の ODBC）をインストールして odbcinst.ini に登録し、"
    "Provider=MSDASQL;Driver={登録したドライバ名};DBQ=ホスト:1521/サービス名;UID=…;PWD=… のように ODBC "
    "で接続してください。";
constexpr std::string_view kAccessInstead =
    "Access のファイルは MDB Tools の ODBC ドライバ（Debian では odbc-mdbtools）をインストールして "
    "Provider=MSDASQL;Driver={MDBTools};DBQ=ファイル のように ODBC で読むか、データを SQLite か PostgreSQL に移して"
    "そのプロバイダで接続してください。";

// Names stand here without a version, because ChooseProvider compares them after WithoutVersion;
// an entry ending in ".4.0" would never match.
constexpr UnreachableProvider kUnreachable[] = {
    {{"MSDAORA"}, "Oracle Database", kOracleInstead},
    {{"OraOLEDB.Oracle"}, "Oracle Database", kOracleInstead},
    {{"Microsoft.Jet.OLEDB"}, "Microsoft Access と Excel のファイル", kAccessInstead},
    {{"Microsoft.ACE.OLEDB"}, "Microsoft Access と Excel のファイル", kAccessInstead},
};

// "MSDASQL.1" -> "MSDASQL", "SQLNCLI11" stays (its number is part of the name).
std::string_view WithoutVersion(std::string_view name) {
  // Loops because a version can have several parts: "Microsoft.Jet.OLEDB.4.0" loses ".0", then
  // ".4", and stops at "OLEDB", which is not a number.
  while (true) {
    const std::size_t dot = name.rfind('.');
    // A name ending in a dot is returned whole; its empty tail would otherwise pass the digit test
    // below.
    if (dot == std::string_view::npos || dot + 1 == name.size()) return name;
    if (name.substr(dot + 1).find_first_not_of("0123456789") != std::string_view::npos) return name;
    name = name.substr(0, dot);
  }
}

bool Matches(std::string_view value, const ProviderName& rule) {
  if (!rule.numbered) return SameName(value, rule.name);
  // The length test guards the later substr, which throws when it starts past the end. "SQLNCLI11"
  // leaves "11" and matches, bare "SQLNCLI" leaves nothing and matches too, "SQLNCLIX" does not.
  return value.size() >= rule.name.size() && SameName(value.substr(0, rule.name.size()), rule.name) &&
         value.substr(rule.name.size()).find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::span<const Provider> Providers() { return kProviders; }

std::span<const UnreachableProvider> UnreachableProviders() { return kUnreachable; }

std::string SupportedProviders() {
  std::string text = "使用できるプロバイダ: ";
  for (const Provider& provider : kProviders) {
    if (&provider != kProviders) text += "、";
    for (const ProviderName& name : provider.names) {
      if (&name != provider.names.data()) text += "・";
      text += name.name;
    }
    text += provider.listNote;
  }
  return text + "。";
}

Status ChooseProvider(const ConnectionString& cs, const Provider*& out) {
  const std::string* value = cs.Find("Provider");
  // An empty Provider counts as none at all, so a DSN or Driver attribute can still decide.
  if (!value || value->empty()) {
    for (const Provider& provider : kProviders) {
      for (std::string_view attribute : provider.withoutProvider) {
        if (cs.Find(attribute)) {
          out = &provider;
          return Status::Ok();
        }
      }
    }
    return Status::Fail("接続文字列にプロバイダ（Provider=…）も ODBC の DSN= や Driver= もありません。" +
                        SupportedProviders());
  }
  const std::string_view name = WithoutVersion(*value);
  for (const Provider& provider : kProviders) {
    for (const ProviderName& rule : provider.names) {
      if (Matches(name, rule)) {
        out = &provider;
        return Status::Ok();
      }
    }
  }
  // Reached only when no provider in the main table matched. `out` stays untouched on every
  // failure, and the messages quote the value as it was written, not the shortened name.
  for (const UnreachableProvider& unreachable : kUnreachable) {
    if (Matches(name, unreachable.name))
      return Status::Fail("プロバイダ \"" + *value + "\"（" + std::string(unreachable.database) +
                          "）はこのプログラムでは使えません。" + std::string(unreachable.instead));
  }
  return Status::Fail("プロバイダ \"" + *value + "\" には対応していません。" + SupportedProviders());
}

}  // namespace vintrel
