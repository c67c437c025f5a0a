// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a real X server, driven by xdotool as a user would drive it: start it in
// a folder holding a catalogue, type a new value into a parameter, run a query, export it as
// CSV, open the saved file with the desktop's program, copy, sort and filter the result grid
// (the clipboard read by xclip), save and close with the menu commands' access keys, and compare
// the files' bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "base/codepage.h"
#include "tests/app/e2e_fixture.h"
#include "tests/file_system.h"
#include "tests/interrupted_write.h"
#include "tests/query/pg_test_db.h"
#include "tests/query/query_test_util.h"
#include "tests/sqlite_db.h"
#include "tests/support/process.h"
#include "tests/support/x_display.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Clipboard;
using test::FocusNewWindow;
using test::FocusWindow;
using test::OtherWindow;
using test::Program;
using test::ReadAll;
using test::Screenshot;
using test::Sj;
using test::TempDir;
using test::WindowEndToEnd;
using test::WriteAll;
using test::Xdotool;
using namespace std::chrono_literals;

// One block as the program writes it.
std::string Block(const std::string& update1) {
  const std::string eol = "\r\n";
  return "[mainbegin]" + std::string(121, '=') + eol + "[connect]Provider=SQLite;Data Source=sample.db" + eol +
         "[category]" + Sj("社員") + eol + "[title]" + Sj("部署別社員一覧") + eol + "[use]" + Sj("部署を指定します。") +
         eol + "[parameter]" + Sj("【部署コード】10=営業部") + "[initial value]10[update value]" + update1 + eol +
         "[parameter]" + Sj("【名前】部分一致") + "[initial value][update value]" + Sj("山田") + eol + "[querybegin]" +
         Sj("--▼クエリー本文ここから--") + eol + "SELECT * FROM employees" + eol +
         Sj("WHERE dept_code = 【部署コード】 AND name LIKE '%【名前】%'") + eol + "[queryend]" +
         Sj("--▲クエリー本文ここまで--") + eol + "[mainend]" + std::string(123, '=') + eol + eol;
}

TEST_F(WindowEndToEnd, TypedValueIsSavedByTheSaveAndCloseCommand) {
  WriteAll(dir_ / "VRstartup.txt", Block("10"));

  Program program = Start();
  const std::string window = Xdotool(display_, "search --sync --name '" + MainWindowName() + "'");
  ASSERT_FALSE(window.empty());
  const std::string id = window.substr(0, window.find('\n'));
  // Without a window manager the window gets the keyboard only when it is given it.
  Xdotool(display_, "windowfocus --sync " + id);
  // The focus starts on the category list; two Tabs reach the grid, whose current cell is the
  // first parameter's value, with the editor open and its text selected.
  Xdotool(display_, "key --delay 50 Tab Tab");
  Xdotool(display_, "type --delay 50 4207");
  Xdotool(display_, "key BackSpace");
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(program.WaitForExit(20), 0);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), Block("420"));
}

// The sample database of Block's query, in `folder`: two rows match dept 10 and 山田.
void MakeSampleDb(const std::filesystem::path& folder) {
  test::MakeSqliteDb(folder / "sample.db", R"(
    CREATE TABLE employees(id INTEGER, dept_code INTEGER, name TEXT, 備考 TEXT, 入社日 TEXT);
    INSERT INTO employees VALUES (1, 10, '山田太郎', '営業 "一課"', '2020-04-01'), (2, 10, '山田花子', NULL, '2021-04-01'),
                                 (3, 20, '山田三郎', '', ''), (4, 10, '佐藤', '', '');
  )");
}

// What the CSV export writes for Block's query: the columns up to 備考.
std::string ExpectedCsv() {
  return Sj(
      "\"id\",\"dept_code\",\"name\",\"備考\"\r\n"
      "\"1\",\"10\",\"山田太郎\",\"営業 \"\"一課\"\"\"\r\n"
      "\"2\",\"10\",\"山田花子\",\"\"\r\n");
}

bool WaitUntilExists(const std::filesystem::path& path, std::chrono::seconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// Gives the File menu's command of access key `key` and answers its save dialog with `path`.
void SaveAs(const std::string& display, const std::string& window, const char* key, const std::string& path) {
  ASSERT_FALSE(window.empty());
  Xdotool(display, "key alt+f");
  std::this_thread::sleep_for(300ms);
  Xdotool(display, std::string("key ") + key);
  // The save dialog takes the keyboard; the path typed replaces the proposed name.
  ASSERT_FALSE(OtherWindow(display, window).empty());
  std::this_thread::sleep_for(300ms);
  Xdotool(display, "key ctrl+a");
  Xdotool(display, "type --delay 20 '" + path + "'");
  Xdotool(display, "key Return");
}

// Exports the result as CSV with Alt+F, S into `path`; leaves the question "open the file?"
// showing.
void ExportCsv(const std::string& display, const std::string& window, const std::string& path) {
  SaveAs(display, window, "s", path);
  ASSERT_FALSE(FocusWindow(display, "^確認$").empty());
}

// Runs the query with Alt+R, then ExportCsv.
void RunAndExport(const std::string& display, const std::string& window, const std::string& path) {
  ASSERT_FALSE(window.empty());
  Xdotool(display, "key alt+r");
  std::this_thread::sleep_for(500ms);
  ExportCsv(display, window, path);
}

TEST_F(WindowEndToEnd, ARunExportedAsCsvByAccessKeysAndTheCatalogueSavedWhereItWasLoaded) {
  WriteAll(dir_ / "VRstartup.txt", Block("10"));
  MakeSampleDb(dir_.path());
  std::filesystem::create_directory(dir_ / "exports");
  // An old time, so that saving shows.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  std::filesystem::last_write_time(dir_ / "VRstartup.txt", old);

  Program program = Start();
  const std::string window = FocusMainWindow();
  ASSERT_FALSE(window.empty());
  RunAndExport(display_, window, (dir_ / "exports" / "out.csv").string());
  Xdotool(display_, "key alt+n");
  ASSERT_EQ(OtherWindow(display_, window, false), "");
  EXPECT_EQ(ReadAll(dir_ / "exports" / "out.csv"), ExpectedCsv());

  Xdotool(display_, "windowfocus --sync " + window);
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(program.WaitForExit(20), 0);
  EXPECT_GT(std::filesystem::last_write_time(dir_ / "VRstartup.txt"), old);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), Block("10"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "exports" / "VRstartup.txt"));
}

