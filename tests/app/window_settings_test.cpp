// SPDX-License-Identifier: GPL-3.0-or-later
// What the window remembers from one start to the next: written when it closes and read back
// by the next window, every value checked as it is read, a position off every screen left out,
// and a settings file that cannot be written passed over in silence.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStatusBar>
#include <cmath>
#include <cstdlib>

#include "app/query_text_pane.h"
#include "app/window_settings.h"
#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"
#include "tests/sqlite_db.h"

namespace vintrel {
namespace {

using test::MakeQuery;
using test::ModalAnswerer;
using test::Sj;

// Where the window keeps its settings: each test has a configuration folder of its own.
std::filesystem::path SettingsFile() {
  return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "vintrel" / "vintrel.conf";
}

class SettingsTest : public test::FormTest {
 protected:
  void SetUp() override {
    test::MakeSqliteDb(dir_ / "data.db", "CREATE TABLE t(x INTEGER); INSERT INTO t VALUES (1), (2);");
    QPCatalogue catalogue;
    catalogue.AddQuery(Sj("試験"),
                       MakeQuery("一覧", {}, "SELECT x FROM t", test::SqliteConnect(dir_ / "data.db").c_str()));
    WriteCatalogue(catalogue);
  }

  // How the window looks when it starts with nothing remembered.
  static void ExpectFirstStart(const TMainForm& form) {
    EXPECT_EQ(form.centralWidget()->width(), 992);
    EXPECT_EQ(form.centralWidget()->height() + form.StatusBar1->height(), 694);
    EXPECT_EQ(form.Panel7->height(), 117);
    EXPECT_TRUE(form.Memo1->isHidden());
    EXPECT_EQ(QFontInfo(form.PubGrid->font()).family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(QFontInfo(form.PubGrid->font()).pixelSize(), 13);
    EXPECT_EQ(form.StringGrid1->DefaultRowHeight(), 18);
    EXPECT_EQ(form.ExportFolder(), QDir::currentPath());
  }

  // The position a first start centres the window at.
  QPoint CentredPosition() {
    std::filesystem::remove(SettingsFile());
    auto form = Open();
    return form->pos();
  }
};

TEST_F(SettingsTest, ASecondStartRestoresSizePositionSplittersFontFolderAndPane) {
  const std::filesystem::path out = dir_ / "出力";
  std::filesystem::create_directory(out);
  {
    auto form = Open();
    ExpectFirstStart(*form);
    form->resize(760, 560);
    form->move(30, 40);
    form->ViewQuery->trigger();
    form->Splitter1->splitter()->setSizes({150, 400});
    form->Splitter3->splitter()->setSizes({300, 454});
    form->Panel1->setSizes({200, 200});
    form->N531->trigger();  // the time-out is not remembered
    QFont chosen(QStringLiteral("IPAGothic"));
    chosen.setPointSize(12);
    {
      ModalAnswerer pick([&](QDialog* dialog) {
        qobject_cast<QFontDialog*>(dialog)->setCurrentFont(chosen);
        dialog->accept();
      });
      form->FontSet->trigger();
    }
    {
      ModalAnswerer answer(QStringLiteral("いいえ(&N)"), [&](QDialog* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString((out / "a.csv").string()));
        QTest::keyClick(edit, Qt::Key_Return);
      });
      form->DoQuery->trigger();
      form->CSV->trigger();
    }
    ASSERT_TRUE(std::filesystem::exists(out / "a.csv"));
    ASSERT_EQ(form->Memo1->height(), 200);
    EXPECT_TRUE(form->close());
  }
  ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
  {
    auto form = Open();
    EXPECT_EQ(form->size(), QSize(760, 560));
    EXPECT_EQ(form->pos(), QPoint(30, 40));
    EXPECT_EQ(form->Panel7->height(), 150);
    EXPECT_EQ(form->Panel8->width(), 300);
    EXPECT_TRUE(form->Memo1->isVisible());
    EXPECT_EQ(form->Memo1->height(), 200);
    for (QWidget* pane : std::initializer_list<QWidget*>{form->Memo2, form->StringGrid1, form->Memo1, form->PubGrid}) {
      EXPECT_EQ(QFontInfo(pane->font()).family(), QStringLiteral("IPAGothic"));
      EXPECT_EQ(pane->font().pointSize(), 12);
    }
    EXPECT_EQ(form->StringGrid1->DefaultRowHeight(), 20);
    EXPECT_EQ(form->ExportFolder(), QString::fromStdString(out.string()));
    EXPECT_TRUE(form->N121->isChecked());
    // Hidden, the pane keeps its height for the next start.
    form->ViewQuery->trigger();
    EXPECT_TRUE(form->close());
  }
  auto form = Open();
  EXPECT_TRUE(form->Memo1->isHidden());
  form->ViewQuery->trigger();
  QApplication::processEvents();
  EXPECT_EQ(form->Memo1->height(), 200);
}

// A file that is not an INI file, or whose values are of the wrong type or make no sense: the
// window starts as it does the first time, and says nothing.
// Each catalogue starts on the category and title chosen with it last, while they exist.
TEST_F(SettingsTest, TheLastChoiceIsSelectedAgainForTheSameCatalogue) {
  WriteCatalogue(test::StandardCatalogue());
  {
    auto form = Open();
    EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("五項目"));
    Pick(form->ComboBox2, 1);
    ASSERT_EQ(form->ComboBox2->currentText(), QStringLiteral("二項目"));
    form->close();
  }
  {
    auto form = Open();
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("社員"));
    EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("二項目"));
    EXPECT_EQ(form->StringGrid1->Cell(0, 1), Sj("部署"));
    Pick(form->ComboBox1, 2);
    form->close();
  }
  {
    auto form = Open();
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("受注"));
    EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("受注一覧"));
    form->close();
  }
  // The category gone: the start's own choice.
  QPCatalogue fewer;
  fewer.AddQuery(Sj("社員"), test::MakeQuery("五項目", {}, "SELECT 1"));
  WriteCatalogue(fewer);
  auto form = Open();
  EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("社員"));
  EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("五項目"));
}

