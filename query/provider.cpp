#include "query/provider.h"

#include <string_view>

namespace vintrel {
namespace {

// "MSDASQL.1" -> "MSDASQL", "SQLNCLI11" stays (its number is part of the name).
std::string_view WithoutVersion(std::string_view name) {
  while (true) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return name;
    if (name.substr(dot + 1).find_first_not_of("0123456789") != std::string_view::npos) return name;
    name = name.substr(0, dot);
  }
}

bool StartsWithName(std::string_view name, std::string_view prefix, std::string_view rest) {
  return name.size() >= prefix.size() && SameName(name.substr(0, prefix.size()), prefix) &&
         name.substr(prefix.size()).find_first_not_of(rest) == std::string_view::npos;
}

}  // namespace

std::string SupportedProviders() {
  return "使用できるプロバイダ: SQLite（Data Source=ファイル）、PostgreSQL・PostgreSQL OLE DB Provider・PGNP、"
         "MSDASQL またはプロバイダなしで DSN= か Driver=（ODBC）、SQLOLEDB・SQLNCLI・MSOLEDBSQL（SQL Server の "
         "ODBC ドライバ経由）。";
}

Status ChooseProvider(const ConnectionString& cs, Provider& out) {
  const std::string* provider = cs.Find("Provider");
  if (!provider || provider->empty()) {
    if (cs.Find({"DSN", "Driver", "FILEDSN"})) {
      out = Provider::Odbc;
      return Status::Ok();
    }
    return Status::Fail("接続文字列にプロバイダ（Provider=…）も ODBC の DSN= や Driver= もありません。" +
                        SupportedProviders());
  }
  const std::string_view name = WithoutVersion(*provider);
  if (SameName(name, "SQLite")) {
    out = Provider::SQLite;
  } else if (SameName(name, "PostgreSQL") || SameName(name, "PostgreSQL OLE DB Provider") || SameName(name, "PGNP")) {
    out = Provider::PostgreSQL;
  } else if (SameName(name, "MSDASQL")) {
    out = Provider::Odbc;
  } else if (SameName(name, "SQLOLEDB") || StartsWithName(name, "SQLNCLI", "0123456789") ||
             StartsWithName(name, "MSOLEDBSQL", "0123456789")) {
    out = Provider::SqlServer;
  } else {
    return Status::Fail("プロバイダ \"" + *provider + "\" には対応していません。" + SupportedProviders());
  }
  return Status::Ok();
}

}  // namespace vintrel
