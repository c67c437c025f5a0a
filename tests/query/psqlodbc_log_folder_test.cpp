// SPDX-License-Identifier: GPL-3.0-or-later
// psqlODBC's log kept in the user's own folder: the odbcinst.ini rewriting, and real runs
// through psqlODBC and the shared PostgreSQL server, each in a child process of its own (the
// driver manager reads where its files are once per process).
#include "query/odbc/psqlodbc_log_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "base/write_all.h"
#include "query/connection.h"
#include "query/odbc/driver_library.h"
#include "tests/query/query_test_util.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

TEST(WithPsqlOdbcLogFolder, GivesEachPsqlOdbcSectionWithoutAFolderOfItsOwnTheFolder) {
  struct Case {
    std::string in, out;
    bool changed;
  };
  const Case cases[] = {
      // Debian's sections: the psqlODBC ones only, the rest byte for byte.
      {"[FreeTDS]\nDriver=libtdsodbc.so\n\n[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nCommLog=1\n"
       "[SQLite3]\r\nDriver=libsqlite3odbc.so\r\n",
       "[FreeTDS]\nDriver=libtdsodbc.so\n\n[PostgreSQL Unicode]\nLogdir=/L\nDriver=psqlodbcw.so\nCommLog=1\n"
       "[SQLite3]\r\nDriver=libsqlite3odbc.so\r\n",
       true},
      // Any name, a path, any letter case and blanks; a header that ends the file.
      {"; c\n[PG]\n driver = /usr/lib/x86_64-linux-gnu/odbc/PSQLODBCA.so\n[B]",
       "; c\n[PG]\nLogdir=/L\n driver = /usr/lib/x86_64-linux-gnu/odbc/PSQLODBCA.so\n[B]", true},
      {"[PG]\nDriver=psqlodbcw.so", "[PG]\nLogdir=/L\nDriver=psqlodbcw.so", true},
      // A folder of the section's own is the administrator's; an empty one is /tmp.
      {"[PG]\nDriver=psqlodbcw.so\nLOGDIR = /var/log/pg\n", "[PG]\nDriver=psqlodbcw.so\nLOGDIR = /var/log/pg\n", false},
      {"[PG]\nDriver=psqlodbcw.so\nLogdir=\nCommLog=1\n", "[PG]\nLogdir=/L\nDriver=psqlodbcw.so\nCommLog=1\n", true},
      // Driver64 is what the driver manager loads.
      {"[PG]\nDriver=libsqlite3odbc.so\nDriver64=psqlodbcw.so\n",
       "[PG]\nLogdir=/L\nDriver=libsqlite3odbc.so\nDriver64=psqlodbcw.so\n", true},
      {"[S]\nDriver=psqlodbcw.so\nDriver64=libsqlite3odbc.so\n",
       "[S]\nDriver=psqlodbcw.so\nDriver64=libsqlite3odbc.so\n", false},
      // Text before any section, a commented-out driver and no driver at all name no section.
      {"Driver=psqlodbcw.so\n[S]\n;Driver=psqlodbcw.so\n[ODBC]\nTrace=no\n",
       "Driver=psqlodbcw.so\n[S]\n;Driver=psqlodbcw.so\n[ODBC]\nTrace=no\n", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    bool changed = !c.changed;
    EXPECT_EQ(WithPsqlOdbcLogFolder(c.in, "/L", changed), c.out) << c.in;
    EXPECT_EQ(changed, c.changed) << c.in;
  }
}

// Runs `body` in a child process: what it returns ("" when all held), or why it ended otherwise.
std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string said = body();
    WriteAll(fds[1], said);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    said.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended abnormally: " + said;
  return said;
}