TEST_F(SettingsTest, NonsenseIsIgnoredValueByValue) {
  const QPoint centred = CentredPosition();
  const std::string cases[] = {
      std::string("\x00\xff\xfe[window\x01\n=\x80\x81garbage\n\n\x1a", 16),
      "[window]\nsize=abc def\nposition=1 2 3\ntopHeight=-5\nqueryTextHeight=0\nqueryTextShown=maybe\n"
      "font=garbage\nexportFolder=/no/such/folder\n",
      "[window]\nsize=-900 600\nposition=12.5 3\ntopHeight=99999999999\nqueryTextHeight=1e3\nqueryTextShown=1\n"
      "font=\"IPAGothic,-3,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\nexportFolder=relative\n",
      // QSettings' typed forms and lists are not what the window writes.
      "[window]\nsize=@Size(900 600)\nposition=@Point(10 20)\ntopHeight=1, "
      "2\nqueryTextShown=@Variant(\\0\\0\\0\\x1\\x1)\n"
      "font=IPAGothic, 12\nexportFolder=/tmp, /\n",
  };
  for (const std::string& bytes : cases) {
    std::filesystem::create_directories(SettingsFile().parent_path());
    test::WriteAll(SettingsFile(), bytes);
    ModalAnswerer answer;
    auto form = Open();
    ExpectFirstStart(*form);
    EXPECT_EQ(form->pos(), centred);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(answer.boxes().empty());
  }
}