// The keyboard alone: Shift+Tab from the category list to the result grid, F5 runs the query,
// Tab moves between the grid's cells and Ctrl+Tab leaves the grid for the category list, from
// where two Tabs reach the parameter typed into. The window's settings are kept on closing.
TEST_F(WindowEndToEnd, F5RunsAndCtrlTabLeavesTheResultGrid) {
  WriteAll(dir_ / "VRstartup.txt", Block("10"));
  MakeSampleDb(dir_.path());

  Program program = Start();
  const std::string window = FocusMainWindow();
  ASSERT_FALSE(window.empty());
  Xdotool(display_, "key shift+Tab");
  Xdotool(display_, "key F5");
  std::this_thread::sleep_for(500ms);
  Xdotool(display_, "key --delay 50 Tab ctrl+Tab Tab Tab");
  Xdotool(display_, "type --delay 50 4207");
  Xdotool(display_, "key BackSpace");
  ExportCsv(display_, window, (dir_ / "out.csv").string());
  Xdotool(display_, "key alt+n");
  ASSERT_EQ(OtherWindow(display_, window, false), "");
  EXPECT_EQ(ReadAll(dir_ / "out.csv"), ExpectedCsv());
  Xdotool(display_, "windowfocus --sync " + window);
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(program.WaitForExit(20), 0);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), Block("420"));
  const std::string settings = ReadAll(program.config() / "vintrel" / "vintrel.conf");
  EXPECT_NE(settings.find("[window]"), std::string::npos);
  EXPECT_NE(settings.find("size=992 "), std::string::npos) << settings;
}

// Started from elsewhere with the catalogue's folder: the catalogue, the relative Data Source
// and the save all go by that folder.
TEST_F(WindowEndToEnd, AFolderArgumentActsAsIfStartedThere) {
  TempDir elsewhere;
  WriteAll(dir_ / "VRstartup.txt", Block("10"));
  MakeSampleDb(dir_.path());
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  std::filesystem::last_write_time(dir_ / "VRstartup.txt", old);

  Program program = StartIn(elsewhere.path(), {dir_.path().string()});
  const std::string window = FocusMainWindow();
  ASSERT_FALSE(window.empty());
  RunAndExport(display_, window, (elsewhere / "out.csv").string());
  Xdotool(display_, "key alt+n");
  ASSERT_EQ(OtherWindow(display_, window, false), "");
  EXPECT_EQ(ReadAll(elsewhere / "out.csv"), ExpectedCsv());
  Xdotool(display_, "windowfocus --sync " + window);
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(program.WaitForExit(20), 0);
  EXPECT_GT(std::filesystem::last_write_time(dir_ / "VRstartup.txt"), old);
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "VRstartup.txt"));
}

// The command line needs no display for what it only prints.
TEST(WindowCommandLine, HelpVersionAndWrongArgumentsNeedNoWindow) {
  TempDir dir;
  WriteAll(dir / "notes.txt", "x");
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"--nonsense"}, 1},
      {{(dir / "notes.txt").string()}, 1},
      {{(dir / "missing").string()}, 1},
      {{dir.path().string(), dir.path().string()}, 1},
  };
  for (const Case& c : cases) {
    Program program(dir.path().string(), "", {{"DISPLAY", ""}}, c.arguments);
    EXPECT_EQ(program.WaitForExit(20), c.status) << c.arguments[0];
  }
}

