// SPDX-License-Identifier: GPL-3.0-or-later
// How the parameter grid paints its cells.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>

#include "app/fonts.h"
#include "app/param_grid.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

QColor Role(QPalette::ColorRole role) { return QApplication::palette().color(QPalette::Active, role); }

// The colour at the bottom-right corner of a cell, away from its text and the grid lines.
QColor Background(ParamGrid& grid, const QImage& image, int ACol, int ARow) {
  const QRect cell = grid.visualRect(grid.model()->index(ARow - 1, ACol));
  const QPoint at = grid.viewport()->mapTo(&grid, cell.bottomRight() - QPoint(3, 3));
  return image.pixelColor(at);
}

TEST(ParamGridPaint, RemarksColumnIsAlwaysButtonFace) {
  ParamGrid grid;
  grid.setFont(WindowFont());
  grid.resize(776, 117);
  grid.SetRowCount(4);
  for (int r = 1; r < 4; ++r)
    for (int c = 0; c < 3; ++c) grid.SetCell(c, r, "x");
  grid.show();
  // Rows 1 and 2 selected in columns 1 and 2; the current cell stays at row 3.
  grid.selectionModel()->setCurrentIndex(grid.model()->index(2, 1), QItemSelectionModel::NoUpdate);
  grid.setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 2), true);
  const QImage image = grid.grab().toImage();

  EXPECT_EQ(Background(grid, image, 0, 1), Role(QPalette::Button));     // fixed column
  EXPECT_EQ(Background(grid, image, 1, 1), Role(QPalette::Highlight));  // selected
  EXPECT_EQ(Background(grid, image, 1, 3), Role(QPalette::Base));
  for (int r = 1; r < 4; ++r) EXPECT_EQ(Background(grid, image, 2, r), Role(QPalette::Button)) << r;
}

// "２０" looks like "20" in a proportional font but matches nothing "20" would: such a value is
// tinted and says why in its tooltip; the value itself stays as typed.
TEST(ParamGridPaint, AValueWithFullWidthFormsIsTintedAndSaysSo) {
  ParamGrid grid;
  grid.setFont(WindowFont());
  grid.resize(776, 117);
  grid.SetRowCount(5);
  const std::pair<std::string, bool> values[] = {
      {test::Sj("２０"), true}, {test::Sj("山田　太郎"), true}, {"20", false}, {test::Sj("山田"), false}};
  for (int r = 1; r <= 4; ++r) {
    grid.SetCell(1, r, values[r - 1].first);
    grid.SetCell(2, r, test::Sj("２０"));  // only values are looked at
  }
  grid.show();
  grid.selectionModel()->setCurrentIndex(grid.model()->index(0, 0), QItemSelectionModel::NoUpdate);
  const QImage image = grid.grab().toImage();
  for (int r = 1; r <= 4; ++r) {
    const bool tinted = values[r - 1].second;
    EXPECT_EQ(Background(grid, image, 1, r) != Role(QPalette::Base), tinted) << r;
    EXPECT_EQ(grid.item(r - 1, 1)->toolTip(), tinted ? QStringLiteral("全角文字が含まれています") : QString()) << r;
    EXPECT_EQ(grid.Cell(1, r), values[r - 1].first);
    EXPECT_EQ(Background(grid, image, 2, r), Role(QPalette::Button)) << r;
    EXPECT_TRUE(grid.item(r - 1, 2)->toolTip().isEmpty()) << r;
  }
}

// The ink of `text` drawn by the cell painter on white.
QImage Draw(const QString& text) {
  QImage image(80, 18, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QStyleOptionViewItem option;
  option.font = WindowFont();
  option.palette = QApplication::palette();
  option.state = QStyle::State_Enabled;
  StringGrid1DrawCell(painter, 0, 1, QRect(0, 0, 80, 18), text, option, false);
  return image;
}

QRect Ink(const QImage& image) {
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != Role(QPalette::Base)) ink |= QRect(x, y, 1, 1);
  return ink;
}

TEST(ParamGridPaint, AmpersandUnderlinesTheNextCharacter) {
  const QImage plain = Draw(QStringLiteral("AB"));
  const QImage marked = Draw(QStringLiteral("A&B"));
  // The ampersand takes no room; below the letters a line appears.
  EXPECT_EQ(Ink(marked).left(), Ink(plain).left());
  EXPECT_EQ(Ink(marked).right(), Ink(plain).right());
  EXPECT_GT(Ink(marked).bottom(), Ink(plain).bottom());
  for (int y = 0; y <= Ink(plain).bottom(); ++y)
    for (int x = 0; x < plain.width(); ++x) ASSERT_EQ(marked.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
  // Two ampersands draw one, without a line.
  EXPECT_GT(Ink(Draw(QStringLiteral("A&&B"))).width(), Ink(plain).width());
  EXPECT_EQ(Ink(Draw(QStringLiteral("A&&B"))).bottom(), Ink(plain).bottom());
}

TEST(ParamGridKeys, TypingWithoutAnEditorLeavesTheCurrentCellWhereItIs) {
  ParamGrid grid;
  grid.SetRowCount(3);
  grid.SetCell(1, 1, "abc");
  grid.SetCell(1, 2, "xyz");
  grid.SetCell(2, 1, "abc");
  grid.SetCell(2, 2, "xyz");
  grid.SetOptions(ParamGrid::Options::Viewing);
  for (int ACol : {1, 2}) {
    grid.setCurrentCell(0, ACol);
    QTest::keyClicks(&grid, "xy");
    EXPECT_EQ(grid.Row(), 1) << ACol;
    EXPECT_EQ(grid.Col(), ACol);
    EXPECT_EQ(grid.Cell(ACol, 1), "abc");
  }
}

}  // namespace
}  // namespace vintrel
