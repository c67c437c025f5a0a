// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/temporary_name.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "tests/file_system.h"
#include "tests/support/requirements.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Names;
using test::TempDir;
using test::WriteAll;

// Checks that a temporary file's name tells who wrote it, and that clean-up goes by what the name
// tells. The first tests make or list names and parse them; the later ones build names with
// NameOf, write files under them in a fresh folder, call RemoveStaleTemporaries and compare what
// is left. EndedPid supplies a pid whose process is gone, SleepingChild one that stays in use
// until its destructor runs.
TEST(TemporaryName, SaysWhichHostAndProcessWroteIt) {
  const std::string name = TemporaryName("VRstartup.txt");
  EXPECT_TRUE(name.starts_with(".VRstartup.txt.vintrel-" + TemporaryNameHost() + "-")) << name;
  EXPECT_TRUE(name.ends_with(".tmp")) << name;
  const auto writer = ParseTemporaryName(name, "VRstartup.txt");
  ASSERT_TRUE(writer);
  EXPECT_EQ(writer->host, TemporaryNameHost());
  EXPECT_EQ(writer->pid, getpid());
  EXPECT_NE(TemporaryName("VRstartup.txt"), name);
  // The target must match whole, though VRstartup.tx is a prefix of the real one.
  EXPECT_FALSE(ParseTemporaryName(name, "VRstartup.tx"));
  // A long target name is cut so that the temporary name still fits in a file name.
  const std::string longName(250, 'n');
  // Uncut, the dot, the 250 bytes and ".vintrel-" alone make 260, over the 255 bytes a file name
  // may have. The parser, given the full target name, must still accept the cut one.
  EXPECT_LE(TemporaryName(longName).size(), 255u);
  EXPECT_TRUE(ParseTemporaryName(TemporaryName(longName), longName));
}

TEST(TemporaryName, ParsesHostNamesWithDashesAndDots) {
  struct Case {
    const char* name;
    const char* host;  // nullptr: not one of ours
    pid_t pid;
  };
  // The expected values are those of a split from the right, since a host may hold dashes: in
  // my-host.example-1-4-ffffffff the last field is hexadecimal, the one before it the pid 4, and
  // the rest the host.
  const Case cases[] = {
      {".a.txt.vintrel-vm-12-0a1b2c3d.tmp", "vm", 12},
      {".a.txt.vintrel-my-host.example-1-4-ffffffff.tmp", "my-host.example-1", 4},
      {".a.txt.vintrel--1-2-aa.tmp", "-1", 2},
      {".a.txt.vintrel-vm-12-0a1b2c3g.tmp", nullptr, 0},  // not hexadecimal
      {".a.txt.vintrel-vm-x12-0a1b.tmp", nullptr, 0},
      {".a.txt.vintrel-vm--0a1b.tmp", nullptr, 0},
      {".a.txt.vintrel-12-0a1b.tmp", nullptr, 0},  // no host
      {".a.txt.vintrel-vm-0-0a1b.tmp", nullptr, 0},
      {".a.txt.vintrel-vm-99999999999999999999-0a1b.tmp", nullptr, 0},
      {".a.txt.vintrel-vm-12-0a1b.tm", nullptr, 0},
      {".b.txt.vintrel-vm-12-0a1b.tmp", nullptr, 0},  // another file's
      {".a.txt.XXXXXX", nullptr, 0},
      {"a.txt", nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto writer = ParseTemporaryName(c.name, "a.txt");
    // Ends the test on a mismatch, before a null host could be compared as a string below.
    ASSERT_EQ(writer.has_value(), c.host != nullptr) << c.name;
    if (!writer) continue;
    EXPECT_EQ(writer->host, c.host) << c.name;
    EXPECT_EQ(writer->pid, c.pid) << c.name;
  }
}

// A process that has ended and been reaped: its pid names no process for now.
pid_t EndedPid() {
  const pid_t child = fork();
  // _exit skips the exit handlers and stdio buffers inherited from the parent, whose pending
  // output could otherwise appear twice.
  if (child == 0) _exit(0);
  // Until it is reaped, an ended child is a zombie and its pid still counts as in use.
  waitpid(child, nullptr, 0);
  return child;
}

// A child that sleeps until the guard ends it.
class SleepingChild {
 public:
  SleepingChild() : pid_(fork()) {
    // The child must not return from the constructor, or it would run the rest of the test a
    // second time.
    if (pid_ == 0) {
      pause();
      _exit(0);
    }
  }
  ~SleepingChild() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

std::string NameOf(std::string_view file, std::string_view host, pid_t pid) {
  return "." + std::string(file) + ".vintrel-" + std::string(host) + "-" + std::to_string(pid) + "-0123abcd.tmp";
}

TEST(RemoveStaleTemporaries, RemovesOnlyThoseOfThisHostWhoseWriterIsGone) {
  TempDir dir;
  const SleepingChild running;
  const pid_t gone = EndedPid();
  const std::string host = TemporaryNameHost();
  const std::string stale = NameOf("VRstartup.txt", host, gone);
  // The two foreign hosts begin or end with this host's name, so a comparison of only part of it
  // would delete one of them.
  const std::vector<std::string> kept = {
      NameOf("VRstartup.txt", host, running.pid()),    // still writing
      NameOf("VRstartup.txt", host + "x", gone),       // another host
      NameOf("VRstartup.txt", "other-" + host, gone),  // another host
      NameOf("other.txt", host, gone),                 // another file's
      ".VRstartup.txt.ABC123",                         // not ours
  };
  for (const std::string& name : kept) WriteAll(dir / name, "k");
  WriteAll(dir / stale, "secret");
  RemoveStaleTemporaries(dir.path(), "VRstartup.txt");
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir.path()), expected);
}

// A host name holding '-' and '.', set in a UTS namespace of a child of its own.
TEST(RemoveStaleTemporaries, HostNamesWithDashesAndDots) {
  TempDir dir;
  const pid_t gone = EndedPid();
  const std::string ours = NameOf("a.csv", "my-host.ex-1", gone);
  const std::string similar = NameOf("a.csv", "my-host.ex", gone);
  const std::string longer = NameOf("a.csv", "my-host.ex-1.lan", gone);
  for (const std::string& name : {ours, similar, longer}) WriteAll(dir / name, "x");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The new UTS namespace keeps the name from the parent and the machine. 12 is the length of
    // my-host.ex-1, and status 77 reports that either call was refused.
    if (unshare(CLONE_NEWUTS) != 0 || sethostname("my-host.ex-1", 12) != 0) _exit(77);
    RemoveStaleTemporaries(dir.path(), "a.csv");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77 && geteuid() != 0) SKIP_NOT_APPLICABLE("needs root for a host name of its own");
  REQUIRE_OR_SKIP(WEXITSTATUS(status) != 77, "a host name of its own is not permitted here");
  std::vector<std::string> expected = {similar, longer};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir.path()), expected);
}

}  // namespace
}  // namespace vintrel
