// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter grid's editors for typed parameters, each built on the CP932-guarding line
// editor (cp932_cell_editor.h): a number editor that takes only what makes a number, a date
// editor with a calendar pop-up, and a drop-down of the values a list offers.
#include <QComboBox>
#include <string>

#include "app/cp932_cell_editor.h"
#include "report/param_list.h"
#include "workspace/param_type.h"

class QCalendarWidget;
class QFrame;
class QLabel;

namespace vintrel {

// Full-width digits, signs and points become ASCII as they are typed; anything that cannot
// become a number is refused.
void MakeNumberEditor(Cp932CellEditor& editor);

// A date in `format`. Alt+Down, F4 or the button opens the calendar on the value's date (today
// for a value that is no date); Enter or a click there puts the day in, Esc closes it.
class DateCellEditor : public Cp932CellEditor {
  Q_OBJECT
 public:
  DateCellEditor(std::string format, QWidget* parent = nullptr);

  void ShowCalendar();
  QCalendarWidget* Calendar() const { return calendar_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Picked();
  void ShowEra();

  std::string format_;
  QFrame* popup_;
  QCalendarWidget* calendar_;
  QLabel* era_;
};

// A drop-down of values: typing filters it, and the line keeps the CP932 guard. Entries of a
// database list show their text beside the value.
class ChoiceCellEditor : public QComboBox {
  Q_OBJECT
 public:
  explicit ChoiceCellEditor(QWidget* parent = nullptr);

  Cp932CellEditor* Line() const { return line_; }
  // Offers `choices`; the value being edited stays as it is.
  void SetChoices(const std::vector<std::string>& choices);
  // Offers a database list, or what stands for it while it loads or after it failed.
  void SetList(const ParamList& list);

  void showPopup() override;

 signals:
  // The drop-down is opening; `refresh` when F5 asked for the list again while it was open.
  void listWanted(bool refresh);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Refills the entries without touching the value.
  template <typename Fill>
  void Refill(Fill fill);

  Cp932CellEditor* line_;
};

// The editor widget's line editor (the widget itself or the drop-down's line).
Cp932CellEditor* ValueEditorOf(QWidget* editor);

}  // namespace vintrel
