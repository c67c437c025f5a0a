// SPDX-License-Identifier: GPL-3.0-or-later
#include "opener/xdg_file_opener.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// A private desktop: its own data and configuration folders, so the machine's associations do
// not leak in; the system's MIME database stays visible. Set up before anything reads it.
class PrivateDesktop : public ::testing::Environment {
 public:
  // Runs before the first test. The variables are overwritten even when the caller has set them,
  // and child processes inherit them.
  void SetUp() override {
    root_ = std::make_unique<TempDir>();
    const auto& r = root_->path();
    for (const char* d : {"data/applications", "config", "system", "sysconfig"})
      std::filesystem::create_directories(r / d);
    // The link brings in the MIME database alone: XDG_DATA_DIRS names this folder instead of
    // /usr/share, so the machine's applications stay out of sight.
    std::filesystem::create_directory_symlink("/usr/share/mime", r / "system" / "mime");
    setenv("XDG_DATA_HOME", (r / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (r / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (r / "system").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (r / "sysconfig").c_str(), 1);
    for (const char* v :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
          "GNOME_DESKTOP_SESSION_ID", "XDG_MENU_PREFIX", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
      unsetenv(v);
  }
  // Releases the folder while the test program is still running, not during static destruction.
  void TearDown() override { root_.reset(); }

  // Valid only between SetUp and TearDown; root_ is null outside them.
  static std::filesystem::path Root() { return root_->path(); }

 private:
  static std::unique_ptr<TempDir> root_;
};
std::unique_ptr<TempDir> PrivateDesktop::root_;
// Registered during static initialisation, so before the tests run. GoogleTest owns the object and
// deletes it.
[[maybe_unused]] const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new PrivateDesktop);

// Makes a desktop entry the default application for a type, for as long as it lives.
class Association {
 public:
  // Writes the entry and replaces the whole mimeapps.list, so two associations must not live at
  // the same time: the second would drop the first one's default, and whichever ends first removes
  // the list for both.
  Association(const std::string& mimeType, const std::string& desktopId, const std::string& entry)
      : entry_(PrivateDesktop::Root() / "data" / "applications" / desktopId),
        list_(PrivateDesktop::Root() / "config" / "mimeapps.list") {
    WriteAll(entry_, entry);
    WriteAll(list_, "[Default Applications]\n" + mimeType + "=" + desktopId + ";\n");
  }
  ~Association() {
    std::filesystem::remove(entry_);
    std::filesystem::remove(list_);
  }
  // A copy's destructor would remove the files while the original still relies on them.
  Association(const Association&) = delete;
  Association& operator=(const Association&) = delete;

 private:
  std::filesystem::path entry_, list_;
};

// The children of this process that still exist, zombies included.
std::size_t ChildCount() {
  // The kernel lists children by the thread that created them, so the count is summed over all
  // threads. Each file holds process ids separated by spaces, and a digit at the start or after a
  // space begins one: "12 345 " counts as 2.
  std::size_t n = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* t = readdir(tasks)) {
      if (t->d_name[0] == '.') continue;
      const std::string children = ReadAll(std::string("/proc/self/task/") + t->d_name + "/children");
      for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i] != ' ' && (i == 0 || children[i - 1] == ' ')) ++n;
    }
    closedir(tasks);
  }
  return n;
}

TEST(XdgFileOpener, TypeComesFromTheNameInAnyCase) {
  TempDir dir;
  const auto sheet = dir / "sheet.xls";
  // The length is given because the bytes contain zeros, which would otherwise end the string.
  WriteAll(sheet, std::string("\x09\x00\x04\x00\x02\x00\x10\x00", 8));  // BIFF2: octet-stream by content
  EXPECT_EQ(MimeTypeFromName(sheet.string()), "application/vnd.ms-excel");
  EXPECT_EQ(MimeTypeFromName("/x/A.XLS"), "application/vnd.ms-excel");
  EXPECT_EQ(MimeTypeFromName("/x/a.csv"), "text/csv");
  EXPECT_EQ(MimeTypeFromName("/x/結果 [1].CSV"), "text/csv");
  EXPECT_EQ(MimeTypeFromName("/x/noextension"), std::nullopt);
}

TEST(XdgFileOpener, DecidesFailuresBeforeLaunching) {
  TempDir dir;
  WriteAll(dir / "data.csv", "\"a\"\r\n");
  // A file with an unknown extension must give the same result as a known type without an
  // application.
  WriteAll(dir / "data.qqqzz", "x");
  WriteAll(dir / "plain", "x");
  XdgFileOpener opener;
  EXPECT_EQ(opener.Open((dir / "no folder" / "data.csv").string()), open_result::kPathNotFound);
  // Here the parent exists but is a regular file, which must count as a missing folder too.
  EXPECT_EQ(opener.Open((dir / "plain" / "data.csv").string()), open_result::kPathNotFound);
  EXPECT_EQ(opener.Open((dir / "missing.csv").string()), open_result::kFileNotFound);
  // Nothing on this private desktop opens CSV files; the name says nothing of the other.
  EXPECT_EQ(opener.Open((dir / "data.csv").string()), open_result::kNoAssoc);
  EXPECT_EQ(opener.Open((dir / "data.qqqzz").string()), open_result::kNoAssoc);
}

