// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/catalogue_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "base/temporary_name.h"
#include "catalogue/writer.h"
#include "tests/catalogue/catalogue_dump.h"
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

QPCatalogue Sample(int queries = 3) {
  QPCatalogue cat;
  for (int i = 0; i < queries; ++i) {
    QPRec q;
    q.Title = "query " + std::to_string(i);
    q.Params = {{"ID", "", "1", std::to_string(i)}};
    q.SqlText = std::string(200, 'x') + "\r";
    cat.AddQuery(i % 2 ? "odd" : "even", q);
  }
  return cat;
}

constexpr const char* kLockFile = ".VRstartup.txt.lock";

mode_t ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(CatalogueFile, MissingFileLeavesThePlaceholderAndSaveCreatesIt) {
  TempDir dir;
  CatalogueFile file(dir / CatalogueFile::kFileName);
  QPCatalogue cat;
  EXPECT_EQ(file.Load(cat).kind(), StatusKind::NotFound);
  EXPECT_EQ(cat, QPCatalogue{});
  ASSERT_TRUE(file.Save(cat));
  EXPECT_TRUE(std::filesystem::exists(file.path()));
  EXPECT_EQ(std::filesystem::file_size(file.path()), 0u);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(ModeOf(file.path()), 0666 & ~mask);  // the usual mode, not a temporary file's 0600
}

TEST(CatalogueFile, SaveThenLoadGivesTheSameCatalogue) {
  TempDir dir;
  CatalogueFile file(dir / CatalogueFile::kFileName);
  const QPCatalogue cat = Sample();
  ASSERT_TRUE(file.Save(cat));
  QPCatalogue back;
  EXPECT_TRUE(CatalogueFile(file.path()).Load(back).ok());
  EXPECT_EQ(back, cat);
  // No temporary file is left behind; the lock file stays for the next save.
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{kLockFile, CatalogueFile::kFileName}));
}

// Two loads of one file, as two windows hold it, and an outside edit: a save writes only its own
// changed values into the file as it is now, and the save of the one that changed nothing
// changes nothing; a value whose query is gone is named and not written. A file left as loaded
// gets the catalogue whole.
TEST(CatalogueFile, ASaveIntoAFileChangedSinceTheLoadWritesOnlyTheChangedValues) {
  TempDir dir;
  const auto path = dir / CatalogueFile::kFileName;
  WriteAll(path, FormatCatalogue(Sample(3)));
  CatalogueFile first(path), second(path), third(path);
  QPCatalogue one, two, three;
  ASSERT_TRUE(first.Load(one).ok());
  ASSERT_TRUE(second.Load(two).ok());
  ASSERT_TRUE(third.Load(three).ok());
  one.Query(1, 0).Params[0].UpdateValue = "first";    // "query 0" of "even"
  three.Query(2, 0).Params[0].UpdateValue = "third";  // "query 1" of "odd"

  QPCatalogue outside = Sample(3);
  QPRec added;
  added.Title = "added";
  outside.AddQuery("even", added);
  outside.Query(1, 1).Params[0].UpdateValue = "outside";  // "query 2"
  WriteAll(path, FormatCatalogue(outside));

  std::vector<ChangedValue> unplaced{{"stale", "", 0, "", 0, ""}};
  ASSERT_TRUE(first.Save(one, &unplaced));
  EXPECT_TRUE(unplaced.empty());
  QPCatalogue expected = outside;
  expected.Query(1, 0).Params[0].UpdateValue = "first";
  EXPECT_EQ(ReadAll(path), FormatCatalogue(expected));

  ASSERT_TRUE(second.Save(two, &unplaced));
  EXPECT_EQ(ReadAll(path), FormatCatalogue(expected));

  // "odd" is gone from the file now.
  QPCatalogue evenOnly;
  evenOnly.AddQuery("even", expected[1].Queries[0]);
  WriteAll(path, FormatCatalogue(evenOnly));
  ASSERT_TRUE(third.Save(three, &unplaced));
  EXPECT_EQ(unplaced, (std::vector<ChangedValue>{{"odd", "query 1", 0, "ID", 0, "third"}}));
  EXPECT_EQ(ReadAll(path), FormatCatalogue(evenOnly));

  // Unchanged since the load: the window's catalogue whole, as read back.
  WriteAll(path, FormatCatalogue(Sample(3)));
  CatalogueFile fourth(path);
  QPCatalogue four;
  ASSERT_TRUE(fourth.Load(four).ok());
  four.Query(1, 0).Params[0].UpdateValue = "fourth";
  ASSERT_TRUE(fourth.Save(four));
  EXPECT_EQ(ReadAll(path), FormatCatalogue(four));
}