TEST_F(WindowEndToEnd, YesOpensTheSavedFileWithTheDesktopsProgramForItsType) {
  WriteAll(dir_ / "VRstartup.txt", Block("10"));
  MakeSampleDb(dir_.path());
  // A private desktop on which a script that records its argument opens CSV files.
  TempDir desktop;
  for (const char* d : {"data/applications", "config", "system", "sysconfig"})
    std::filesystem::create_directories(desktop / d);
  std::filesystem::create_directory_symlink("/usr/share/mime", desktop / "system" / "mime");
  const auto received = desktop / "received";
  const auto script = desktop / "record";
  WriteAll(script, "#!/bin/sh\nprintf '%s' \"$1\" > " + received.string() + ".tmp && mv " + received.string() +
                       ".tmp " + received.string() + "\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  WriteAll(desktop / "data" / "applications" / "vintrel-recorder.desktop",
           "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.string() + " %f\n");
  WriteAll(desktop / "config" / "mimeapps.list", "[Default Applications]\ntext/csv=vintrel-recorder.desktop;\n");

  Program program = Start({{"XDG_DATA_HOME", (desktop / "data").string()},
                           {"XDG_CONFIG_HOME", (desktop / "config").string()},
                           {"XDG_DATA_DIRS", (desktop / "system").string()},
                           {"XDG_CONFIG_DIRS", (desktop / "sysconfig").string()}});
  const std::string saved = (dir_ / "an export [1].csv").string();
  const std::string window = FocusMainWindow();
  ASSERT_FALSE(window.empty());
  RunAndExport(display_, window, saved);
  Xdotool(display_, "key alt+y");
  ASSERT_TRUE(WaitUntilExists(received, 10s));
  EXPECT_EQ(ReadAll(received), saved);
  EXPECT_EQ(ReadAll(saved), ExpectedCsv());
}

// A 1,000,000-record .xlsx save runs beside the window: the save's dialog shows and keeps
// being painted (its elapsed time moves), Esc cancels it, the old file stays byte for byte,
// nothing is left beside it and no box follows; the program still closes normally.
TEST_F(WindowEndToEnd, ALargeSaveShowsItsDialogAndEscKeepsTheOldFile) {
  const std::string eol = "\r\n";
  WriteAll(dir_ / "VRstartup.txt",
           "[mainbegin]" + std::string(121, '=') + eol + "[connect]Provider=SQLite;Data Source=big.db" + eol +
               "[category]big" + eol + "[title]many" + eol + "[use]" + eol + "[querybegin]" + eol +
               "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000)" + eol +
               "SELECT x, x % 1000 AS qty, x * 1.25 AS price, x / 8.0 AS rate, printf('C%07d', x) AS code," + eol +
               "'name ' || x AS name, date('2024-01-01', '+' || (x % 3650) || ' days') AS day FROM c" + eol +
               "[queryend]" + eol + "[mainend]" + std::string(123, '=') + eol + eol);
  test::MakeSqliteDb(dir_ / "big.db", "CREATE TABLE unused(x);");
  std::filesystem::create_directory(dir_ / "out");
  const std::string old = "an old workbook";
  WriteAll(dir_ / "out" / "old.xlsx", old);

  Program program = Start();
  const std::string window = FocusMainWindow();
  ASSERT_FALSE(window.empty());
  Xdotool(display_, "key alt+r");
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(OtherWindow(display_, window, false), "");  // the run has ended
  Xdotool(display_, "windowfocus --sync " + window);
  SaveAs(display_, window, "x", (dir_ / "out" / "old.xlsx").string());

  const std::string saving = FocusWindow(display_, "^Vintrel$");
  ASSERT_FALSE(saving.empty());
  const std::string before = Screenshot(display_, saving);
  std::this_thread::sleep_for(1200ms);
  const std::string after = Screenshot(display_, saving);
  EXPECT_FALSE(before.empty());
  EXPECT_NE(before, after);  // painted anew while the save goes on
  Xdotool(display_, "key Escape");
  ASSERT_EQ(OtherWindow(display_, window, false), "");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(OtherWindow(display_, window, false), "");  // no box after it
  EXPECT_EQ(ReadAll(dir_ / "out" / "old.xlsx"), old);

  Xdotool(display_, "windowfocus --sync " + window);
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(program.WaitForExit(30), 0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "out")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"old.xlsx"});
}

// An ODBC driver waiting for a server that takes the connection and never answers, with no
// time-out at all: キャンセル ends the run, the information box comes, and the program still
// closes normally while the driver has not returned.
TEST_F(WindowEndToEnd, CancelEndsAnOdbcConnectThatNeverAnswersAndTheProgramStillQuits) {
  test::SilentListener silent;
  const std::string eol = "\r\n";
  WriteAll(dir_ / "VRstartup.txt",
           "[mainbegin]" + std::string(121, '=') + eol + "[connect]Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" +
               std::to_string(silent.port()) + ";Database=d;UID=u;PWD=p" + eol + "[category]odbc" + eol +
               "[title]silent" + eol + "[use]" + eol + "[querybegin]" + eol + "SELECT 1" + eol + "[queryend]" + eol +
               "[mainend]" + std::string(123, '=') + eol + eol);

  Program program = Start();
  const std::string window = FocusMainWindow();
  ASSERT_FALSE(window.empty());
  // 設定(&P) > 時間切れ設定(&T) > 無制限(&4), then 【クエリー実行】(&R).
  Xdotool(display_, "key --delay 200 alt+p t 4");
  Xdotool(display_, "key alt+r");
  ASSERT_FALSE(FocusWindow(display_, "^Vintrel$").empty());  // the run dialog
  Xdotool(display_, "key Escape");
  ASSERT_FALSE(FocusWindow(display_, "^情報$").empty());
  Xdotool(display_, "key Return");
  ASSERT_EQ(OtherWindow(display_, window, false), "");
  Xdotool(display_, "windowfocus --sync " + window);
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(program.WaitForExit(20), 0);
}

