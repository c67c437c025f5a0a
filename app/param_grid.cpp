// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/param_grid.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/cp932_cell_editor.h"
#include "app/cp932_text.h"
#include "app/typed_cell_editors.h"
#include "base/full_width.h"

namespace vintrel {
namespace {

constexpr int kBytesRole = Qt::UserRole;
constexpr int kColumnCount = 3;
constexpr int kColumnWidths[kColumnCount] = {120, 120, 482};
constexpr int kStartRowHeight = 18;

// Holds `bytes` in `cell` and shows them decoded; a value holding full-width forms of ASCII
// characters says so in its tooltip (and is tinted when drawn).
void Fill(QTableWidgetItem& cell, const std::string& bytes) {
  const QString shown = ShowCp932(bytes);
  cell.setData(kBytesRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  cell.setText(shown);
  const bool fullWidth = cell.column() == 1 && HasFullWidthForms(shown.toStdString());
  cell.setToolTip(fullWidth ? QString::fromUtf8(kFullWidthHint.data(), static_cast<qsizetype>(kFullWidthHint.size()))
                            : QString());
}

// The background of a value cell holding full-width forms.
const QColor kFullWidthTint(255, 236, 179);

std::string BytesOf(const QModelIndex& index) {
  const QByteArray bytes = index.data(kBytesRole).toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QColor GridLineColor(const QWidget* widget) {
  QStyleOptionViewItem option;
  option.initFrom(widget);
  return QColor::fromRgba(
      static_cast<QRgb>(widget->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, widget)));
}

}  // namespace

// The heading row: drawn by the same cell painter as the other cells, with the grid's lines.
class ParamGridHeader : public QHeaderView {
 public:
  explicit ParamGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.font = font();
    StringGrid1DrawCell(*painter, logicalIndex, 0, rect, model()->headerData(logicalIndex, Qt::Horizontal).toString(),
                        option, true);
    painter->save();
    painter->setPen(GridLineColor(this));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
  }
};

// Paints the cells and makes the CP932-guarding editor for column 1.
class ParamCellDelegate : public QStyledItemDelegate {
 public:
  explicit ParamCellDelegate(ParamGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    StringGrid1DrawCell(*painter, index.column(), index.row() + 1, option.rect, index.data(Qt::DisplayRole).toString(),
                        option, index.column() == 0);
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    grid_->openedValue_ = BytesOf(index);
    const ParamType& type = grid_->TypeOf(index);
    QWidget* editor = nullptr;
    switch (type.kind) {
      case ParamKind::Date:
        editor = new DateCellEditor(type.dateFormat, parent);
        break;
      case ParamKind::List:
      case ParamKind::Query: {
        auto* choice = new ChoiceCellEditor(parent);
        if (type.kind == ParamKind::List) {
          choice->SetChoices(type.choices);
        } else {
          const int row = index.row() + 1;
          choice->SetList(grid_->lists_[row]);
          connect(choice, &ChoiceCellEditor::listWanted, grid_,
                  [grid = grid_, row](bool refresh) { emit grid->listWanted(row, refresh); });
        }
        editor = choice;
        break;
      }
      case ParamKind::Number:
      case ParamKind::Text:
        editor = new Cp932CellEditor(parent);
        if (type.kind == ParamKind::Number) MakeNumberEditor(*static_cast<Cp932CellEditor*>(editor));
        break;
    }
    Cp932CellEditor* line = ValueEditorOf(editor);
    line->setFrame(false);
    const QPersistentModelIndex at(index);
    connect(line, &Cp932CellEditor::valueEdited, grid_, [grid = grid_, at](const std::string& bytes) {
      if (at.isValid()) grid->EditorChanged(at, bytes);
    });
    connect(line, &Cp932CellEditor::refused, grid_, &ParamGrid::editRefused);
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    Cp932CellEditor* line = ValueEditorOf(editor);
    std::string bytes = BytesOf(index);
    // The cell follows the editor at every keystroke; giving the editor its own text back would
    // move its cursor.
    if (bytes != line->Value()) line->SetValue(std::move(bytes));
  }

  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    Cp932CellEditor* line = ValueEditorOf(editor);
    // A date or number typed in another shape takes its normal form as the editor closes.
    std::string value = NormalValue(grid_->TypeOf(index), line->Value());
    if (value != line->Value()) line->SetValue(value);
    grid_->EditorChanged(index, value);
  }

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
    editor->setGeometry(option.rect);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Tab goes on as from any other control: the grid's focusNextPrevChild takes it from
      // value cell to value cell and out.
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
      if (auto* editor = qobject_cast<QWidget*>(object); editor && grid_->EditorKey(*editor, *key)) return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  ParamGrid* grid_;
};

