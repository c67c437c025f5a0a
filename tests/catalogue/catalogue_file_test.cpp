#include "catalogue/catalogue_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "catalogue/writer.h"
#include "tests/catalogue/catalogue_dump.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::ReadAll;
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

mode_t ModeOf(const std::filesystem::path& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(CatalogueFile, MissingFileLeavesThePlaceholderAndSaveCreatesIt) {
  TempDir dir;
  CatalogueFile file(dir / CatalogueFile::kFileName);
  QPCatalogue cat;
  EXPECT_EQ(file.Load(cat), CatalogueFile::LoadResult::Missing);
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
  EXPECT_EQ(CatalogueFile(file.path()).Load(back), CatalogueFile::LoadResult::Loaded);
  EXPECT_EQ(back, cat);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(CatalogueFile, AFileThatCannotBeReadWholeIsNeverSavedOver) {
  TempDir dir;
  std::filesystem::create_directory(dir / CatalogueFile::kFileName);  // open succeeds, reading fails
  CatalogueFile file(dir / CatalogueFile::kFileName);
  QPCatalogue cat;
  EXPECT_EQ(file.Load(cat), CatalogueFile::LoadResult::Failed);
  EXPECT_EQ(cat, QPCatalogue{});
  EXPECT_FALSE(file.Save(cat));
  EXPECT_TRUE(std::filesystem::is_directory(file.path()));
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
  EXPECT_EQ(ReadAll(file.path()), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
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
