// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/chart_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "base/system_error_text.h"
#include "base/unique_fd.h"

extern char** environ;

namespace vintrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPoll = std::chrono::milliseconds(20);

// A broken pipe (the child gone before reading all) is an error of the write, not a signal that
// ends vintrel-batch.
class IgnoredSigpipe {
 public:
  IgnoredSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old_);
  }
  ~IgnoredSigpipe() { ::sigaction(SIGPIPE, &old_, nullptr); }
  IgnoredSigpipe(const IgnoredSigpipe&) = delete;
  IgnoredSigpipe& operator=(const IgnoredSigpipe&) = delete;

 private:
  struct sigaction old_ {};
};

std::string ProgramText(const std::filesystem::path& program) {
  return std::string(kChartProgramName) + " (" + program.string() + ")";
}

// Why the child has not finished in time, or nullopt while it may go on.
std::optional<Status> Interrupted(const std::atomic<bool>& stop, Clock::time_point deadline,
                                  std::chrono::seconds limit) {
  if (stop.load()) return Status::Fail(StatusKind::Cancelled, "グラフの画像の作成を中止しました。");
  if (Clock::now() >= deadline)
    return Status::Fail(StatusKind::TimedOut,
                        "グラフの画像が " + std::to_string(limit.count()) + " 秒で作れなかったため、中止しました。");
  return std::nullopt;
}

// Writes all of `bytes` to the non-blocking `fd`, waiting for room. False when the writing is
// over: `interrupted` says why, or the child stopped reading (its exit status tells why).
bool Feed(int fd, std::string_view bytes, const std::atomic<bool>& stop, Clock::time_point deadline,
          std::chrono::seconds limit, std::optional<Status>& interrupted) {
  while (!bytes.empty()) {
    if ((interrupted = Interrupted(stop, deadline, limit))) return false;
    pollfd wait{fd, POLLOUT, 0};
    if (::poll(&wait, 1, static_cast<int>(kPoll.count())) <= 0) continue;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::filesystem::path ChartProgramBeside(std::string_view argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::path(argv0).parent_path() : self.parent_path();
  return folder / kChartProgramName;
}

Status DrawChartPicture(const std::filesystem::path& program, const ChartHandOver& handOver,
                        const std::filesystem::path& image, ChartImageSize size, const std::atomic<bool>& stop,
                        std::chrono::seconds limit) {
  if (::access(program.c_str(), X_OK) != 0)
    return Status::Fail("グラフを描くプログラム " + ProgramText(program) + " を実行できません。" +
                        SystemErrorText(errno));
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return Status::Fail("グラフを描くプログラムを起動できません。" + SystemErrorText(errno));
  UniqueFd reading(ends[0]), writing(ends[1]);
  ::fcntl(writing.get(), F_SETFL, O_NONBLOCK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, reading.get(), STDIN_FILENO);
  // The child starts with SIGPIPE as a program expects it, whatever this process does with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
  std::vector<std::string> args = {program.string(), "--output", image.string(), "--size", sizeText};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0)
    return Status::Fail("グラフを描くプログラム " + ProgramText(program) + " を起動できません。" +
                        SystemErrorText(spawned));
  reading.Reset();

  const Clock::time_point deadline = Clock::now() + limit;
  std::optional<Status> interrupted;
  {
    const IgnoredSigpipe ignored;
    WriteChartHandOver(handOver, [&](std::string_view piece) {
      return Feed(writing.get(), piece, stop, deadline, limit, interrupted);
    });
    writing.Reset();
  }
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child || (ended < 0 && errno != EINTR)) break;
    if (!interrupted) interrupted = Interrupted(stop, deadline, limit);
    if (interrupted) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return *interrupted;
    }
    std::this_thread::sleep_for(kPoll);
  }
  if (interrupted) return *interrupted;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Status::Ok();
  const std::string how = WIFSIGNALED(status)
                              ? "シグナル " + std::to_string(WTERMSIG(status)) + " で終了しました"
                              : "終了ステータス " + std::to_string(WEXITSTATUS(status)) + " で終了しました";
  return Status::Fail("グラフの画像 " + image.string() + " を保存できませんでした（" + std::string(kChartProgramName) +
                      " が" + how + "）。");
}

}  // namespace vintrel
