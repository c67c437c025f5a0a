// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VRmain.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <string>
#include <utility>

#include "app/chart_pane.h"
#include "app/cp932_text.h"
#include "app/param_grid.h"
#include "app/param_lists.h"
#include "app/query_text_pane.h"
#include "app/zoom_input.h"
#include "workspace/connection_display.h"

namespace vintrel {
namespace {

// Passes the signals of the menus, combo boxes and parameter grid on to choice_, run_, placement_,
// exports_ and session_. Construction sets up the controls, connects them, restores the window's
// settings and opens the catalogue; the query lists are filled later, from the show event. Closing
// keeps the window's settings, while the catalogue is written only through CloseFormClick. choice_
// and run_ both work on the catalogue that session_ holds, so session_ is declared, and built,
// before them.
const QString kRefusedCharacter = QStringLiteral("この文字は使用できません。");

}  // namespace

TMainForm::TMainForm(CatalogueFile file, QWidget* parent)
    : QMainWindow(parent),
      session_(std::move(file)),
      lists_(new ParamLists(this)),
      exports_(*this, *this),
      placement_(*this, *this, exports_.dialogs()),
      choice_(*this, session_, *lists_),
      run_(*this, *this, session_, ADOConnection1, *lists_, choice_, placement_),
      focusFrame_(this) {
  // The order matters: the controls are set up before ConnectHandlers takes their pointers, and
  // the catalogue is opened last, once the window its message boxes belong to has its settings
  // back.
  SetupUi(this);
  ConnectHandlers();
  placement_.Restore();
  FormCreate();
}

TMainForm::~TMainForm() {
  // The panes outlive the catalogue while the window is taken down, and closing an open cell
  // editor then still reports its text: nothing may reach the handlers any more.
  disconnect(StringGrid1, nullptr, this, nullptr);
  disconnect(ComboBox1, nullptr, this, nullptr);
  disconnect(ComboBox2, nullptr, this, nullptr);
  disconnect(lists_, nullptr, this, nullptr);
  // The grid and its result go before the chart pane, whose worker may still be reading them.
  ChartPane1->StopComputing();
}

void TMainForm::ConnectHandlers() {
  // currentIndexChanged is also emitted when code changes the index, so filling the lists or
  // selecting the last choice reaches the same handlers as a pick by the user.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TMainForm::ComboBox1Change);
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TMainForm::ComboBox2Change);
  connect(StringGrid1, &ParamGrid::selectCell, this, &TMainForm::StringGrid1SelectCell);
  connect(StringGrid1, &ParamGrid::setEditText, this, &TMainForm::StringGrid1SetEditText);
  connect(StringGrid1, &ParamGrid::editRefused, this, [this] { SetStatusText(kRefusedCharacter); });
  // A list makes a round trip: the grid asks for a row's list, choice_ is told to load it, and the
  // changed signal of lists_, connected next, puts the list into that row of the grid.
  connect(StringGrid1, &ParamGrid::listWanted, this,
          [this](int ARow, bool refresh) { choice_.LoadList(ARow, refresh); });
  connect(lists_, &ParamLists::changed, this, [this](int ARow) { StringGrid1->SetList(ARow, lists_->List(ARow)); });

