// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two ways a test may stop early.
//
// REQUIRE_OR_SKIP(cond, what): the test needs something of the machine (a database server, an
// X display, a program, a Python module, a privilege root has). Without it the test is skipped
// when run by hand, but fails when VINTREL_REQUIRE_ALL=1 (tools/run-tests.sh sets it, so
// `make test` and CI never pass by leaving a test out).
//
// SKIP_NOT_APPLICABLE(why): the case does not apply to this run (a root-only case run as
// another user, a limit AddressSanitizer does not allow, another backend's case). Always a skip.
//
// Both return from the calling function, so use them in the test body or SetUp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace vintrel::test {

inline bool RequireAll() {
  const char* value = std::getenv("VINTREL_REQUIRE_ALL");
  return value && std::string_view(value) == "1";
}

}  // namespace vintrel::test

#define REQUIRE_OR_SKIP(cond, what)                                             \
  if (cond) {                                                                   \
  } else if (::vintrel::test::RequireAll())                                     \
    GTEST_FAIL() << "missing, and VINTREL_REQUIRE_ALL=1 requires it: " << what; \
  else                                                                          \
    GTEST_SKIP() << what

#define SKIP_NOT_APPLICABLE(why) GTEST_SKIP() << "not applicable: " << why
