// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_drawing/chart_image.h"

#include <QBuffer>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QTextDocumentFragment>
#include <algorithm>

#include "base/file_writer.h"
#include "chart_drawing/chart_picture.h"

namespace vintrel {
namespace {

// Puts `chart` into a scene of its own for drawing, and back where it was afterwards.
class Borrowed {
 public:
  // A graphics item belongs to one scene at a time, so the chart leaves its old scene first. home_
  // is null for a chart that was in none.
  explicit Borrowed(QChart& chart) : chart_(chart), home_(chart.scene()) {
    if (home_) home_->removeItem(&chart_);
    scene_.addItem(&chart_);
    place_ = chart_.pos();
    // At the origin the chart covers exactly the rectangle from (0, 0) that SaveChartImage
    // renders.
    chart_.setPos(0, 0);
  }
  ~Borrowed() {
    chart_.setPos(place_);
    // The chart must leave scene_ before that member is destroyed, since a QGraphicsScene deletes
    // the items still in it. This also runs on the early failure returns.
    scene_.removeItem(&chart_);
    if (home_) home_->addItem(&chart_);
  }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  QGraphicsScene& scene() { return scene_; }

 private:
  QChart& chart_;
  QGraphicsScene* home_;
  QGraphicsScene scene_;
  QPointF place_;
};

}  // namespace

Status SaveChartImage(QChart& chart, QSize size, ChartImageFormat format, const std::string& path) {
  chart.resize(QSizeF(size));
  QByteArray bytes;
  {
    Borrowed borrowed(chart);
    // The refit MakeChart ties to a size change waits for a timer in the event loop, which does
    // not run before the drawing below, so the labels are fitted here directly.
    FitChartLabels(chart);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (format == ChartImageFormat::Png) {
      QImage image(size, QImage::Format_ARGB32_Premultiplied);
      if (image.isNull()) return Status::Fail("画像を作るためのメモリーが足りません。");
      image.fill(Qt::white);
      {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        borrowed.scene().render(&painter, area, area);
      }
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      if (!image.save(&buffer, "PNG")) return Status::Fail("PNG 画像を作れませんでした。");
    } else {
      // Destruction runs in reverse order: the painter ends first and the generator writes the SVG
      // out while the buffer still exists. The bytes are complete only after this block.
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      QSvgGenerator svg;
      svg.setOutputDevice(&buffer);
      svg.setSize(size);
      svg.setViewBox(area);
      // The chart's title is HTML; QSvgGenerator writes what it is given into the file as it is.
      svg.setTitle(QTextDocumentFragment::fromHtml(chart.title()).toPlainText().toHtmlEscaped());
      QPainter painter(&svg);
      painter.fillRect(area, Qt::white);
      borrowed.scene().render(&painter, area, area);
    }
  }
  return WriteWholeFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace vintrel
