// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The size a chart's picture is drawn at, asked before it is saved: the pane's size, 1280×800,
// 1920×1080 or a size typed as "W×H". The choice is kept as a text ("pane", "1280x800", …) that
// the window remembers from one start to the next.
#include <QDialog>
#include <QSize>
#include <QString>
#include <optional>

class QLineEdit;
class QRadioButton;

namespace vintrel {

inline const QString kPaneSizeChoice = QStringLiteral("pane");

// Whether `choice` is a choice this dialog can take: "pane" or a size "WxH" within the limits of
// a picture.
bool IsChartSizeChoice(const QString& choice);

// The size `choice` names, `pane` for "pane"; nullopt for no choice.
std::optional<QSize> ChartSizeOf(const QString& choice, QSize pane);

class ChartSizeDialog : public QDialog {
  Q_OBJECT

 public:
  // Offers the sizes with `choice` chosen; `pane` is the size the pane shows the chart at.
  ChartSizeDialog(QSize pane, const QString& choice, QWidget* parent = nullptr);

  // The choice made, once accepted.
  QString Choice() const { return choice_; }
  QLineEdit* typedSize() const { return typed_; }

  void accept() override;

 private:
  QRadioButton* pane_;
  QRadioButton* medium_;
  QRadioButton* large_;
  QRadioButton* other_;
  QLineEdit* typed_;
  QString choice_;
};

}  // namespace vintrel
