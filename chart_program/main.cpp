// SPDX-License-Identifier: GPL-3.0-or-later
// vintrel-chart: draws a chart handed over on standard input (chart/chart_hand_over.h) as a PNG
// or SVG picture, for vintrel-batch --chart. It never needs a display: it always draws on Qt's
// offscreen platform, whatever the environment asks for.
#include <QApplication>
#include <QFont>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "chart/chart_hand_over.h"
#include "chart_drawing/chart_image.h"
#include "chart_drawing/chart_picture.h"
#include "chart_program/chart_command_line.h"

namespace {

enum Exit { kSaved = 0, kUsage = 1, kUnreadable = 2, kNotSaved = 5 };

int Say(int code, const std::string& message) {
  std::fprintf(stderr, "vintrel-chart: %s\n", message.c_str());
  return code;
}

// The window's face: fontconfig knows it by no name of its own, so it is mapped to IPA P Gothic
// as the window maps it.
QFont LabelFont() {
  const QString family = QStringLiteral("ＭＳ Ｐゴシック");
  QFont::insertSubstitutions(family, {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
  QFont font(family);
  font.setPixelSize(13);
  return font;
}

// Qt's own notes (a missing XDG_RUNTIME_DIR under cron, …) are not for the scheduler's log:
// only what ends the drawing is said, besides this program's messages.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int Main(int argc, char** argv) {
  using namespace vintrel;
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  ChartProgramOptions options;
  if (const Status parsed = ParseChartCommandLine(args, options); !parsed) return Say(kUsage, parsed.message());
  if (options.help) {
    std::fputs(ChartProgramHelp().c_str(), stdout);
    return kSaved;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(QuietQt);
  QApplication app(argc, argv);

  std::ios::sync_with_stdio(false);
  ChartHandOver handOver;
  if (const Status read = ReadChartHandOver(std::cin, handOver); !read) return Say(kUnreadable, read.message());
  const std::optional<ChartImageFormat> format = ChartImageFormatFor(options.output);
  if (!format) return Say(kUsage, "--output のファイル名は .png か .svg で終わるようにしてください。");
  // Twice the picture's width: a reduced line keeps every turn a pixel column can show.
  const auto target = static_cast<std::size_t>(options.size.width) * 2;
  const std::vector<std::vector<ChartPoint>> points = PointsOfAllSeries(handOver.data, target);
  const ChartLook look{LabelFont(), QString::fromStdString(handOver.title)};
  const std::unique_ptr<QChart> chart = MakeChart(handOver.data, points, look);
  const Status saved = SaveChartImage(*chart, QSize(options.size.width, options.size.height), *format, options.output);
  if (!saved) return Say(kNotSaved, saved.message());
  return kSaved;
}

}  // namespace

int main(int argc, char** argv) { return Main(argc, argv); }