// Block as a Linux editor saves it: UTF-8 with LF line ends.
std::string LinuxBlock(const std::string& update1) {
  std::string text = *Cp932ToUtf8(Block(update1));
  std::erase(text, '\r');
  return text;
}

// A catalogue written on Linux, the offer to convert declined: the warning, then the save command
// asks before replacing the file; No leaves it byte for byte with the window open, Yes saves.
TEST_F(WindowEndToEnd, ACatalogueNotUnderstoodIsNotSavedOverWithoutAsking) {
  const std::string original = LinuxBlock("10");
  WriteAll(dir_ / "VRstartup.txt", original);

  Program program = Start();
  ASSERT_FALSE(FocusWindow(display_, "^確認$").empty());
  Xdotool(display_, "key alt+n");
  ASSERT_FALSE(FocusWindow(display_, "^警告$").empty());
  Xdotool(display_, "key Return");
  const std::string window = FocusMainWindow();
  ASSERT_FALSE(window.empty());
  Xdotool(display_, "key alt+c");
  ASSERT_FALSE(FocusWindow(display_, "^確認$").empty());
  Xdotool(display_, "key alt+n");
  ASSERT_EQ(OtherWindow(display_, window, false), "");
  EXPECT_EQ(program.WaitForExit(1), -1);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), original);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "VRstartup.txt.bak"));

  Xdotool(display_, "windowfocus --sync " + window);
  Xdotool(display_, "key alt+c");
  ASSERT_FALSE(FocusWindow(display_, "^確認$").empty());
  Xdotool(display_, "key alt+y");
  EXPECT_EQ(program.WaitForExit(20), 0);
  // What was read is written back, the single line that LF ends could not split kept as a note.
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), original + "\r\n");
}

// The offer accepted: the queries show at once, the original stays as VRstartup.txt.bak, and the
// save command writes CP932 with CR LF.
TEST_F(WindowEndToEnd, ACatalogueWrittenOnLinuxIsConvertedAtStart) {
  const std::string original = LinuxBlock("10");
  WriteAll(dir_ / "VRstartup.txt", original);

  Program program = Start();
  ASSERT_FALSE(FocusWindow(display_, "^確認$").empty());
  Xdotool(display_, "key Return");  // はい(&Y) is the default
  const std::string window = FocusMainWindow();
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt.bak"), original);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), Block("10"));
  Xdotool(display_, "key --delay 50 Tab Tab");
  Xdotool(display_, "type --delay 50 4207");
  Xdotool(display_, "key BackSpace");
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(program.WaitForExit(20), 0);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), Block("420"));
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt.bak"), original);
}

// A block without parameters, as the program writes it.
std::string PlainBlock(const std::string& title, const std::string& sql) {
  const std::string eol = "\r\n";
  return "[mainbegin]" + std::string(121, '=') + eol + "[connect]Provider=SQLite;Data Source=staff.db" + eol +
         "[category]" + Sj("社員") + eol + "[title]" + Sj(title) + eol + "[use]" + eol + "[querybegin]" +
         Sj("--▼クエリー本文ここから--") + eol + sql + eol + "[queryend]" + Sj("--▲クエリー本文ここまで--") + eol +
         "[mainend]" + std::string(123, '=') + eol + eol;
}

// The conversion offer while others work in the folder: a backup name taken and lines added to
// the catalogue while the question is open. The lines ask the question again about the file as
// it is now; the backup goes to a name nobody took, and nothing planted is written over.
TEST_F(WindowEndToEnd, TheConversionOfferTakesTheFileAndTheBackupNameAsTheyAreAtYes) {
  const std::string original = LinuxBlock("10");
  WriteAll(dir_ / "VRstartup.txt", original);
  std::string added = *Cp932ToUtf8(PlainBlock("追加", "SELECT 2"));
  std::erase(added, '\r');

  Program program = Start();
  const std::string first = FocusNewWindow(display_, "^確認$", "", program.pid());
  ASSERT_FALSE(first.empty());
  WriteAll(dir_ / "VRstartup.txt.bak", "planted");
  WriteAll(dir_ / "VRstartup.txt", original + added);
  Xdotool(display_, "key Return");  // はい(&Y)
  ASSERT_FALSE(FocusNewWindow(display_, "^確認$", first, program.pid()).empty());
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), original + added);
  WriteAll(dir_ / "VRstartup.txt.bak2", "planted too");
  Xdotool(display_, "key Return");
  // The name the question gave was taken meanwhile: the one used is told.
  ASSERT_FALSE(FocusNewWindow(display_, "^情報$", "", program.pid()).empty());
  Xdotool(display_, "key Return");
  ASSERT_FALSE(FocusNewWindow(display_, MainWindowName(), "", program.pid()).empty());
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt.bak"), "planted");
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt.bak2"), "planted too");
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt.bak3"), original + added);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), Block("10") + PlainBlock("追加", "SELECT 2"));
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(program.WaitForExit(20), 0);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), Block("10") + PlainBlock("追加", "SELECT 2"));
}

