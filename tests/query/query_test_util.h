// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the data layer's tests share: the PostgreSQL server of the test run, a socket that
// never answers, and running an Open on a thread of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <string>

#include "query/connection.h"
#include "tests/support/requirements.h"

namespace vintrel::test {

struct PgServer {
  std::string host, port, user, password;
};

// The server that tools/run-tests.sh starts, or nothing when its variables are unset.
inline bool FindPgServer(PgServer& out) {
  const char* host = std::getenv("VINTREL_PG_HOST");
  const char* port = std::getenv("VINTREL_PG_PORT");
  const char* user = std::getenv("VINTREL_PG_USER");
  const char* password = std::getenv("VINTREL_PG_PASSWORD");
  if (!host || !port || !user || !password) return false;
  out = {host, port, user, password};
  return true;
}

inline constexpr const char* kNoPgServer =
    "no PostgreSQL server: set VINTREL_PG_HOST, VINTREL_PG_PORT, VINTREL_PG_USER and VINTREL_PG_PASSWORD "
    "(tools/run-tests.sh does)";

#define VINTREL_NEED_PG(server)     \
  ::vintrel::test::PgServer server; \
  REQUIRE_OR_SKIP(::vintrel::test::FindPgServer(server), ::vintrel::test::kNoPgServer)

// A TCP socket on 127.0.0.1 that takes connections into its backlog and never answers them.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
  }
  ~SilentListener() { ::close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens (bound and closed again).
inline int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

struct CancelOutcome {
  Status status = Status::Ok();
  std::chrono::steady_clock::duration afterCancel{};  // from Cancel() to the end of Open
};

// Runs Open on a thread of its own, cancels it after `wait` and reports how it ended.
inline CancelOutcome OpenAndCancel(Connection& connection, const std::string& cs, const std::string& sql,
                                   std::chrono::milliseconds wait) {
  ResultStore out;
  auto run = std::async(std::launch::async, [&] { return connection.Open(cs, sql, out); });
  if (run.wait_for(wait) == std::future_status::ready) return {run.get(), {}};
  const auto cancelled = std::chrono::steady_clock::now();
  connection.Cancel();
  Status s = run.get();
  return {s, std::chrono::steady_clock::now() - cancelled};
}

}  // namespace vintrel::test