  for (const auto& [format, item] : ExportItems)
    connect(item, &QAction::triggered, this, [this, format] { ExportClick(format); });
  // Goes straight to close() without session_.Save. closeEvent still runs, so the window's
  // settings are kept although the catalogue is not written.
  connect(CloseWithoutSaving, &QAction::triggered, this, &QWidget::close);
  for (QAction* item : TimeOutGroup->actions())
    connect(item, &QAction::triggered, this, [this, item] { TimeOutClick(item); });
  connect(DoQuery, &QAction::triggered, this, &TMainForm::DoQueryClick);
  connect(FontSet, &QAction::triggered, this, &TMainForm::FontSetClick);
  connect(ViewQuery, &QAction::triggered, this, &TMainForm::ViewQueryClick);
  connect(DBC1, &QAction::triggered, this, &TMainForm::DBC1Click);
  connect(GraphView, &QAction::triggered, this, &TMainForm::GraphViewClick);
  connect(DigitGroup, &QAction::toggled, PubGrid, &ResultGrid::SetGroupDigits);
  connect(ChartPane1, &ChartPane::saveImageRequested, this, &TMainForm::ChartSaveClick);
  connect(U1, &QAction::triggered, this, &TMainForm::U1Click);
  connect(CloseForm, &QAction::triggered, this, &TMainForm::CloseFormClick);
  new ZoomInput(*this, {PubGrid, Memo1}, [this](int steps) { placement_.Zoom(steps); });
}

void TMainForm::showEvent(QShowEvent* event) {
  // The base class handles the event first. FormShow then runs only when PlaceOnFirstShow returns
  // true, so that showing the window again does not refill the lists or move the focus.
  QMainWindow::showEvent(event);
  if (placement_.PlaceOnFirstShow()) FormShow();
}

bool TMainForm::event(QEvent* event) {
  // The base class comes first: it dispatches to showEvent, closeEvent and the other handlers, so
  // FollowFrame works on a window that has already dealt with the event. The result returned is
  // the base class's, whatever FollowFrame does.
  const bool handled = QMainWindow::event(event);
  // A window manager tells the frame's margins after the window is shown, then moves it,
  // resizes it or makes it active.
  const QEvent::Type type = event->type();
  if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate) placement_.FollowFrame();
  return handled;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  run_.KeepColumnWidths();
  placement_.Save(session_.Path());
  QMainWindow::closeEvent(event);
}

void TMainForm::FormCreate() { session_.Open(this); }

void TMainForm::FormShow() {
  // The lists must hold their entries before the last choice can be selected among them. The
  // choice is looked up by the catalogue's path, the same path closeEvent passes to
  // placement_.Save.
  choice_.FillLists();
  choice_.SelectLastChoice(session_.Path());
  ComboBox1->setFocus();
}

void TMainForm::ComboBox1Change() { choice_.CategoryChanged(); }

void TMainForm::ComboBox2Change() { choice_.TitleChanged(); }

void TMainForm::StringGrid1SelectCell(int ACol) { choice_.CellSelected(ACol); }

void TMainForm::StringGrid1SetEditText(int ACol, int ARow, const std::string& Value) {
  choice_.ValueEdited(ACol, ARow, Value);
}

// Passwords are masked while the connection text is still in its stored bytes, so the text
// converted for the status line is already the masked one.
void TMainForm::DBC1Click() { SetStatusText(ShowCp932(MaskPasswords(choice_.Selected().Connect))); }

void TMainForm::U1Click() { choice_.ResetValues(); }

void TMainForm::FontSetClick() { placement_.ChooseFont(); }

void TMainForm::ViewQueryClick() { placement_.ShowOrHideQueryText(); }

void TMainForm::GraphViewClick() { placement_.ShowOrHideChart(); }

void TMainForm::ChartSaveClick() { exports_.SaveChartImage(); }

void TMainForm::CloseFormClick() {
  // Save returns false when the user declines to overwrite or when writing fails; the window then
  // stays open with the catalogue still in memory.
  if (session_.Save(this)) close();
}

void TMainForm::DoQueryClick() { run_.Run(); }

void TMainForm::TimeOutClick(QAction* Sender) { run_.SetTimeOut(*Sender); }

void TMainForm::ExportClick(ExportFormat format) { exports_.Export(format); }

void TMainForm::KanrenBoot(const QString& FileName) { exports_.OpenSaved(FileName); }

void TMainForm::SetFileOpener(std::unique_ptr<FileOpener> opener) { exports_.SetFileOpener(std::move(opener)); }

QString TMainForm::ExportFolder() const { return exports_.dialogs().folder(); }

}  // namespace vintrel