// Two windows on one catalogue, and a block another appended while they were open: the window
// that changed a value saves it into the file as it is now, keeping the block, and the window
// that changed nothing then saves without taking the value back.
TEST_F(WindowEndToEnd, TwoWindowsOnOneCatalogueKeepEachOthersSavedValues) {
  WriteAll(dir_ / "VRstartup.txt", Block("10"));
  const std::string mainWindow = MainWindowName();
  Program changing = Start();
  const std::string a = FocusNewWindow(display_, mainWindow, "", changing.pid());
  ASSERT_FALSE(a.empty());
  Program unchanged = Start();
  const std::string b = FocusNewWindow(display_, mainWindow, "", unchanged.pid());
  ASSERT_FALSE(b.empty());
  const std::string appended = PlainBlock("追加", "SELECT 2");
  WriteAll(dir_ / "VRstartup.txt", Block("10") + appended);

  Xdotool(display_, "windowfocus --sync " + a);
  Xdotool(display_, "key --delay 50 Tab Tab");
  Xdotool(display_, "type --delay 50 4207");
  Xdotool(display_, "key BackSpace");
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(changing.WaitForExit(20), 0);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), Block("420") + appended);

  Xdotool(display_, "windowfocus --sync " + b);
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(unchanged.WaitForExit(20), 0);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), Block("420") + appended);
}

// The first field of each record of a CSV file the program wrote (after the names).
std::vector<std::string> CsvIds(const std::string& csv) {
  std::vector<std::string> ids;
  for (std::size_t at = csv.find("\r\n"); at != std::string::npos && at + 2 < csv.size();
       at = csv.find("\r\n", at + 2)) {
    const std::size_t end = csv.find('"', at + 3);
    ids.push_back(csv.substr(at + 3, end - at - 3));
  }
  return ids;
}

// The ids of `db`'s staff in the database's order for `orderBy`, ties by id.
std::vector<std::string> DatabaseIds(const std::filesystem::path& db, const std::string& orderBy) {
  const test::ProcessResult sqlite =
      test::RunProcess({"sqlite3", db.string(), "SELECT id FROM staff ORDER BY " + orderBy + ", id"});
  EXPECT_EQ(sqlite.exitCode, 0) << sqlite.err;
  const std::string& out = sqlite.out;
  std::vector<std::string> ids;
  for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    ids.push_back(out.substr(start, end - start));
  return ids;
}

// Saves the result through Alt+F and `key` into `path`, checking the save dialog's title; leaves
// the window focused again after declining to open the file.
void SaveAs(const std::string& display, const std::string& window, const std::string& key, const std::string& caption,
            const std::string& path, std::string* proposed = nullptr) {
  Xdotool(display, "windowfocus --sync " + window);
  Xdotool(display, "key alt+f");
  std::this_thread::sleep_for(300ms);
  Xdotool(display, "key " + key);
  ASSERT_FALSE(FocusWindow(display, caption).empty()) << caption;
  std::this_thread::sleep_for(300ms);
  Xdotool(display, "key ctrl+a");
  if (proposed) {
    Xdotool(display, "key ctrl+c");
    std::this_thread::sleep_for(200ms);
    *proposed = Clipboard(display);
  }
  Xdotool(display, "type --delay 20 '" + path + "'");
  Xdotool(display, "key Return");
  ASSERT_FALSE(FocusWindow(display, "^確認$").empty());
  Xdotool(display, "key alt+n");
  ASSERT_EQ(OtherWindow(display, window, false), "");
  Xdotool(display, "windowfocus --sync " + window);
}