ParamGrid::ParamGrid(QWidget* parent) : QTableWidget(parent) {
  setHorizontalHeader(new ParamGridHeader(this));
  setItemDelegate(new ParamCellDelegate(this));
  setColumnCount(kColumnCount);
  setHorizontalHeaderLabels({QString(), QString(), QString()});
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setDefaultSectionSize(120);
  for (int c = 0; c < kColumnCount; ++c) setColumnWidth(c, kColumnWidths[c]);
  verticalHeader()->hide();
  verticalHeader()->setMinimumSectionSize(1);
  SetDefaultRowHeight(kStartRowHeight);
  setShowGrid(true);
  setWordWrap(false);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setTabKeyNavigation(false);
  setAlternatingRowColors(false);
  SetRowCount(2);
  SetOptions(Options::Editing);
  // The first cell that is not fixed is the current one, as in any grid with fixed cells.
  setCurrentCell(0, 1);
}

void ParamGrid::SetRowCount(int rows) {
  const int old = rowCount();
  setRowCount(std::max(rows, 2) - 1);
  for (int r = old; r < rowCount(); ++r)
    for (int c = 0; c < kColumnCount; ++c) ItemAt(c, r + 1);
}

void ParamGrid::SetHeading(int ACol, const QString& text) {
  QTableWidgetItem* heading = horizontalHeaderItem(ACol);
  if (!heading) {
    heading = new QTableWidgetItem;
    setHorizontalHeaderItem(ACol, heading);
  }
  heading->setText(text);
  FitHeadings();
}

QString ParamGrid::Heading(int ACol) const {
  const QTableWidgetItem* heading = horizontalHeaderItem(ACol);
  return heading ? heading->text() : QString();
}

QTableWidgetItem* ParamGrid::ItemAt(int ACol, int ARow) {
  QTableWidgetItem* cell = item(ARow - 1, ACol);
  if (!cell) {
    cell = new QTableWidgetItem;
    // Column 0 is fixed: never current, never edited. Column 2 can be selected, not edited.
    cell->setFlags(ACol == 0   ? Qt::NoItemFlags
                   : ACol == 1 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                               : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setItem(ARow - 1, ACol, cell);
  }
  return cell;
}

void ParamGrid::SetCell(int ACol, int ARow, const std::string& bytes) {
  Fill(*ItemAt(ACol, ARow), bytes);
  // A value given from code is the one Esc goes back to.
  if (state() == EditingState && Col() == ACol && Row() == ARow) openedValue_ = bytes;
}

std::string ParamGrid::Cell(int ACol, int ARow) const {
  const QTableWidgetItem* cell = item(ARow - 1, ACol);
  return cell ? BytesOf(indexFromItem(cell)) : std::string();
}

QString ParamGrid::ShownCell(int ACol, int ARow) const {
  const QTableWidgetItem* cell = item(ARow - 1, ACol);
  return cell ? cell->text() : QString();
}

void ParamGrid::SetTypes(std::vector<ParamType> types) {
  types_ = std::move(types);
  lists_.clear();
  // An open editor is of the type before: the one for the new type takes its place.
  if (state() == EditingState)
    if (QWidget* editor = indexWidget(currentIndex())) closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ParamGrid::SetList(int ARow, const ParamList& list) {
  lists_[ARow] = list;
  if (state() != EditingState || currentRow() + 1 != ARow) return;
  if (auto* choice = qobject_cast<ChoiceCellEditor*>(indexWidget(currentIndex()))) choice->SetList(list);
}

const ParamType& ParamGrid::TypeOf(const QModelIndex& index) const {
  static const ParamType kText;
  const auto at = static_cast<std::size_t>(index.row());
  return index.column() == 1 && at < types_.size() ? types_[at] : kText;
}

void ParamGrid::SetOptions(Options options) {
  options_ = options;
  // Opening the editor when the current cell changes is done here, and only while the grid has
  // the focus, so that refilling the grid from code never takes the focus from another control.
  setEditTriggers(options == Options::Editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                              : QAbstractItemView::NoEditTriggers);
  ShowEditorIfFocused();
}

void ParamGrid::SetDefaultRowHeight(int pixels) {
  verticalHeader()->setDefaultSectionSize(pixels);
  for (int r = 0; r < rowCount(); ++r) setRowHeight(r, pixels);
  horizontalHeader()->setFixedHeight(pixels);
  FitHeadings();
}

void ParamGrid::FitHeadings() {
  QHeaderView* headings = horizontalHeader();
  // A pixel of room above and below the text.
  headings->setFixedHeight(std::max(DefaultRowHeight(), QFontMetrics(headings->font()).height() + 2));
  if (horizontalHeaderItem(0)) setColumnWidth(0, std::max(columnWidth(0), headings->sectionSizeHint(0)));
}

int ParamGrid::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void ParamGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableWidget::currentChanged(current, previous);
  if (current.isValid()) emit selectCell(current.column(), current.row() + 1);
  ShowEditorIfFocused();
}

void ParamGrid::focusInEvent(QFocusEvent* event) {
  QTableWidget::focusInEvent(event);
  ShowEditorIfFocused();
}

void ParamGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableWidget::closeEditor(editor, hint);
  // Enter and Escape close Qt's editor; this grid keeps it shown while it has the focus.
  ShowEditorIfFocused();
}