TEST(CatalogueFile, AFileThatCannotBeReadWholeIsNeverSavedOver) {
  TempDir dir;
  std::filesystem::create_directory(dir / CatalogueFile::kFileName);  // open succeeds, reading fails
  CatalogueFile file(dir / CatalogueFile::kFileName);
  QPCatalogue cat;
  EXPECT_EQ(file.Load(cat).kind(), StatusKind::Failed);
  EXPECT_EQ(cat, QPCatalogue{});
  const Status saved = file.Save(cat);
  EXPECT_EQ(saved.kind(), StatusKind::Refused);
  EXPECT_EQ(saved.message(),
            "起動時に設定ファイルを最後まで読み込めなかったため、保存すると他のクエリーが失われます。");
  EXPECT_TRUE(std::filesystem::is_directory(file.path()));
}

// What the user is told about a catalogue that was not read: a pipe is not waited on.
TEST(CatalogueFile, ALoadThatFailsSaysWhy) {
  TempDir dir;
  const std::filesystem::path path = dir / CatalogueFile::kFileName;
  CatalogueFile file(path);
  QPCatalogue cat;
  const Status missing = file.Load(cat);
  EXPECT_EQ(missing.kind(), StatusKind::NotFound);
  EXPECT_EQ(missing.message(), "クエリー設定ファイルが見つかりません。");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const Status pipe = file.Load(cat);
  EXPECT_EQ(pipe.kind(), StatusKind::Failed);
  EXPECT_EQ(pipe.message(), "通常のファイルではありません。");
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  const Status folder = file.Load(cat);
  EXPECT_EQ(folder.kind(), StatusKind::Failed);
  EXPECT_EQ(folder.message(), "通常のファイルではありません。");
  std::filesystem::remove(path);
  WriteAll(path, "");
  const Status empty = file.Load(cat);
  EXPECT_TRUE(empty.ok());
  EXPECT_EQ(empty.message(), "");
}

// A file reporting a size past the limit (here sparse: no room taken on the disk) is refused
// before anything is held for it, and is then never saved over.
TEST(CatalogueFile, AFileOverTheLimitIsRefusedWithItsSize) {
  TempDir dir;
  const std::filesystem::path path = dir / CatalogueFile::kFileName;
  WriteAll(path, "");
  std::filesystem::resize_file(path, CatalogueFile::kLargestFile + 1);
  CatalogueFile file(path);
  QPCatalogue cat;
  const Status loaded = file.Load(cat);
  EXPECT_EQ(loaded.kind(), StatusKind::Failed);
  EXPECT_EQ(loaded.message(),
            "ファイルが大きすぎます（268,435,457 バイト）。読み込めるのは 256 MiB（268,435,456 バイト）までです。");
  EXPECT_EQ(cat, QPCatalogue{});
  EXPECT_EQ(file.Save(Sample()).kind(), StatusKind::Refused);
  EXPECT_EQ(std::filesystem::file_size(path), CatalogueFile::kLargestFile + 1);
}

TEST(CatalogueFile, AFailedSaveLeavesThePreviousFileWhole) {
  TempDir dir;
  CatalogueFile file(dir / CatalogueFile::kFileName);
  ASSERT_TRUE(file.Save(Sample(1)));
  const std::string before = ReadAll(file.path());

  // Let the write stop part of the way: files may not grow past 1000 bytes.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  Status saved = file.Save(Sample(40));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(saved.message(), "ファイルが大きすぎます。");
  EXPECT_EQ(ReadAll(file.path()), before);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{kLockFile, CatalogueFile::kFileName}));
}

TEST(CatalogueFile, AFullDiskLeavesThePreviousFileWholeAndSaysSo) {
  test::TmpfsMount disk(256 * 1024);
  VINTREL_NEED_TMPFS(disk);
  CatalogueFile file(disk / CatalogueFile::kFileName);
  ASSERT_TRUE(file.Save(Sample(100)));
  const std::string before = ReadAll(file.path());
  const Status saved = file.Save(Sample(3000));
  EXPECT_FALSE(saved);
  EXPECT_EQ(saved.message(), "ディスクの空き容量が足りません。");
  EXPECT_EQ(ReadAll(file.path()), before);
  EXPECT_EQ(Names(disk.path()), (std::vector<std::string>{kLockFile, CatalogueFile::kFileName}));
}

// About 5 MB; `variant` tells two of them apart.
QPCatalogue Large(int variant) {
  QPCatalogue cat;
  for (int i = 0; i < 2500; ++i) {
    QPRec q;
    q.Title = "query " + std::to_string(i);
    q.Params = {{"ID", "", "1", std::to_string(variant)}};
    q.SqlText = std::string(2000, static_cast<char>('a' + variant)) + "\r";
    q.NotesBefore = {"note " + std::to_string(i)};  // notes go through the same writer
    cat.AddQuery("category " + std::to_string(i % 7), q);
  }
  return cat;
}