// The grid as a user works in it: copy with and without names, sort by a number and by a date
// (keyboard: the context menu's sort), filter, each saved and compared with the database's own
// ORDER BY; then another query selected: the save is still named after the query that ran.
TEST_F(WindowEndToEnd, TheGridCopiesSortsAndFiltersAndSavesWhatItShows) {
  WriteAll(dir_ / "VRstartup.txt", PlainBlock("全社員一覧", "SELECT id, name, salary, hired, 0 AS x FROM staff") +
                                       PlainBlock("社員検索", "SELECT * FROM staff WHERE id = 1"));
  test::MakeSqliteDb(dir_ / "staff.db", R"(
    CREATE TABLE staff(id INTEGER, name TEXT, salary DECIMAL(10,2), hired DATE);
    INSERT INTO staff VALUES (1, '山田太郎', 300000.5, '2020-04-01'), (2, '佐藤花子', NULL, '2021-04-01'),
      (3, '鈴木', -20, NULL), (4, '田中', 300000.5, '2019-10-01'), (5, '高橋', 1200, '2021-01-15'),
      (6, 'Tab' || char(9) || 'Quote"', 5, '2018-01-01');
  )");

  Program program = Start();
  const std::string window = FocusMainWindow();
  ASSERT_FALSE(window.empty());
  Xdotool(display_, "key alt+r");
  std::this_thread::sleep_for(500ms);
  Xdotool(display_, "key shift+Tab");
  Xdotool(display_, "key ctrl+a ctrl+c");
  std::this_thread::sleep_for(200ms);
  const std::string records = Sj("") +
                              "1\t山田太郎\t300000.5\t2020-04-01\t0\r\n2\t佐藤花子\t\t2021-04-01\t0\r\n"
                              "3\t鈴木\t-20\t\t0\r\n4\t田中\t300000.5\t2019-10-01\t0\r\n"
                              "5\t高橋\t1200\t2021-01-15\t0\r\n6\t\"Tab\tQuote\"\"\"\t5\t2018-01-01\t0\r\n";
  EXPECT_EQ(Clipboard(display_), records);
  Xdotool(display_, "key Menu");
  std::this_thread::sleep_for(500ms);
  Xdotool(display_, "key h");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Clipboard(display_), "id\tname\tsalary\thired\tx\r\n" + records);

  // Sorted by the salary (the third column), then by the date of hiring.
  const std::filesystem::path db = dir_ / "staff.db";
  Xdotool(display_, "key --delay 50 Home Right Right Menu");
  std::this_thread::sleep_for(500ms);
  Xdotool(display_, "key s");
  SaveAs(display_, window, "s", "^表示中の 6 件を保存$", (dir_ / "salary.csv").string());
  EXPECT_EQ(CsvIds(ReadAll(dir_ / "salary.csv")), DatabaseIds(db, "salary NULLS FIRST"));
  // A save ends on the first column of the last record.
  Xdotool(display_, "key --delay 50 Home Right Right Right Menu");
  std::this_thread::sleep_for(500ms);
  Xdotool(display_, "key s");
  SaveAs(display_, window, "s", "^表示中の 6 件を保存$", (dir_ / "hired.csv").string());
  EXPECT_EQ(CsvIds(ReadAll(dir_ / "hired.csv")), DatabaseIds(db, "hired NULLS FIRST"));

  // Filtered: only the records shown are saved, in the order shown.
  Xdotool(display_, "key ctrl+f");
  Xdotool(display_, "type --delay 50 2021");
  std::this_thread::sleep_for(300ms);
  SaveAs(display_, window, "s", "^表示中の 2 件を保存$", (dir_ / "filtered.csv").string());
  EXPECT_EQ(CsvIds(ReadAll(dir_ / "filtered.csv")), (std::vector<std::string>{"5", "2"}));

  // Another query picked: the rows and the names are still those of the query that ran.
  Xdotool(display_, "key ctrl+f Escape");
  Xdotool(display_, "key --delay 50 ctrl+Tab Tab Down");
  std::string proposed;
  SaveAs(display_, window, "x", "^表示中の 6 件を保存$", (dir_ / "stale.xlsx").string(), &proposed);
  EXPECT_EQ(proposed.rfind("全社員一覧", 0), 0u) << proposed;
  const test::ProcessResult sheets = test::RunProcess(
      {"/usr/bin/python3", "-c", "import openpyxl, sys; print(openpyxl.load_workbook(sys.argv[1]).sheetnames)",
       (dir_ / "stale.xlsx").string()});
  EXPECT_EQ(sheets.exitCode, 0) << sheets.err;
  EXPECT_EQ(sheets.out, "['全社員一覧']\n");
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(program.WaitForExit(20), 0);
}

