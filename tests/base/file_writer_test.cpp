// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "base/unique_fd.h"

#include "tests/file_system.h"
#include "tests/support/requirements.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Names;
using test::ReadAll;
using test::StatOf;
using test::TempDir;
using test::WriteAll;

Status WriteFile(const std::filesystem::path& path, const std::vector<std::string>& pieces) {
  FileWriter writer;
  if (Status opened = writer.Open(path); !opened) return opened;
  for (const std::string& piece : pieces)
    if (Status written = writer.Write(piece); !written) return written;
  return writer.Commit();
}

TEST(FileWriter, ReplacesTheFileWithWhatWasStreamed) {
  TempDir dir;
  const auto path = dir / "a.txt";
  WriteAll(path, std::string(3000, 'o'));
  chmod(path.c_str(), 0640);
  const ino_t before = StatOf(path).st_ino;
  ASSERT_TRUE(WriteFile(path, {"one ", "", "two"}));
  EXPECT_EQ(ReadAll(path), "one two");
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
  EXPECT_NE(StatOf(path).st_ino, before);  // a new file renamed into place
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.txt"});

  // A new file gets 0666 less the umask, not the temporary file's 0600.
  const mode_t mask = umask(027);
  const Status created = WriteFile(dir / "new.txt", {"n"});
  EXPECT_EQ(umask(mask), 027u);  // read, not changed
  ASSERT_TRUE(created);
  EXPECT_EQ(StatOf(dir / "new.txt").st_mode & 07777, 0640u);
}

// A set-group-ID folder gives new files its group; the replaced file keeps its own.
TEST(FileWriter, KeepsTheGroupInASetGroupIdFolder) {
  if (geteuid() != 0) SKIP_NOT_APPLICABLE("needs root to make a folder of another group");
  TempDir dir;
  ASSERT_EQ(chown(dir.path().c_str(), 0, test::kNobody), 0);
  chmod(dir.path().c_str(), 02775);
  const auto path = dir / "a.txt";
  WriteAll(path, "old");
  ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
  ASSERT_TRUE(WriteFile(path, {"new"}));
  EXPECT_EQ(ReadAll(path), "new");
  EXPECT_EQ(StatOf(path).st_gid, 0u);
}

TEST(FileWriter, AnAbandonedWriteLeavesTheOldFile) {
  TempDir dir;
  const auto path = dir / "a.txt";
  WriteAll(path, "old");
  {
    FileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.Write("new content"));
    EXPECT_EQ(Names(dir.path()).size(), 2u);  // the temporary file beside it
  }
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.txt"});
  FileWriter unopened;
  EXPECT_FALSE(unopened.Write("x"));
  EXPECT_FALSE(unopened.Commit());
  // Nothing more goes anywhere once the file is complete.
  FileWriter done;
  ASSERT_TRUE(done.Open(path));
  ASSERT_TRUE(done.Commit());
  EXPECT_FALSE(done.Write("more"));
  EXPECT_EQ(ReadAll(path), "");
}

TEST(FileWriter, RefusesWhatItCannotReplaceWithTheCause) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink("folder", dir / "link");
  struct Case {
    std::filesystem::path path;
    const char* text;
  };
  const Case cases[] = {
      {dir / "folder", "通常のファイルではありません。"},
      {dir / "link", "通常のファイルではありません。"},
      {"/dev/null", "通常のファイルではありません。"},
      {dir / "missing" / "a.txt", "保存先のフォルダが見つかりません。"},
  };
  for (const Case& c : cases) {
    const Status s = WriteFile(c.path, {"x"});
    EXPECT_FALSE(s) << c.path;
    EXPECT_EQ(s.message(), c.text) << c.path;
  }
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"folder", "link"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
}

