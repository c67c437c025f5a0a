// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real file systems and real users for the tests of writing files: a small tmpfs that runs out
// of space, a forked child that runs as an unprivileged user, and a look at what a folder holds.
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/requirements.h"
#include "tests/test_util.h"

namespace vintrel::test {

// A tmpfs of `bytes` mounted on a fresh folder; unmounted and removed afterwards. Mounting
// needs root (or CAP_SYS_ADMIN): check it with VINTREL_NEED_TMPFS.
class TmpfsMount {
 public:
  explicit TmpfsMount(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0)
      mounted_ = true;
    else
      why_ = std::string("mounting a tmpfs is not permitted here: ") + std::strerror(errno);
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  // Mounts it again read-only, with what it holds.
  bool MakeReadOnly() {
    return mounted_ && ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(std::string_view name) const { return dir_.path() / name; }

 private:
  TempDir dir_;
  bool mounted_ = false;
  std::string why_;
};

// Run as another user the case does not apply; as root, a mount refused is a machine that
// cannot run the test.
#define VINTREL_NEED_TMPFS(disk)                                                                  \
  if (!(disk).mounted() && ::geteuid() != 0) SKIP_NOT_APPLICABLE("needs root: " << (disk).why()); \
  REQUIRE_OR_SKIP((disk).mounted(), (disk).why())

// Sets an environment variable for the life of the guard.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

inline constexpr uid_t kNobody = 65534;

// Runs `body` in a forked child as user and group 65534 and returns its exit code: 100 when the
// privileges could not be dropped, 101 when the child did not exit normally.
inline int RunAsNobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return 101;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 101;
  return WEXITSTATUS(status);
}

// A throw-away system user, made with useradd and removed with userdel, for files that must
// belong to a real user other than the one running the test. Making one needs root: check it
// with VINTREL_NEED_OTHER_USER.
class OtherUser {
 public:
  OtherUser() {
    static int made = 0;
    name_ = "vintrel-t" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    if (::geteuid() != 0) return;
    if (std::system(
            ("useradd --system --no-create-home --shell /usr/sbin/nologin " + name_ + " >/dev/null 2>&1").c_str()) != 0)
      return;
    if (const passwd* user = ::getpwnam(name_.c_str())) {
      uid_ = user->pw_uid;
      gid_ = user->pw_gid;
      made_ = true;
    }
  }
  ~OtherUser() {
    if (made_) static_cast<void>(std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str()));
  }
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;
  bool made() const { return made_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }
  // Gives `path` (not a link's target) to this user.
  void Own(const std::filesystem::path& path) const { EXPECT_EQ(::lchown(path.c_str(), uid_, gid_), 0) << path; }

 private:
  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool made_ = false;
};

#define VINTREL_NEED_OTHER_USER(user)                                                       \
  if (!(user).made() && ::geteuid() != 0) SKIP_NOT_APPLICABLE("needs root to make a user"); \
  REQUIRE_OR_SKIP((user).made(), "useradd could not make a throw-away user")

// The names in `folder`, sorted.
inline std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

inline struct stat StatOf(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st;
}

}  // namespace vintrel::test