bool ParamGrid::focusNextPrevChild(bool next) {
  // Tab and Shift+Tab go from value cell to value cell; from the remark column back is to the
  // same row's value. Past the first or the last they leave the grid.
  const int row = Row();
  const int target = next ? row + 1 : Col() == 2 ? row : row - 1;
  if (currentIndex().isValid() && target >= 1 && target < RowCount()) {
    MoveToValue(target);
    return true;
  }
  if (next || state() != EditingState) return QTableWidget::focusNextPrevChild(next);
  // Backwards from the editor the next stop would be the grid itself, which opens the editor
  // again. The editor is committed and closed as the grid takes the focus, and the focus goes
  // on from the grid to the control before it.
  {
    const QScopedValueRollback leaving(leavingBackwards_, true);
    setFocus(Qt::BacktabFocusReason);
  }
  return QTableWidget::focusNextPrevChild(false);
}

void ParamGrid::ShowEditorIfFocused() {
  const QModelIndex current = currentIndex();
  if (options_ != Options::Editing || leavingBackwards_ || !hasFocus() || !current.isValid() ||
      state() == EditingState || !(current.flags() & Qt::ItemIsEditable))
    return;
  edit(current);
  // Typing replaces the value, in a drop-down's line as in the other editors.
  if (QWidget* editor = indexWidget(current)) ValueEditorOf(editor)->selectAll();
}

void ParamGrid::MoveToValue(int ARow) { setCurrentCell(ARow - 1, 1); }

bool ParamGrid::EditorKey(QWidget& editor, const QKeyEvent& key) {
  // A completion list open under a drop-down's line takes its own keys.
  const QCompleter* completer = ValueEditorOf(&editor)->completer();
  if (completer && completer->popup() && completer->popup()->isVisible()) return false;
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier) return false;
  switch (key.key()) {
    case Qt::Key_Escape: {
      Cp932CellEditor* line = ValueEditorOf(&editor);
      if (line->Value() != openedValue_) line->EditValue(openedValue_);
      line->selectAll();
      return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Moving commits the value; on the last row it is committed where it is.
      if (Row() + 1 < RowCount())
        MoveToValue(Row() + 1);
      else
        commitData(&editor);
      return true;
    case Qt::Key_Up:
      if (Row() > 1) MoveToValue(Row() - 1);
      return true;
    case Qt::Key_Down:
      if (Row() + 1 < RowCount()) MoveToValue(Row() + 1);
      return true;
    default:
      return false;
  }
}

void ParamGrid::EditorChanged(const QModelIndex& index, const std::string& bytes) {
  QTableWidgetItem* cell = itemFromIndex(index);
  if (!cell) return;
  Fill(*cell, bytes);
  emit setEditText(index.column(), index.row() + 1, bytes);
}

void StringGrid1DrawCell(QPainter& painter, int ACol, int, const QRect& Rect, const QString& text,
                         const QStyleOptionViewItem& State, bool fixed) {
  const QPalette& palette = State.palette;
  constexpr QPalette::ColorGroup group = QPalette::Active;
  // The current cell of a focused grid is drawn in the normal colours, the other selected
  // cells highlighted.
  const bool highlighted = !fixed && (State.state & QStyle::State_Selected) && !(State.state & QStyle::State_HasFocus);
  QColor brush = fixed         ? palette.color(group, QPalette::Button)
                 : highlighted ? palette.color(group, QPalette::Highlight)
                               : palette.color(group, QPalette::Base);
  if (ACol == 2) brush = palette.color(group, QPalette::Button);
  if (ACol == 1 && !fixed && !highlighted && HasFullWidthForms(text.toStdString())) brush = kFullWidthTint;
  const QColor pen = fixed         ? palette.color(group, QPalette::WindowText)
                     : highlighted ? palette.color(group, QPalette::HighlightedText)
                                   : palette.color(group, QPalette::Text);
  painter.save();
  painter.fillRect(Rect, brush);
  painter.setClipRect(Rect);
  painter.setFont(State.font);
  painter.setPen(pen);
  painter.drawText(Rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text);
  if (State.state & QStyle::State_HasFocus && State.widget) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(State);
    focus.rect = Rect.adjusted(0, 0, -1, -1);
    focus.backgroundColor = brush;
    State.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, State.widget);
  }
  painter.restore();
}

}  // namespace vintrel
