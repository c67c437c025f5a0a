// SPDX-License-Identifier: GPL-3.0-or-later
// vintrel-icon-export OUTDIR SIZE...: writes the window's icon as the files the desktop
// installs: OUTDIR/vintrel.svg and OUTDIR/SIZExSIZE/vintrel.png for every SIZE. Run at build
// time, so the installed icon is the picture the window shows.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <string>

#include "app/app_icon_painting.h"

namespace {

constexpr int kDesignSize = 64;  // the drawing's own units: the SVG's view box

bool WriteSvg(const QString& path) {
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(QSize(kDesignSize, kDesignSize));
  svg.setViewBox(QRect(0, 0, kDesignSize, kDesignSize));
  svg.setTitle(QStringLiteral("Vintrel"));
  QPainter p;
  if (!p.begin(&svg)) return false;
  vintrel::PaintAppIcon(p, kDesignSize);
  return p.end();
}

bool WritePng(const QString& path, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    vintrel::PaintAppIcon(p, size);
  }
  return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: vintrel-icon-export OUTDIR SIZE...\n", stderr);
    return 1;
  }
  QGuiApplication app(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(QStringLiteral(".")) || !WriteSvg(out.filePath(QStringLiteral("vintrel.svg")))) {
    std::fprintf(stderr, "vintrel-icon-export: cannot write %s/vintrel.svg\n", argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    bool ok = false;
    const int size = QString::fromLatin1(argv[i]).toInt(&ok);
    if (!ok || size < 1 || size > 1024) {
      std::fprintf(stderr, "vintrel-icon-export: bad size %s\n", argv[i]);
      return 1;
    }
    const QString folder = QStringLiteral("%1x%1").arg(size);
    if (!out.mkpath(folder) || !WritePng(out.filePath(folder + QStringLiteral("/vintrel.png")), size)) {
      std::fprintf(stderr, "vintrel-icon-export: cannot write the %d pixel icon\n", size);
      return 1;
    }
  }
  return 0;
}
