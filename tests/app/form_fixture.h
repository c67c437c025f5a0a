// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window on a catalogue file in a temporary folder, the catalogues the tests use, and what
// the tests of several of its topics compare with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QTest>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/VRmain.h"
#include "app/param_grid.h"
#include "catalogue/writer.h"
#include "tests/support/catalogue_builder.h"
#include "tests/test_util.h"

namespace vintrel::test {

// Category "社員": a query of five parameters, one of two, one of none. Category "受注": one.
inline QPCatalogue StandardCatalogue() {
  QPCatalogue c;
  c.AddQuery(
      Sj("社員"),
      MakeQuery("五項目", {{"A", "一", "1"}, {"B", "二", "2"}, {"C", "三", "3"}, {"D", "四", "4"}, {"E", "五", "5"}},
                "SELECT 【A】,【B】,【C】\nFROM t WHERE d=【D】 AND e=【E】", "Provider=SQLite;Data Source=sample.db",
                "五つの値を指定します。"));
  c.AddQuery(Sj("社員"), MakeQuery("二項目", {{"部署", "部署コード", "10"}, {"名前", "部分一致", "山田"}},
                                   "SELECT * FROM employees\nWHERE dept = 【部署】 AND name LIKE '%【名前】%'",
                                   "Provider=SQLite;Data Source=sample.db", "部署と名前で探します。"));
  c.AddQuery(Sj("社員"), MakeQuery("なし", {}, "SELECT 1", "DSN=x;PWD=secret"));
  c.AddQuery(Sj("受注"), MakeQuery("受注一覧", {{"日付", "YYYY-MM-DD", "2024-01-01"}},
                                   "SELECT * FROM orders WHERE d >= '【日付】'"));
  return c;
}

// The answers of the window's questions.
inline const QString kYes = QStringLiteral("はい(&Y)");
inline const QString kNo = QStringLiteral("いいえ(&N)");
// The box's text when the catalogue cannot be saved.
inline const QString kCannotSave =
    QStringLiteral("設定ファイルの保存ができません。\n他のプログラムで開いている等が無いか確認してください。");

// The grid's rows below the heading as (name, value, remark) shown texts.
inline std::vector<QStringList> GridRows(const ParamGrid& grid) {
  std::vector<QStringList> rows;
  for (int r = 1; r < grid.RowCount(); ++r)
    rows.push_back({grid.ShownCell(0, r), grid.ShownCell(1, r), grid.ShownCell(2, r)});
  return rows;
}

class FormTest : public ::testing::Test {
 protected:
  std::filesystem::path CataloguePath() const { return dir_ / "VRstartup.txt"; }
  void WriteCatalogue(const QPCatalogue& catalogue) { WriteAll(CataloguePath(), FormatCatalogue(catalogue)); }

  // The window on the catalogue file, shown.
  std::unique_ptr<TMainForm> Open() {
    auto form = std::make_unique<TMainForm>(CatalogueFile(CataloguePath()));
    form->show();
    return form;
  }

  // Gives the window the keyboard and makes (ACol, ARow) of the parameter grid the current
  // cell; returns the widget that has the focus then (the cell editor in column 1).
  static QWidget* FocusCell(TMainForm& form, int ACol, int ARow) {
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    form.StringGrid1->setFocus();
    form.StringGrid1->setCurrentCell(ARow - 1, ACol);
    return QApplication::focusWidget();
  }

  // Types `text` into `widget`: ASCII as keystrokes, anything else as the input method commits
  // it.
  static void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
      if (c.unicode() < 0x80) {
        QTest::keyClick(widget, c.toLatin1());
      } else {
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(widget, &commit);
      }
    }
  }

  // Selects an entry the way the user does, so that the list's change event runs.
  static void Pick(QComboBox* list, int index) { list->setCurrentIndex(index); }

  TempDir dir_;
};

}  // namespace vintrel::test