// Saves killed at random points, in children of their own: the file is always the whole old
// or the whole new content, a temporary copy left behind is readable by its owner alone, and
// the next save removes every such copy.
TEST(CatalogueFile, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  TempDir dir;
  CatalogueFile file(dir / CatalogueFile::kFileName);
  const QPCatalogue catalogues[] = {Large(0), Large(1)};
  const std::string texts[] = {FormatCatalogue(catalogues[0]), FormatCatalogue(catalogues[1])};
  ASSERT_GT(texts[0].size(), 4u << 20);
  ASSERT_TRUE(file.Save(catalogues[0]));
  const mode_t finalMode = StatOf(file.path()).st_mode & 07777;
  ASSERT_NE(finalMode, 0600u);
  // Starts a save of catalogue `n` in a child and returns once the child is about to save.
  const auto startSave = [&](int n) {
    int ready[2];
    if (pipe(ready) != 0) return pid_t{-1};
    const pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      const char go = 1;
      if (write(ready[1], &go, 1) != 1) _exit(2);
      _exit(file.Save(catalogues[n]) ? 0 : 1);
    }
    close(ready[1]);
    char go = 0;
    if (read(ready[0], &go, 1) != 1) go = 0;
    close(ready[0]);
    return go ? child : pid_t{-1};
  };
  // A whole save in a child, timed only to spread the kills over one.
  const auto start = std::chrono::steady_clock::now();
  const pid_t timed = startSave(0);
  ASSERT_GT(timed, 0);
  int timedStatus = 0;
  ASSERT_EQ(waitpid(timed, &timedStatus, 0), timed);
  ASSERT_TRUE(WIFEXITED(timedStatus) && WEXITSTATUS(timedStatus) == 0);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

  std::mt19937 random(20240611);
  std::uniform_int_distribution<long> delay(0, took.count() * 5 / 4);
  std::string current = texts[0];
  for (int i = 0; i < 16; ++i) {
    const int next = (i + 1) % 2;
    const pid_t child = startSave(next);
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    const std::string now = ReadAll(file.path());
    ASSERT_TRUE(now == current || now == texts[next]) << "kill " << i << " left " << now.size() << " bytes";
    current = now;
    for (const std::string& name : Names(dir.path())) {
      if (name == CatalogueFile::kFileName || name == kLockFile) continue;
      ASSERT_TRUE(ParseTemporaryName(name, CatalogueFile::kFileName)) << name;
      const mode_t mode = StatOf(dir / name).st_mode & 07777;
      // Killed between giving the copy its final mode and the rename, it is complete.
      EXPECT_TRUE(mode == 0600 || (mode == finalMode && ReadAll(dir / name) == texts[next]))
          << name << " has mode " << std::oct << mode;
    }
  }
  ASSERT_TRUE(file.Save(catalogues[0]));
  EXPECT_EQ(ReadAll(file.path()), texts[0]);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{kLockFile, CatalogueFile::kFileName}));
}