TEST(FileWriter, AFileTheUserMayNotWriteIsRefused) {
  if (geteuid() != 0) SKIP_NOT_APPLICABLE("needs root to run as another user");
  TempDir dir;
  chmod(dir.path().c_str(), 0777);
  const auto path = dir / "a.txt";
  WriteAll(path, "keep");
  chmod(path.c_str(), 0644);
  const int code = test::RunAsNobody([&] {
    const Status s = WriteFile(path, {"x"});
    return s ? 1 : s.kind() != StatusKind::Refused ? 2 : s.message() != "アクセス権がありません。" ? 3 : 0;
  });
  EXPECT_EQ(code, 0) << "1: written, 2: not a refusal, 3: another text, 100: privileges not dropped";
  EXPECT_EQ(ReadAll(path), "keep");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.txt"});
}

// Links in a sticky folder that anyone may write are followed as the kernel's
// fs.protected_symlinks would: another user's link there could otherwise aim the save at a file
// of the saving user (here root's), which a rename would then replace.
TEST(FileWriter, FollowsOnlyTheLinksTheKernelWouldInASharedStickyFolder) {
  if (geteuid() != 0) SKIP_NOT_APPLICABLE("needs root to give links and folders to another user");
  struct Case {
    const char* what;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
  };
  const Case cases[] = {
      {"another user's link in a sticky folder anyone may write", 01777, 0, test::kNobody, false},
      {"the user's own link there", 01777, 0, 0, true},
      {"the folder owner's link", 01777, test::kNobody, test::kNobody, true},
      {"another user's link in a folder without the sticky bit", 0777, 0, test::kNobody, true},
      {"another user's link in a sticky folder others may not write", 01775, 0, test::kNobody, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto own = dir / "bashrc";
    WriteAll(own, "keep");
    const auto shared = dir / "shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
    const auto link = shared / "report.csv";
    std::filesystem::create_symlink(own, link);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

    const Status s = WriteFile(link, {"new"});
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.what;
    EXPECT_EQ(Names(shared), std::vector<std::string>{"report.csv"}) << c.what;
    if (c.followed) {
      EXPECT_TRUE(s) << c.what << ": " << s.message();
      EXPECT_EQ(ReadAll(own), "new") << c.what;
    } else {
      EXPECT_EQ(s.kind(), StatusKind::Refused) << c.what;
      EXPECT_EQ(s.message(), "他のユーザーのシンボリックリンクは辿れません。") << c.what;
      EXPECT_EQ(ReadAll(own), "keep") << c.what;
    }
  }
}

// Another file put in the place of the examined one before the in-place open is not written.
// A fanotify permission event holds the save while it reads the folder (for stale temporary
// files, between its look at the file and the open) until the swap is done.
TEST(FileWriter, InPlaceRefusesAFileSwappedInAfterTheLook) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& decoy, const std::filesystem::path& swapIn)> make;
  };
  const Case cases[] = {
      {"another file", [](const auto& decoy, const auto& swapIn) { std::filesystem::copy_file(decoy, swapIn); }},
      {"a link", [](const auto& decoy, const auto& swapIn) { std::filesystem::create_symlink(decoy, swapIn); }},
  };
  for (const Case& c : cases) {
    UniqueFd fan(fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY));
    if (!fan && geteuid() != 0) SKIP_NOT_APPLICABLE("needs root for fanotify");
    REQUIRE_OR_SKIP(fan, "fanotify is not permitted here: " << std::strerror(errno));
    TempDir home;
    const test::ScopedEnv cache("XDG_CACHE_HOME", (home / "cache").string());
    WriteAll(home / "decoy", "decoy");
    TempDir dir;
    const auto path = dir / "a.txt";
    WriteAll(path, "old");
    std::filesystem::create_hard_link(path, dir / "b.txt");  // written in place
    c.make(home / "decoy", home / "swap-in");
    ASSERT_EQ(fanotify_mark(fan.get(), FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD, dir.path().c_str()), 0);

    std::atomic<bool> stop{false};
    std::atomic<bool> swapped{false};
    std::thread listener([&] {
      while (!stop) {
        pollfd ready{fan.get(), POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        alignas(fanotify_event_metadata) char buffer[4096];
        ssize_t length = read(fan.get(), buffer, sizeof buffer);
        for (auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer); FAN_EVENT_OK(event, length);
             event = FAN_EVENT_NEXT(event, length)) {
          if (!swapped.exchange(true)) ::rename((home / "swap-in").c_str(), path.c_str());
          const fanotify_response allow{event->fd, FAN_ALLOW};
          (void)!write(fan.get(), &allow, sizeof allow);
          close(event->fd);
        }
      }
    });
    const Status s = WriteFile(path, {"written"});
    stop = true;
    listener.join();
    fan.Reset();  // no more events: each would hold whoever opens the folder

    EXPECT_TRUE(swapped) << c.what;
    EXPECT_EQ(s.kind(), StatusKind::Refused) << c.what;
    EXPECT_EQ(s.message(), "保存先のファイルが確認の後に別のファイルに置き換えられました。") << c.what;
    EXPECT_EQ(ReadAll(path), "decoy") << c.what;
    EXPECT_EQ(ReadAll(dir / "b.txt"), "old") << c.what;
    EXPECT_FALSE(std::filesystem::exists(home / "cache" / "vintrel")) << c.what;  // no copy taken
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"})) << c.what;
  }
}

