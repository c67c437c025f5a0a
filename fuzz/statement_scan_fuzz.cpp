// SPDX-License-Identifier: GPL-3.0-or-later
// Any text under every dialect: the read-only check never crashes or hangs, and a text it lets
// run on MariaDB or MySQL is let run by every server reading it: each sql_mode, and each
// server version's choice of which version comments (/*!NNNNN … */, /*M!NNNNNN … */) run; one
// it lets run on PostgreSQL is let run with standard_conforming_strings on and off.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "query/statement_scan.h"

namespace {

struct Server {
  bool maria;
  unsigned long version;  // as a version comment writes it: 100611 for 10.6.11
};

// MySQL runs /*!NNNNN … */ up to its version and no /*M! … */; MariaDB runs both kinds up to
// its version, but never MySQL's /*!50700 … */ to /*!99999 … */.
bool Runs(const Server& server, bool maria, unsigned long version) {
  if (!server.maria) return !maria && version <= server.version;
  if (!maria && version >= 50700 && version <= 99999) return false;
  return version <= server.version;
}

constexpr Server kServers[] = {{false, 50744}, {false, 80036}, {false, 90100}, {true, 100339},
                               {true, 100611}, {true, 110402}, {true, 999999}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  for (vintrel::SqlDialect dialect : {vintrel::SqlDialect::Plain, vintrel::SqlDialect::PostgreSql,
                                      vintrel::SqlDialect::TSql, vintrel::SqlDialect::MySql}) {
    const std::string_view refusal = vintrel::ReadOnlyRefusal(sql, dialect);
    if (!refusal.empty()) continue;
    if (dialect == vintrel::SqlDialect::PostgreSql) {
      for (const bool standardStrings : {true, false})
        if (!vintrel::PostgresReadOnlyRefusal(sql, standardStrings).empty()) std::abort();
      continue;
    }
    if (dialect != vintrel::SqlDialect::MySql) continue;
    for (const Server& server : kServers) {
      for (const bool backslash : {true, false}) {
        for (const bool ansiQuotes : {true, false}) {
          const vintrel::ServerReading reading{
              backslash, ansiQuotes, [&](bool maria, unsigned long version) { return Runs(server, maria, version); }};
          if (!vintrel::ReadOnlyRefusal(sql, reading).empty()) std::abort();
        }
      }
    }
  }
  return 0;
}
