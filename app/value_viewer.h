// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only dialog with one value of the result whole (a long text, JSON, many lines), to
// read, select and copy; Esc closes it. A large value is shown a page at a time, with buttons
// to turn the pages and one that copies the whole value.
#include <QDialog>
#include <cstddef>
#include <string_view>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vintrel {

class ValueViewer : public QDialog {
  Q_OBJECT

 public:
  // A page holds at most this many bytes of the value, cut before a character.
  static constexpr std::size_t kPageBytes = 256 * 1024;

  // `field` names the column in the title; a NULL shows "(NULL)" as a hint, with no text.
  // `utf8` must outlive the dialog (the result's own bytes, while the dialog is shown modally).
  ValueViewer(const QString& field, std::string_view utf8, bool null, QWidget* parent = nullptr);

  QPlainTextEdit* text() const { return text_; }
  // Null for a value that fits one page.
  QPushButton* previousButton() const { return previous_; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* copyAllButton() const { return copyAll_; }
  QLabel* pageLabel() const { return page_; }

  std::size_t PageCount() const;
  void ShowPage(std::size_t page);

 private:
  // Where page `page` begins: kPageBytes a page, moved on to the next character's first byte.
  std::size_t PageStart(std::size_t page) const;
  void CopyAll();

  std::string_view value_;
  std::size_t shown_ = 0;
  QPlainTextEdit* text_;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* copyAll_ = nullptr;
  QLabel* page_ = nullptr;
};

}  // namespace vintrel