// A query that brings its chart: the pane opens with the run, follows a sort and a filter
// typed at the grid, and its picture saved with Alt+S shows the departments of the records shown,
// in the order shown.
TEST_F(WindowEndToEnd, TheChartOfAQueryFollowsTheGridsSortAndFilter) {
  std::string block = PlainBlock("部署別月給", Sj("SELECT dept AS 部署, name AS 氏名, pay AS 月給, hired FROM staff"));
  block.insert(block.find("[querybegin]"), Sj("[chart]bar+sum:部署:月給") + "\r\n");
  WriteAll(dir_ / "VRstartup.txt", block);
  test::MakeSqliteDb(dir_ / "staff.db", R"(
    CREATE TABLE staff(dept TEXT, name TEXT, pay INTEGER, hired TEXT);
    INSERT INTO staff VALUES ('営業', '山田', 300000, '2020-04-01'), ('総務', '佐藤', 250000, '2021-04-01'),
      ('開発', '高橋', 400000, '2021-01-15'), ('営業', '鈴木', 280000, '2019-10-01');
  )");

  Program program = Start();
  const std::string window = FocusMainWindow();
  ASSERT_FALSE(window.empty());
  Xdotool(display_, "key alt+r");
  std::this_thread::sleep_for(500ms);
  // Only the records of 2021, then sorted by pay, highest first (the context menu's sort twice).
  Xdotool(display_, "key ctrl+f");
  Xdotool(display_, "type --delay 50 2021");
  Xdotool(display_, "key shift+Tab");  // the grid, above which the filter box opened
  Xdotool(display_, "key --delay 50 Home Right Right Menu");
  std::this_thread::sleep_for(500ms);
  Xdotool(display_, "key s");
  Xdotool(display_, "key Menu");
  std::this_thread::sleep_for(500ms);
  Xdotool(display_, "key s");
  std::this_thread::sleep_for(800ms);
  Xdotool(display_, "key alt+s");
  // The picture's size first: the one offered.
  const std::string size = OtherWindow(display_, window);
  ASSERT_FALSE(size.empty());
  Xdotool(display_, "windowfocus --sync " + size);
  std::this_thread::sleep_for(300ms);
  Xdotool(display_, "key Return");
  std::this_thread::sleep_for(500ms);
  const std::string dialog = OtherWindow(display_, window);
  ASSERT_FALSE(dialog.empty());
  ASSERT_NE(dialog, size);
  Xdotool(display_, "windowfocus --sync " + dialog);
  std::this_thread::sleep_for(300ms);
  Xdotool(display_, "key ctrl+a");
  Xdotool(display_, "type --delay 20 '" + (dir_ / "chart.svg").string() + "'");
  Xdotool(display_, "key Return");
  ASSERT_TRUE(WaitUntilExists(dir_ / "chart.svg", 20s));
  ASSERT_EQ(OtherWindow(display_, window, false), "");
  const std::string svg = ReadAll(dir_ / "chart.svg");
  const std::size_t development = svg.find("開発");
  EXPECT_NE(development, std::string::npos);
  EXPECT_LT(development, svg.find("総務"));
  EXPECT_EQ(svg.find("営業"), std::string::npos);
  Xdotool(display_, "windowfocus --sync " + window);
  Xdotool(display_, "key ctrl+q");
  EXPECT_EQ(program.WaitForExit(20), 0);
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

// A block of typed parameters as the program writes it, with these current values.
std::string TypedBlock(const std::string& date, const std::string& number, const std::string& choice) {
  const std::string eol = "\r\n";
  return "[mainbegin]" + std::string(121, '=') + eol + "[connect]Provider=SQLite;Data Source=sample.db" + eol +
         "[category]" + Sj("型") + eol + "[title]" + Sj("型つき") + eol + "[use]" + eol + "[parameter]" +
         Sj("【日】[initial value]2024/01/01[update value]") + date + eol + "[parameter]" +
         Sj("【数】[initial value]1[update value]") + Sj(number) + eol + "[parameter]" +
         Sj("【区分】[initial value]A[update value]") + choice + eol + "[paramtype]" + Sj("【日】date:yyyy/MM/dd") +
         eol + "[paramtype]" + Sj("【数】number") + eol + "[paramtype]" + Sj("【区分】list:A|B|C") + eol +
         "[querybegin]" + Sj("--▼クエリー本文ここから--") + eol + Sj("SELECT '【日】', 【数】, '【区分】'") + eol +
         "[queryend]" + Sj("--▲クエリー本文ここまで--") + eol + "[mainend]" + std::string(123, '=') + eol + eol;
}

// From the keyboard alone: a date that does not exist refuses the run with its message; a
// date typed in another shape, moved a day on in the calendar; full-width digits into a number;
// a list entry from its drop-down. Saving writes the values and keeps the type lines.
TEST_F(WindowEndToEnd, TypedParametersFromTheKeyboard) {
  WriteAll(dir_ / "VRstartup.txt", TypedBlock("2024/01/01", "1", "A"));

  Program program = Start();
  const std::string title = MainWindowName();
  const std::string window = FocusWindow(display_, title);
  ASSERT_FALSE(window.empty());
  Xdotool(display_, "key --delay 50 Tab Tab");
  Xdotool(display_, "type --delay 50 2024/02/30");
  Xdotool(display_, "key F5");
  ASSERT_FALSE(FocusWindow(display_, "^警告$").empty());
  Xdotool(display_, "key Return");
  ASSERT_EQ(FocusWindow(display_, title), window);
  Xdotool(display_, "key ctrl+a");
  Xdotool(display_, "type --delay 50 2024/1/5");
  Xdotool(display_, "key --delay 200 alt+Down Right Return");
  Xdotool(display_, "key Down");
  Xdotool(display_, "type --delay 100 '２０'");
  Xdotool(display_, "key Down");
  Xdotool(display_, "key --delay 200 alt+Down Down Down Return");
  std::this_thread::sleep_for(300ms);
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(program.WaitForExit(20), 0);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), TypedBlock("2024/01/06", "20", "C"));
}

// A block whose one parameter picks from a list the database gives.
std::string ListBlock(const std::string& connect, const std::string& value) {
  const std::string eol = "\r\n";
  return "[mainbegin]" + std::string(121, '=') + eol + "[connect]" + connect + eol + "[category]" + Sj("型") + eol +
         "[title]" + Sj("一覧") + eol + "[use]" + eol + "[parameter]" + Sj("【課】[initial value]10[update value]") +
         value + eol + "[paramtype]" + Sj("【課】query:SELECT code, name FROM sections ORDER BY code") + eol +
         "[querybegin]" + Sj("--▼クエリー本文ここから--") + eol + Sj("SELECT '【課】'") + eol + "[queryend]" +
         Sj("--▲クエリー本文ここまで--") + eol + "[mainend]" + std::string(123, '=') + eol + eol;
}

// The list loads while its drop-down is open, from SQLite and from PostgreSQL; the second entry
// is picked from the keyboard and saved.
TEST_F(WindowEndToEnd, ADatabaseListFilledWhileItsDropDownIsOpen) {
  test::MakeSqliteDb(dir_ / "list.db",
                     "CREATE TABLE sections(code TEXT, name TEXT);"
                     "INSERT INTO sections VALUES ('10', '営業'), ('20', '開発'), ('30', '総務');");
  std::vector<std::string> connects = {"Provider=SQLite;Data Source=list.db"};
  if (test::PgServer server; test::FindPgServer(server)) {
    ASSERT_EQ(test::MakePgDatabase(server, "vintrel_e2e_list",
                                   "CREATE TABLE sections(code int, name text);"
                                   "INSERT INTO sections VALUES (10, '営業'), (20, '開発'), (30, '総務');"),
              "");
    connects.push_back("Provider=PostgreSQL;Data Source=" + server.host + ";Port=" + server.port +
                       ";Initial Catalog=vintrel_e2e_list;User ID=" + server.user + ";Password=" + server.password);
  } else {
    std::cout << "[ SKIPPED  ] the PostgreSQL case: VINTREL_PG_* unset\n";
  }
  for (const std::string& connect : connects) {
    WriteAll(dir_ / "VRstartup.txt", ListBlock(connect, "10"));
    Program program = Start();
    ASSERT_FALSE(FocusMainWindow().empty());
    Xdotool(display_, "key --delay 50 Tab Tab alt+Down");
    // Loading takes a moment; the drop-down opens again on the value's entry once it is there.
    std::this_thread::sleep_for(1500ms);
    Xdotool(display_, "key --delay 200 Down Return");
    std::this_thread::sleep_for(300ms);
    Xdotool(display_, "key alt+c");
    EXPECT_EQ(program.WaitForExit(20), 0) << connect;
    EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), ListBlock(connect, "20")) << connect;
  }
}

