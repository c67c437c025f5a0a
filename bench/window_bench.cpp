// SPDX-License-Identifier: GPL-3.0-or-later
// The window's speed: start-up to a shown window on a catalogue of 10,000 queries, and one
// keystroke in the parameter grid to the updated, repainted query text pane with a 100 KB SQL
// text, and copying 100,000 and 1,000,000 records of 8 fields from the result grid. Prints its
// figures; targets: start-up under 1 s, a keystroke under 16 ms, the copy of 100,000 under 1 s.
// Then large input: the paint of a result grid showing a value of 20 MB, and start-up with a
// usage note of 10 MB; and the paint of a 1,000,000-record result of numbers while scrolling,
// with the digits grouped and without (the same figure is the target).
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/VRmain.h"
#include "app/application.h"
#include "app/param_grid.h"
#include "app/query_text_pane.h"
#include "app/result_grid.h"
#include "bench/bench_clock.h"
#include "bench/big_catalogue.h"
#include "catalogue/writer.h"

namespace {

using vintrel::bench::Clock;
using vintrel::bench::Ms;
namespace fs = std::filesystem;

// One query whose SQL text is 100 KB, with a placeholder on every line.
vintrel::QPCatalogue LargeTextCatalogue() {
  vintrel::QPRec q;
  q.Title = "large";
  q.Params.push_back({"ID", "", "1", "1"});
  while (q.SqlText.size() < 100 * 1024)
    q.SqlText += "SELECT name, amount FROM orders WHERE id = \x81yID\x81z AND note <> ''\r";
  vintrel::QPCatalogue catalogue;
  catalogue.AddQuery("c", std::move(q));
  return catalogue;
}

bool Write(const fs::path& path, const vintrel::QPCatalogue& catalogue) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << vintrel::FormatCatalogue(catalogue);
  return static_cast<bool>(out);
}

void WaitUntil(const std::function<bool()>& done) {
  const auto limit = Clock::now() + std::chrono::seconds(10);
  while (!done() && Clock::now() < limit) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The time from creating the window to its first showing, and the titles it then lists.
std::pair<double, int> StartUp(const fs::path& file) {
  const auto t0 = Clock::now();
  vintrel::TMainForm form{vintrel::CatalogueFile(file)};
  form.show();
  WaitUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); });
  QApplication::processEvents();
  return {Ms(Clock::now() - t0), form.ComboBox2->count()};
}

struct Figures {
  double median;
  double worst;
};

Figures Keystrokes(const fs::path& file, int count) {
  vintrel::TMainForm form{vintrel::CatalogueFile(file)};
  form.show();
  form.ViewQueryClick();  // the pane shown, so that it is laid out and painted
  form.activateWindow();
  WaitUntil([&] { return QApplication::activeWindow() == &form; });
  form.StringGrid1->setFocus();
  form.StringGrid1->setCurrentCell(0, 1);
  QWidget* editor = QApplication::focusWidget();
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const char digit = static_cast<char>('0' + i % 10);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + i % 10, Qt::NoModifier, QString(QChar(digit)));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + i % 10, Qt::NoModifier, QString(QChar(digit)));
    const auto t0 = Clock::now();
    QApplication::sendEvent(editor, &press);
    form.Memo1->viewport()->repaint();
    times.push_back(Ms(Clock::now() - t0));
    QApplication::sendEvent(editor, &release);
  }
  if (form.Memo1->Text().find("id = 0123456789") == std::string::npos)
    std::fprintf(stderr, "the pane did not follow\n");
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

// All of a grid of `records` records of 8 fields selected and copied: the best of 3, and the
// characters of the text that reached the clipboard.
std::pair<double, qsizetype> Copy(int records) {
  vintrel::ResultStore store;
  store.SetFields(
      {{"id", -1}, {"code", -1}, {"名前", -1}, {"price", -1}, {"qty", -1}, {"day", -1}, {"note", -1}, {"flag", -1}});
  for (int r = 1; r <= records; ++r) {
    const std::string n = std::to_string(r);
    for (const std::string& value :
         {n, "A" + n, "山田太郎" + n, n + ".25", std::to_string(r % 100), std::string("2024-01-01"),
          r % 10 == 0 ? std::string("say \"hi\"\tok") : "備考" + n, std::to_string(r % 2)})
      store.AppendValue(value);
  }
  vintrel::ResultGrid grid;
  grid.ShowResult(std::move(store));
  grid.selectAll();
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    const auto t0 = Clock::now();
    grid.CopySelection(true);
    best = std::min(best, Ms(Clock::now() - t0));
  }
  return {best, QGuiApplication::clipboard()->text().size()};
}

// The grid showing one value of `bytes` bytes painted: the best of 3.
double PaintLargeCell(std::size_t bytes) {
  vintrel::ResultStore store;
  store.SetFields({{"本文", -1}, {"n", -1}});
  std::string value;
  value.reserve(bytes);
  while (value.size() < bytes) value += "長い値 long value ";
  store.AppendValue(value);
  store.AppendValue("1");
  vintrel::ResultGrid grid;
  grid.resize(800, 400);
  grid.show();
  grid.ShowResult(std::move(store));
  // Rendered into a picture: a paint on a window the platform has not exposed yet is skipped.
  return vintrel::bench::BestOf(3, [&] { grid.viewport()->grab(); });
}

