/*
 * Starts a child with its standard output on a pipe, drains the pipe to its end and then waits for
 * the exit code, in that order because a child that filled the pipe would block while the parent
 * waited.
 */
#pragma once
// Runs another program (no shell) and collects what it prints.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace vintrel::test {

struct ProgramOutput {
  // Stays -1 when the spawn fails, and is -1 too when a signal ends the child.
  int exitCode = -1;
  std::string out;  // standard output
};

inline ProgramOutput RunProgram(const std::vector<std::string>& argv) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  posix_spawn_file_actions_addclose(&actions, pipefd[1]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  // args[0] must be a path, since posix_spawn does not search PATH, so argv may not be empty.
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  ProgramOutput result;
  if (rc == 0) {
    char buf[65536];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::close(pipefd[0]);
  return result;
}

}  // namespace vintrel::test