// A CSV saved in place over a file with two links and killed mid-row: the next start asks
// first, and Yes (Alt+Y) brings back the old content by both names before the window shows.
TEST_F(WindowEndToEnd, ACsvSaveCutOffMidRowIsOfferedAtTheNextStart) {
  TempDir home;
  const std::string cache = (home / "cache").string();
  const test::ScopedEnv cacheEnv("XDG_CACHE_HOME", cache);
  WriteAll(dir_ / "VRstartup.txt", Block("10"));
  const std::string old = ExpectedCsv();
  WriteAll(dir_ / "report.csv", old);
  std::filesystem::create_hard_link(dir_ / "report.csv", dir_ / "shared.csv");
  ASSERT_TRUE(test::KillInPlaceWrite(dir_ / "report.csv", "\"id\",\"dept_code\"\r\n\"9\",\"1"));
  ASSERT_NE(ReadAll(dir_ / "report.csv"), old);

  Program program = Start({{"XDG_CACHE_HOME", cache}});
  ASSERT_FALSE(FocusWindow(display_, "^確認$").empty());
  Xdotool(display_, "key alt+y");
  ASSERT_FALSE(FocusMainWindow().empty());
  EXPECT_EQ(ReadAll(dir_ / "report.csv"), old);
  EXPECT_EQ(ReadAll(dir_ / "shared.csv"), old);
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(program.WaitForExit(20), 0);
  // The copy and its mark are gone (and the program's own ODBC folder with the program).
  EXPECT_TRUE(std::filesystem::is_empty(home / "cache" / "vintrel"));
}

// A backup folder others may write, holding a copy and a mark planted for the catalogue: the
// start only warns (Return closes it), and the catalogue is not replaced by the planted block.
TEST_F(WindowEndToEnd, APlantedBackupFolderIsOnlyPointedOut) {
  TempDir home;
  const std::filesystem::path folder = home / "cache" / "vintrel";
  std::filesystem::create_directories(folder);
  WriteAll(dir_ / "VRstartup.txt", Block("10"));
  const struct stat st = test::StatOf(dir_ / "VRstartup.txt");
  WriteAll(folder / "VRstartup.txt.bak", Block("99"));
  WriteAll(folder / "VRstartup.txt.bak.writing", std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n" +
                                                     (dir_ / "VRstartup.txt").string() + "\n");
  std::filesystem::permissions(folder, std::filesystem::perms::all);

  Program program = Start({{"XDG_CACHE_HOME", (home / "cache").string()}});
  ASSERT_FALSE(FocusWindow(display_, "^警告$").empty());
  Xdotool(display_, "key Return");
  ASSERT_FALSE(FocusMainWindow().empty());
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), Block("10"));
  Xdotool(display_, "key alt+c");
  EXPECT_EQ(program.WaitForExit(20), 0);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), Block("10"));
  EXPECT_EQ(ReadAll(folder / "VRstartup.txt.bak"), Block("99"));
}

// A usage note of one line of 1,000,000 characters, and a value of 200,000,000 characters in the
// result grid: the window shows, runs the query, paints the grid and closes at once.
TEST_F(WindowEndToEnd, ALongUsageNoteAndAHugeValueAreShownWithoutDelay) {
  test::MakeSqliteDb(dir_ / "staff.db", "CREATE TABLE staff(id INTEGER);");
  std::string note;
  while (note.size() < 1000000) note += Sj("使い方の説明 usage ");
  std::string catalogue = PlainBlock("長い値", "SELECT printf('%.*c', 200000000, 'x') AS v, 1 AS n");
  const std::string emptyUse = "[use]\r\n";
  catalogue.replace(catalogue.find(emptyUse), emptyUse.size(), "[use]" + note + "\r\n");
  WriteAll(dir_ / "VRstartup.txt", catalogue);

  Program program = Start();
  const std::string window = FocusMainWindow();
  ASSERT_FALSE(window.empty());
  Xdotool(display_, "key F5");
  // The run's dialog shows while the value is fetched; once it is gone the grid is painted, and
  // a paint that failed ends the program with its signal.
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(OtherWindow(display_, window, false), "");
  Xdotool(display_, "windowfocus --sync " + window);
  Xdotool(display_, "key alt+c");
  const int exit = program.WaitForExit(30);
  EXPECT_EQ(exit, 0);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt"), catalogue);
}

}  // namespace
}  // namespace vintrel