// A file with a second link is written in place; the copy of its old content, and the mark
// naming the file beside it, live in the cache folder only while the write runs.
TEST(FileWriter, InPlaceTheBackupCopyGoesOnceTheWriteIsComplete) {
  TempDir dir;
  const test::ScopedEnv cache("XDG_CACHE_HOME", (dir / "cache").string());
  const auto path = dir / "a.txt";
  WriteAll(path, "old content");
  std::filesystem::create_hard_link(path, dir / "b.txt");
  const ino_t inode = StatOf(path).st_ino;
  const auto backups = dir / "cache" / "vintrel";
  {
    FileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_EQ(Names(backups).size(), 2u);
    EXPECT_EQ(ReadAll(backups / Names(backups)[0]), "old content");
    EXPECT_EQ(ReadAll(backups / Names(backups)[1]),
              std::to_string(StatOf(path).st_dev) + " " + std::to_string(inode) + "\n" + path.string() + "\n");
    EXPECT_EQ(StatOf(backups).st_mode & 07777, 0700u);
    EXPECT_EQ(StatOf(backups / Names(backups)[0]).st_mode & 07777, 0600u);
    ASSERT_TRUE(writer.Write("new"));
    ASSERT_TRUE(writer.Commit());
  }
  EXPECT_EQ(ReadAll(dir / "b.txt"), "new");
  EXPECT_EQ(StatOf(path).st_ino, inode);
  EXPECT_TRUE(std::filesystem::is_empty(backups));
  // Abandoned after part of the content: the old content goes back, the copy and mark go.
  {
    FileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.Write(std::string(10000, 'p')));
  }
  EXPECT_EQ(ReadAll(dir / "b.txt"), "new");
  EXPECT_TRUE(std::filesystem::is_empty(backups));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "cache"}));
}

// A disk that fills up part of the way through an in-place write: the old content is put
// back, and the copy stays, named in the message.
TEST(FileWriter, InPlaceOnAFullDiskKeepsTheCopyAndNamesIt) {
  test::TmpfsMount disk(256 * 1024);
  VINTREL_NEED_TMPFS(disk);
  TempDir home;
  const test::ScopedEnv cache("XDG_CACHE_HOME", (home / "cache").string());
  const auto path = disk / "a.txt";
  std::string old;
  for (int i = 0; old.size() < 100 * 1024; ++i) old += "line " + std::to_string(i) + "\n";
  WriteAll(path, old);
  std::filesystem::create_hard_link(path, disk / "b.txt");

  const Status s = WriteFile(path, {std::string(1 << 20, 'n')});
  EXPECT_FALSE(s);
  const auto backups = home / "cache" / "vintrel";
  ASSERT_EQ(Names(backups).size(), 1u);  // the old content went back: no mark
  const auto copy = backups / Names(backups)[0];
  EXPECT_EQ(s.message(), "ディスクの空き容量が足りません。元の内容の控えは " + copy.string() + " にあります。");
  EXPECT_EQ(ReadAll(copy), old);
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(Names(disk.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

}  // namespace
}  // namespace vintrel
