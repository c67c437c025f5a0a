// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An in-place write (base/file_writer.h) killed part of the way, as SIGKILL or a power cut
// leaves it: the tests of finding and undoing such writes start from the real thing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "base/file_writer.h"

namespace vintrel::test {

// Writes `part` over `path` in a child of its own and kills the child with SIGKILL once the
// bytes are written, before the write is complete. `whileWriting` runs while the child holds
// the write open. `path` must be one FileWriter writes in place (give it a second link). Whether
// the child was killed in the middle of its write.
inline bool KillInPlaceWrite(const std::filesystem::path& path, std::string_view part,
                             const std::function<void()>& whileWriting = {}) {
  int ready[2];
  if (::pipe(ready) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    FileWriter writer;
    const char written = writer.Open(path) && writer.Write(part) ? 1 : 0;
    if (::write(ready[1], &written, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char written = 0;
  if (child < 0 || ::read(ready[0], &written, 1) != 1) written = 0;
  ::close(ready[0]);
  if (child < 0) return false;
  if (written && whileWriting) whileWriting();
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return written && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace vintrel::test
