// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MariaDB server that tools/run-tests.sh starts (tools/mariadb-test-server.sh), set up and
// read beside the connection under test through the mariadb client as root.
#include <cstdlib>
#include <string>

#include "tests/support/process.h"
#include "tests/support/requirements.h"

namespace vintrel::test {

struct MariaDbServer {
  std::string host, port, user, password, rootPassword;
  std::string files;  // the folder the server may write files into (secure_file_priv)
  std::string database = "vintrel";

  // A connection string for MariaDB's ODBC driver, as `user` or as root.
  std::string OdbcString(bool asRoot = false) const {
    return "Driver={MariaDB Unicode};Server=" + host + ";Port=" + port + ";Database=" + database +
           ";UID=" + (asRoot ? std::string("root") : user) + ";PWD={" + (asRoot ? rootPassword : password) + "}";
  }
};

inline bool FindMariaDbServer(MariaDbServer& out) {
  const char* names[] = {"VINTREL_MARIADB_HOST",     "VINTREL_MARIADB_PORT",          "VINTREL_MARIADB_USER",
                         "VINTREL_MARIADB_PASSWORD", "VINTREL_MARIADB_ROOT_PASSWORD", "VINTREL_MARIADB_FILES"};
  std::string values[6];
  for (int i = 0; i < 6; ++i) {
    const char* v = std::getenv(names[i]);
    if (!v) return false;
    values[i] = v;
  }
  out.host = values[0];
  out.port = values[1];
  out.user = values[2];
  out.password = values[3];
  out.rootPassword = values[4];
  out.files = values[5];
  return true;
}

inline constexpr const char* kNoMariaDbServer =
    "no MariaDB server: set VINTREL_MARIADB_HOST, _PORT, _USER, _PASSWORD, _ROOT_PASSWORD and _FILES "
    "(tools/run-tests.sh does)";

#define VINTREL_NEED_MARIADB(server)     \
  ::vintrel::test::MariaDbServer server; \
  REQUIRE_OR_SKIP(::vintrel::test::FindMariaDbServer(server), ::vintrel::test::kNoMariaDbServer)

// Runs `sql` (one or more statements) as root; the first value of the last result, without
// its line end, or "error" when the client failed.
inline std::string MariaDbExec(const MariaDbServer& server, const std::string& sql) {
  const ProcessResult out =
      RunProcess({"/usr/bin/mariadb", "--no-defaults", "--default-character-set=utf8mb4", "--protocol=TCP", "-h",
                  server.host, "-P", server.port, "-uroot", "-p" + server.rootPassword, "--batch",
                  "--skip-column-names", "-e", sql, server.database});
  if (out.exitCode != 0) return "error";
  std::string value = out.out.substr(0, out.out.find('\n'));
  return value;
}

}  // namespace vintrel::test