TEST(XdgFileOpener, AFileThatCannotBeReadIsAccessDenied) {
  TempDir dir;
  // Other users must be able to enter the folder, or the refusal in the child could come from the
  // folder and not from the file.
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  const std::string path = (dir / "secret.csv").string();
  WriteAll(path, "x");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_EQ(XdgFileOpener().Open(path), open_result::kAccessDenied);
    return;
  }
  // Root reads everything: ask as an ordinary user, in a child.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The group goes first: after setuid the process no longer has the right to change it. Exit
    // code 100 marks a failed switch.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    // The result travels back as the exit status. _exit skips the destructors and GoogleTest's own
    // ending, which belong to the parent.
    _exit(XdgFileOpener().Open(path));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), open_result::kAccessDenied);
}

TEST(XdgFileOpener, AMalformedLaunchLineIsAnIncompleteAssociation) {
  TempDir dir;
  WriteAll(dir / "script", "#!/bin/sh\n");
  ASSERT_EQ(chmod((dir / "script").c_str(), 0755), 0);
  // The script exists and is executable, so the unclosed quote in Exec is the only thing wrong
  // with this entry.
  const Association broken(
      "application/vnd.ms-excel", "vintrel-broken.desktop",
      "[Desktop Entry]\nType=Application\nName=Broken\nExec=" + (dir / "script").string() + " \"%f\n");
  WriteAll(dir / "sheet.XLS", "x");
  EXPECT_EQ(XdgFileOpener().Open((dir / "sheet.XLS").string()), open_result::kAssocIncomplete);
}

TEST(XdgFileOpener, AHiddenEntryCountsAsDeleted) {
  TempDir dir;
  WriteAll(dir / "script", "#!/bin/sh\n");
  ASSERT_EQ(chmod((dir / "script").c_str(), 0755), 0);
  // The program and its launch line are in order, so Hidden=true alone must cause the result.
  const Association hidden(
      "application/vnd.ms-excel", "vintrel-hidden.desktop",
      "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\nExec=" + (dir / "script").string() + " %f\n");
  WriteAll(dir / "sheet.xls", "x");
  EXPECT_EQ(XdgFileOpener().Open((dir / "sheet.xls").string()), open_result::kNoAssoc);
}

// The real thing: the default application for CSV files, a script that records its argument.
TEST(XdgFileOpener, StartsTheAssociatedApplicationWithThePath) {
  TempDir dir;
  const auto received = dir / "received";
  const auto script = dir / "record";
  // The script writes to a temporary name and renames it, so "received" appears only once it is
  // complete and the wait below cannot read half a path. printf adds no newline, which lets the
  // text be compared exactly.
  WriteAll(script, "#!/bin/sh\nprintf '%s' \"$1\" > " + received.string() + ".tmp && mv " + received.string() +
                       ".tmp " + received.string() + "\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  // The comment line, the translated name and the second group test the parser: Exec must come
  // from [Desktop Entry], not from the action that runs /bin/false.
  const Association recorder("text/csv", "vintrel-recorder.desktop",
                             "# recorder\n[Desktop Entry]\nType=Application\nName=Recorder\nName[ja]=記録\n"
                             "Exec=" +
                                 script.string() +
                                 " %f\n"
                                 "[Desktop Action other]\nName=Other\nExec=/bin/false %f\n");

  const auto folder = dir / "out [2024] a b";
  std::filesystem::create_directory(folder);
  // Blanks, quotes, $ and ; would change the argument if the path went through a shell unquoted;
  // the upper-case extension must still find text/csv.
  const std::string csv = (folder / "売上 (確定) [1] $x;'q'.CSV").string();
  WriteAll(csv, "\"a\"\r\n");

  // Taken before the launch, since the comparison concerns only what Open adds.
  const std::size_t childrenBefore = ChildCount();
  // Results above 32 mean success; the failures tested above have their own codes.
  EXPECT_GT(XdgFileOpener().Open(csv), 32);
  EXPECT_EQ(ChildCount(), childrenBefore);  // detached: nothing left to reap

  // The application is detached and cannot be waited for as a child, so its file is polled: 200
  // times 50 ms, about ten seconds at most.
  for (int i = 0; i < 200 && !std::filesystem::exists(received); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadAll(received), csv);
}

}  // namespace
}  // namespace vintrel