// A result of 1,000,000 records of numbers, scrolled a page at a time to 50 places spread over
// it, each painted: milliseconds a page, the best of 3 passes, without and with grouped digits.
std::pair<double, double> ScrollNumbers() {
  constexpr int kRecords = 1000000, kPages = 50;
  vintrel::ResultStore store;
  using K = vintrel::ValueKind;
  store.SetFields({{"id", -1, K::Integer, "int"},
                   {"amount", -1, K::Integer, "bigint"},
                   {"price", -1, K::Decimal, "numeric", 2},
                   {"ratio", -1, K::Float, "double"},
                   {"year", -1, K::Integer, "year"},
                   {"名前", -1, K::Text, "text"}});
  for (int r = 1; r <= kRecords; ++r) {
    const std::string n = std::to_string(r);
    for (const std::string& value :
         {n, std::to_string(r * 1250LL), n + "50.25", n + "0.5", std::string("2024"), "山田太郎" + n})
      store.AppendValue(value);
  }
  vintrel::ResultGrid grid;
  grid.resize(1000, 600);
  grid.show();
  grid.ShowResult(std::move(store));
  grid.ApplyDefaultWidths();
  QScrollBar& bar = *grid.verticalScrollBar();
  const auto pass = [&] {
    for (int page = 0; page < kPages; ++page) {
      bar.setValue(static_cast<int>(static_cast<long long>(bar.maximum()) * page / (kPages - 1)));
      grid.viewport()->grab();
    }
  };
  grid.SetGroupDigits(false);
  const double plain = vintrel::bench::BestOf(3, pass) / kPages;
  grid.SetGroupDigits(true);
  const double grouped = vintrel::bench::BestOf(3, pass) / kPages;
  return {plain, grouped};
}

// One query whose usage note is one line of `bytes` bytes.
vintrel::QPCatalogue LongNoteCatalogue(std::size_t bytes) {
  vintrel::QPRec q;
  q.Title = "note";
  q.Use.reserve(bytes);
  while (q.Use.size() < bytes) q.Use += "usage note \x90\xE0\x96\xBE ";
  q.SqlText = "SELECT 1\r";
  vintrel::QPCatalogue catalogue;
  catalogue.AddQuery("c", std::move(q));
  return catalogue;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vintrel::VintrelApplication app(argc, argv);
  const fs::path dir = fs::temp_directory_path() / "vintrel-window-bench";
  fs::create_directories(dir);
  // Windows as on a first start, whatever the user running the benchmark chose in the program.
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);

  for (int categories : {100, 1}) {
    const fs::path file = dir / ("catalogue-" + std::to_string(categories) + ".txt");
    // 10,000 queries of 5 parameters and 1 KB of SQL each.
    const vintrel::QPCatalogue catalogue = vintrel::bench::BigCatalogue(
        10000, categories, 5, "SELECT a, b, c FROM t WHERE x = '\x81yP1\x81z' AND y = 1", 16);
    if (!Write(file, catalogue)) return 1;
    // The first window of the process also loads the fonts and the style, as the program's
    // start does.
    const double first = StartUp(file).first;
    double best = 1e300;
    int titles = 0;
    for (int run = 0; run < 3; ++run) {
      const auto [ms, listed] = StartUp(file);
      best = std::min(best, ms);
      titles = listed;
    }
    std::printf(
        "start-up to a shown window, 10,000 queries in %d categor%s (%.1f MB, %d titles listed): "
        "first %.1f ms, best of 3 after it %.1f ms (target < 1000 ms)\n",
        categories, categories == 1 ? "y" : "ies", static_cast<double>(fs::file_size(file)) / 1e6, titles, first, best);
  }

  const fs::path large = dir / "large.txt";
  if (!Write(large, LargeTextCatalogue())) return 1;
  const Figures keys = Keystrokes(large, 60);
  std::printf(
      "one keystroke to the repainted query text, 100 KB SQL text: median %.2f ms, worst %.2f ms (target < 16 ms)\n",
      keys.median, keys.worst);
  for (const int records : {100000, 1000000}) {
    const auto [copy, copied] = Copy(records);
    std::printf(
        "copying %d records x 8 fields from the result grid as text and HTML (%lld characters of text): "
        "best of 3 %.1f ms (target < %d ms)\n",
        records, static_cast<long long>(copied), copy, records / 100);
  }
  std::printf("painting the result grid with a value of 20 MB in a cell: best of 3 %.1f ms\n",
              PaintLargeCell(20u << 20));
  const auto [plain, grouped] = ScrollNumbers();
  std::printf(
      "scrolling a result of 1,000,000 records of numbers, one painted page: best of 3 passes, %.2f ms a page "
      "as the database wrote them, %.2f ms a page with grouped digits (target: the same)\n",
      plain, grouped);
  const fs::path note = dir / "note.txt";
  if (!Write(note, LongNoteCatalogue(10u << 20))) return 1;
  std::printf("start-up to a shown window, a usage note of one line of 10 MB: %.1f ms\n", StartUp(note).first);
  fs::remove_all(dir);
  return 0;
}