// A driver manager configuration of the test's own, found through ODBCSYSINI and ODBCINSTINI
// (as the tests' own driver family is): psqlODBC with its communication log on, as Debian
// installs it, a system DSN of the server, and the user's cache folder in it as well.
class PsqlOdbcLog : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_OR_SKIP(test::FindPgServer(server_), test::kNoPgServer);
    REQUIRE_OR_SKIP(std::filesystem::is_regular_file(ResolveLibrary("psqlodbcw.so")),
                    "no psqlODBC (odbc-postgresql) installed");
    std::filesystem::create_directories(dir_ / "sys");
    test::WriteAll(
        dir_ / "sys" / "drivers.ini",
        "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nDebug=0\nCommLog=1\n\n[SQLite3]\nDriver=libsqlite3odbc.so\n");
    test::WriteAll(dir_ / "sys" / "odbc.ini", "[vintrel_log_dsn]\nDriver=PostgreSQL Unicode\nServername=" +
                                                  server_.host + "\nPort=" + server_.port + "\nDatabase=postgres\n");
    test::WriteAll(dir_ / "victim", "untouched");
    ::setenv("ODBCSYSINI", (dir_ / "sys").c_str(), 1);
    ::setenv("ODBCINSTINI", "drivers.ini", 1);
    ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : {"ODBCSYSINI", "ODBCINSTINI", "XDG_CACHE_HOME"}) ::unsetenv(name);
  }

  // A link at the name psqlODBC gives its log in /tmp, for this process, to the victim file;
  // removed with the object.
  class PlantedLink {
   public:
    explicit PlantedLink(const std::filesystem::path& victim) {
      char exe[4096] = {};
      const passwd* user = ::getpwuid(::getuid());
      if (::readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0 || !user) {
        error_ = "no program or user name";
        return;
      }
      path_ = "/tmp/psqlodbc_" + std::filesystem::path(exe).filename().string() + "_" + user->pw_name +
              std::to_string(::getpid()) + ".log";
      std::error_code ec;
      std::filesystem::remove(path_, ec);
      std::filesystem::create_symlink(victim, path_, ec);
      if (ec) error_ = "cannot plant " + path_.string() + ": " + ec.message();
    }
    ~PlantedLink() {
      std::error_code ec;
      if (!path_.empty()) std::filesystem::remove(path_, ec);
    }
    PlantedLink(const PlantedLink&) = delete;
    PlantedLink& operator=(const PlantedLink&) = delete;
    const std::string& error() const { return error_; }
    // "" while the link and the file behind it are as planted.
    std::string Kept(const std::filesystem::path& victim) const {
      if (test::ReadAll(victim) != "untouched") return "the victim behind the link was written";
      std::error_code ec;
      return std::filesystem::is_symlink(path_, ec) ? "" : "the link was replaced";
    }

   private:
    std::filesystem::path path_;
    std::string error_;
  };

  // Runs a query through the system DSN; "" when it ran.
  std::string RunThroughDsn(std::string& message) {
    Connection connection;
    ResultStore out;
    const Status s =
        connection.Open("Provider=MSDASQL;DSN=vintrel_log_dsn;UID=" + server_.user + ";PWD={" + server_.password + "}",
                        "SELECT 1", out);
    message = s.message();
    return s ? "" : "the run failed: " + s.message();
  }

  static inline test::PgServer server_;
  test::TempDir dir_;
};

TEST_F(PsqlOdbcLog, LandsInTheUsersOwnFolderAndTheSystemDsnStillResolves) {
  const std::string said = InChild([&]() -> std::string {
    const PlantedLink link(dir_ / "victim");
    if (!link.error().empty()) return link.error();
    std::filesystem::path folder;
    {
      const PsqlOdbcLogFolder log;
      if (!log.status()) return "not made: " + log.status().message();
      folder = log.folder();
      if (folder.parent_path() != dir_ / "cache" / "vintrel" || !folder.filename().string().starts_with("odbc-"))
        return "made elsewhere: " + folder.string();
      struct stat st {};
      if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & 0777) != 0700)
        return "not a folder for the user alone";
      if (const char* sys = std::getenv("ODBCSYSINI"); !sys || folder != sys) return "ODBCSYSINI not set";
      if (const char* inst = std::getenv("ODBCINSTINI"); !inst || std::string(inst) != "odbcinst.ini")
        return "ODBCINSTINI not set";
      std::string message;
      if (std::string e = RunThroughDsn(message); !e.empty()) return e;
      if (std::string e = link.Kept(dir_ / "victim"); !e.empty()) return e;
      bool logged = false;
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        logged = logged || entry.path().filename().string().rfind("psqlodbc_", 0) == 0;
      if (!logged) return "no log in the folder";
    }
    return std::filesystem::exists(folder) ? "the folder outlived its process's use" : "";
  });
  EXPECT_EQ(said, "");
}

TEST_F(PsqlOdbcLog, AFolderOthersMayWriteInRefusesPsqlOdbcRatherThanLogIntoTmp) {
  std::filesystem::create_directories(dir_ / "cache" / "vintrel");
  ::chmod((dir_ / "cache" / "vintrel").c_str(), 0777);
  const std::string said = InChild([&]() -> std::string {
    const PlantedLink link(dir_ / "victim");
    if (!link.error().empty()) return link.error();
    const PsqlOdbcLogFolder log;
    if (log.status().kind() != StatusKind::Refused || !log.folder().empty()) return "not refused";
    if (const char* sys = std::getenv("ODBCSYSINI"); !sys || std::string(sys) != (dir_ / "sys").string())
      return "ODBCSYSINI changed";
    std::string message;
    if (RunThroughDsn(message).empty()) return "psqlODBC ran";
    if (message != log.status().message()) return "refused otherwise: " + message;
    if (message.find("/tmp") == std::string::npos || message.find("他のユーザーも書き込める") == std::string::npos)
      return "the message does not say why: " + message;
    if (!std::filesystem::is_empty(dir_ / "cache" / "vintrel")) return "wrote into the folder";
    return link.Kept(dir_ / "victim");
  });
  EXPECT_EQ(said, "");
}

TEST_F(PsqlOdbcLog, NothingIsMadeWhereTheSectionNamesItsOwnFolder) {
  test::WriteAll(dir_ / "sys" / "drivers.ini",
                 "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nCommLog=1\nLogdir=" + (dir_ / "admin").string() + "\n");
  const std::string said = InChild([&]() -> std::string {
    const PsqlOdbcLogFolder log;
    if (!log.status() || !log.folder().empty()) return "made one";
    if (std::string(std::getenv("ODBCSYSINI")) != (dir_ / "sys").string()) return "ODBCSYSINI changed";
    return std::filesystem::exists(dir_ / "cache") ? "wrote into the cache" : "";
  });
  EXPECT_EQ(said, "");
}

}  // namespace
}  // namespace vintrel