// Catalogues shared with other users, saved as an ordinary user: where replacing the file
// would change its owner, its links or need a folder the user may not write, the file is
// written in place and keeps all of these.
TEST(CatalogueFile, SharedCataloguesKeepTheirOwnerModeAndLinks) {
  if (geteuid() != 0) SKIP_NOT_APPLICABLE("needs root to run as another user");
  TempDir dir;
  chmod(dir.path().c_str(), 0755);
  const auto home = dir / "home";
  std::filesystem::create_directory(home);
  ASSERT_EQ(chown(home.c_str(), test::kNobody, test::kNobody), 0);
  const auto backups = home / "cache" / "vintrel";
  struct Case {
    const char* what;
    mode_t folderMode;
    uid_t uid;
    gid_t gid;
    mode_t mode;
    bool secondLink;
  };
  const Case cases[] = {
      {"a file the user may write, in a folder the user may not", 0755, test::kNobody, test::kNobody, 0644, false},
      {"group-writable, of root, in a sticky folder", 01777, 0, test::kNobody, 0664, false},
      {"a file with a second link", 0777, test::kNobody, test::kNobody, 0644, true},
      {"everyone's file of root, in everyone's folder", 0777, 0, 0, 0666, false},
  };
  const std::string saved = FormatCatalogue(Sample(5));
  int n = 0;
  for (const Case& c : cases) {
    const auto folder = dir / ("case" + std::to_string(n++));
    std::filesystem::create_directory(folder);
    chmod(folder.c_str(), c.folderMode);
    const auto path = folder / CatalogueFile::kFileName;
    WriteAll(path, FormatCatalogue(Sample(2)));
    ASSERT_EQ(chown(path.c_str(), c.uid, c.gid), 0);
    chmod(path.c_str(), c.mode);
    const auto other = dir / (folder.filename().string() + ".link");
    if (c.secondLink) std::filesystem::create_hard_link(path, other);
    const struct stat before = StatOf(path);

    const int code = test::RunAsNobody([&] {
      setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
      CatalogueFile file(path);
      QPCatalogue cat;
      if (!file.Load(cat)) return 2;
      const Status s = file.Save(Sample(5));
      if (!s) std::fprintf(stderr, "%s\n", s.message().c_str());
      return s ? 0 : 1;
    });
    ASSERT_EQ(code, 0) << c.what;
    const struct stat after = StatOf(path);
    EXPECT_EQ(ReadAll(path), saved) << c.what;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(after.st_uid, c.uid) << c.what;
    EXPECT_EQ(after.st_gid, c.gid) << c.what;
    EXPECT_EQ(after.st_mode & 07777, c.mode) << c.what;
    EXPECT_EQ(after.st_nlink, c.secondLink ? 2u : 1u) << c.what;
    if (c.secondLink) {
      EXPECT_EQ(ReadAll(other), saved) << c.what;
    }
    // The lock file is made where the user may create files.
    std::vector<std::string> names{CatalogueFile::kFileName};
    if (c.folderMode != 0755) names.insert(names.begin(), kLockFile);
    EXPECT_EQ(Names(folder), names) << c.what;
    // The copy of the old content was taken, and removed once the save was complete.
    EXPECT_EQ(StatOf(backups).st_mode & 07777, 0700u) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(backups)) << c.what;
  }
}

// Root may give a replaced file back to its owner: the file is replaced and keeps its owner.
TEST(CatalogueFile, RootGivesTheReplacedFileBackToItsOwner) {
  if (geteuid() != 0) SKIP_NOT_APPLICABLE("needs root");
  TempDir dir;
  const auto path = dir / CatalogueFile::kFileName;
  WriteAll(path, "old");
  ASSERT_EQ(chown(path.c_str(), test::kNobody, test::kNobody), 0);
  chmod(path.c_str(), 0640);
  const ino_t before = StatOf(path).st_ino;
  ASSERT_TRUE(CatalogueFile(path).Save(Sample()));
  const struct stat after = StatOf(path);
  EXPECT_EQ(ReadAll(path), FormatCatalogue(Sample()));
  EXPECT_NE(after.st_ino, before);
  EXPECT_EQ(after.st_uid, test::kNobody);
  EXPECT_EQ(after.st_gid, test::kNobody);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

TEST(CatalogueFile, AFolderThatIsAFileRefusesTheSave) {
  TempDir dir;
  WriteAll(dir / "notafolder", "x");
  EXPECT_FALSE(CatalogueFile(dir / "notafolder" / CatalogueFile::kFileName).Save(Sample()));
  EXPECT_EQ(ReadAll(dir / "notafolder"), "x");
}

TEST(CatalogueFile, KeepsModeAndWritesThroughSymbolicLinks) {
  TempDir dir;
  std::filesystem::create_directory(dir / "real");
  const auto target = dir / "real" / "catalogue.txt";
  WriteAll(target, "old");
  chmod(target.c_str(), 0640);
  std::filesystem::create_symlink("real/catalogue.txt", dir / CatalogueFile::kFileName);

  ASSERT_TRUE(CatalogueFile(dir / CatalogueFile::kFileName).Save(Sample()));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / CatalogueFile::kFileName));
  EXPECT_EQ(ReadAll(target), FormatCatalogue(Sample()));
  EXPECT_EQ(ModeOf(target), 0640u);
}

TEST(CatalogueFile, AReadOnlyFileRefusesTheSave) {
  TempDir dir;
  const auto path = dir / CatalogueFile::kFileName;
  WriteAll(path, "keep");
  chmod(path.c_str(), 0444);
  auto trySave = [&] { return CatalogueFile(path).Save(Sample()).ok(); };
  if (geteuid() != 0) {
    EXPECT_FALSE(trySave());
  } else {
    // Mode bits refuse nothing to root: try as an ordinary user in a child process.
    chmod(dir.path().c_str(), 0777);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      _exit(trySave() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save went through, 2: could not drop privileges";
  }
  EXPECT_EQ(ReadAll(path), "keep");
}

}  // namespace
}  // namespace vintrel