TEST_F(SettingsTest, APositionOffEveryScreenIsNotRestored) {
  const QPoint centred = CentredPosition();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const std::pair<QPoint, bool> cases[] = {
      {screen.topLeft() + QPoint(10, 20), true},
      {screen.topLeft() + QPoint(-500, 100), true},  // most of it beyond the left edge
      {QPoint(20000, 20000), false},
      {QPoint(-5000, 100), false},
      {screen.topLeft() + QPoint(100, -400), false},             // its title bar above the screen
      {QPoint(screen.right() - 40, screen.top() + 100), false},  // 40 pixels of it on the screen
      {QPoint(screen.left() + 100, screen.bottom() - 10), false},
  };
  for (const auto& [position, restored] : cases) {
    std::filesystem::create_directories(SettingsFile().parent_path());
    test::WriteAll(SettingsFile(),
                   "[window]\nposition=" + std::to_string(position.x()) + " " + std::to_string(position.y()) + "\n");
    auto form = Open();
    // Restored, then kept whole on the screen as far as it fits.
    const QPoint expected = restored ? KeptOnScreen(QRect(position, form->frameGeometry().size()), screen) : centred;
    // At a scale such as 1.5 a frame moved back onto the screen keeps up to two pixels to spare
    // each way for the rounding of its margins.
    const int spare = form->devicePixelRatioF() == std::floor(form->devicePixelRatioF()) ? 0 : 4;
    EXPECT_LE((form->pos() - expected).manhattanLength(), spare)
        << position.x() << " " << position.y() << ": " << form->pos().x() << "," << form->pos().y();
  }
}

// A size remembered from a larger screen (a second monitor since unplugged): whether the
// position is restored or the window centred, its title bar stays where the user can grab it.
TEST_F(SettingsTest, ASizeLargerThanTheScreenKeepsTheTitleBarReachable) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize big = screen.size() + QSize(1000, 800);
  const std::string size = std::to_string(big.width()) + " " + std::to_string(big.height());
  const std::string positions[] = {"", "position=20000 20000\n"};
  for (const std::string& position : positions) {
    std::filesystem::create_directories(SettingsFile().parent_path());
    test::WriteAll(SettingsFile(), "[window]\nsize=" + size + "\n" + position);
    auto form = Open();
    EXPECT_TRUE(ReachableOnAScreen(form->frameGeometry(), {screen}))
        << position << form->frameGeometry().x() << "," << form->frameGeometry().y() << " "
        << form->frameGeometry().width() << "x" << form->frameGeometry().height();
  }
}

TEST(WindowSettings, ATitleBarMustBeReachableOnOneScreen) {
  const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 1024)};
  const std::pair<QRect, bool> cases[] = {
      {QRect(100, 100, 1000, 700), true},
      {QRect(2000, 300, 1000, 700), true},               // on the second screen
      {QRect(1500, 50, 1000, 700), true},                // across both, the title bar on the first
      {QRect(1920 + 1280 - 50, 300, 1000, 700), false},  // 50 pixels of it on the second
      {QRect(2000, 100, 1000, 700), false},              // above the second screen's top
      {QRect(100, 1070, 1000, 700), false},              // its title bar cut by the bottom edge
      {QRect(-950, 100, 1000, 700), false},
      {QRect(-900, 100, 1000, 700), true},
  };
  for (const auto& [frame, reachable] : cases) {
    EXPECT_EQ(ReachableOnAScreen(frame, screens), reachable)
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  }
  EXPECT_FALSE(ReachableOnAScreen(QRect(0, 0, 100, 100), {}));
}

// A frame restored across a screen's bottom or right edge moves back onto it whole.
TEST(WindowSettings, ARestoredFrameIsKeptWholeOnItsScreen) {
  const QRect screen(1920, 200, 1280, 1024);
  EXPECT_EQ(KeptOnScreen(QRect(2000, 300, 1000, 700), screen), QPoint(2000, 300));
  EXPECT_EQ(KeptOnScreen(QRect(2500, 900, 1000, 700), screen), QPoint(2200, 524));
  EXPECT_EQ(KeptOnScreen(QRect(1800, 100, 1000, 700), screen), QPoint(1920, 200));
  EXPECT_EQ(KeptOnScreen(QRect(2500, 900, 2000, 1500), screen), QPoint(1920, 200));
}

TEST_F(SettingsTest, AWindowRestoredOnASmallerScreenStaysWholeOnIt) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Saved on a larger screen, near its bottom-right corner.
  const QPoint corner = screen.bottomRight() - QPoint(300, 200);
  std::filesystem::create_directories(SettingsFile().parent_path());
  test::WriteAll(SettingsFile(), "[window]\nsize=700 500\nposition=" + std::to_string(corner.x()) + " " +
                                     std::to_string(corner.y()) + "\n");
  {
    auto form = Open();
    EXPECT_TRUE(screen.contains(form->frameGeometry()))
        << form->frameGeometry().x() << "," << form->frameGeometry().y() << " " << form->frameGeometry().width() << "x"
        << form->frameGeometry().height();
  }
  // One that fits where it was stays there.
  const QSize half = screen.size() / 2;
  test::WriteAll(SettingsFile(), "[window]\nsize=" + std::to_string(half.width()) + " " +
                                     std::to_string(half.height()) +
                                     "\nposition=" + std::to_string(screen.left() + 30) + " " +
                                     std::to_string(screen.top() + 40) + "\n");
  auto form = Open();
  EXPECT_EQ(form->pos(), screen.topLeft() + QPoint(30, 40));
}

// Nothing remembered: the first size is kept where the screen holds it, and shrunk where it
// does not (a small screen, a large scale), the whole frame on the screen either way.
TEST_F(SettingsTest, TheFirstStartOpensNoLargerThanTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  auto form = Open();
  EXPECT_TRUE(screen.contains(form->frameGeometry()))
      << form->frameGeometry().x() << "," << form->frameGeometry().y() << " " << form->frameGeometry().width() << "x"
      << form->frameGeometry().height() << " on " << screen.width() << "x" << screen.height();
  if (screen.width() >= 1100 && screen.height() >= 900) ExpectFirstStart(*form);
}

// A second screen to the right, 200 pixels lower: a frame larger than it is shrunk to it and
// centred from its top-left corner; a smaller one is left as it is and centred.
TEST(WindowSettings, ALargeFrameIsShrunkAndCentredOnItsScreen) {
  const QRect screen(1920, 200, 1280, 1024);
  EXPECT_EQ(FittedToScreen(QSize(3000, 2000), QSize(10, 40), screen), QSize(1270, 984));
  EXPECT_EQ(FittedToScreen(QSize(800, 600), QSize(10, 40), screen), QSize(800, 600));
  EXPECT_EQ(CentredTopLeft(QSize(1280, 1024), screen), QPoint(1920, 200));
  EXPECT_EQ(CentredTopLeft(QSize(3000, 2000), screen), QPoint(1920, 200));
  EXPECT_EQ(CentredTopLeft(QSize(680, 624), screen), QPoint(2220, 400));
}

// A configuration folder that cannot be created: the window closes as usual and nothing is
// shown.
TEST_F(SettingsTest, SettingsThatCannotBeWrittenAreNotAnErrorTheUserSees) {
  test::WriteAll(dir_ / "a file", "x");
  const std::string config = (dir_ / "a file" / "config").string();
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ASSERT_EQ(WindowSettingsPath(), QString::fromStdString(config) + "/vintrel/vintrel.conf");
  WindowSettings settings;
  settings.size = QSize(800, 600);
  EXPECT_FALSE(WriteWindowSettings(WindowSettingsPath(), settings));

  ModalAnswerer answer;
  auto form = Open();
  form->resize(800, 600);
  form->ViewQuery->trigger();
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(answer.boxes().empty());
  EXPECT_FALSE(std::filesystem::exists(config));
}

}  // namespace
}  // namespace vintrel
