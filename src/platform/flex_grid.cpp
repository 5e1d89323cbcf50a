#include "platform/flex_grid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QtGlobal>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/look.h"
#include "platform/table_look.h"

namespace {

constexpr int kDefaultColTwips = 960;
constexpr int kUnsetTwips = -1;
constexpr int kInitialRows = 2;
constexpr int kInitialCols = 2;
constexpr int kInitialFixedRows = 1;

// Alignment values count left/centre/right in threes, each top/centre/bottom; 9 is "general",
// which shows text on the left.
Qt::Alignment qtAlignment(int alignment) {
  if (alignment < 0 || alignment > 8) {
    return Qt::AlignLeft | Qt::AlignVCenter;
  }
  static constexpr Qt::AlignmentFlag kHorizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  static constexpr Qt::AlignmentFlag kVertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
  return kHorizontal[alignment / 3] | kVertical[alignment % 3];
}

bool between(int value, int a, int b) { return value >= std::min(a, b) && value <= std::max(a, b); }

}  // namespace

// Cells in grid coordinates (fixed row included); the heading row is served as horizontal
// header data, so the model's rows are the grid's rows below it.
class FlexGridModel : public QAbstractTableModel {
 public:
  explicit FlexGridModel(QWidget* view) : QAbstractTableModel(view), view_(view) {
    rows_ = kInitialRows;
    cols_ = kInitialCols;
    fixedRows_ = kInitialFixedRows;
    colAlignments_.resize(cols_, FlexGrid::kAlignLeftCenter);
  }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_ - fixedRows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) {
      return {};
    }
    return cellData(index.row() + fixedRows_, index.column(), role);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || fixedRows_ == 0 || !hasCell(0, section)) {
      return {};
    }
    if (role == Qt::TextAlignmentRole) {
      // The heading keeps the header's own alignment unless the cell was given one.
      const int own = ownAlignment(0, section);
      return own ? QVariant(int(qtAlignment(own))) : QVariant();
    }
    return cellData(0, section, role);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) {
      return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  }

  int gridRows() const { return rows_; }
  int gridCols() const { return cols_; }
  int fixedRows() const { return fixedRows_; }

  bool hasCell(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }

  QModelIndex indexOf(int row, int col) const {
    return hasCell(row, col) && row >= fixedRows_ ? index(row - fixedRows_, col) : QModelIndex();
  }

  void resizeRows(int rows) {
    rows = std::max(rows, fixedRows_);
    takeOverRows();
    if (rows > rows_) {
      beginInsertRows({}, rows_ - fixedRows_, rows - fixedRows_ - 1);
      rows_ = rows;
      endInsertRows();
    } else if (rows < rows_) {
      beginRemoveRows({}, rows - fixedRows_, rows_ - fixedRows_ - 1);
      keepStored(rows);
      rows_ = rows;
      dropFormatsOutside();
      endRemoveRows();
    }
  }

  void resizeCols(int cols) {
    cols = std::max(cols, 0);
    takeOverRows();
    if (cols > cols_) {
      beginInsertColumns({}, cols_, cols - 1);
      relayoutTexts(cols);
      endInsertColumns();
    } else if (cols < cols_) {
      beginRemoveColumns({}, cols, cols_ - 1);
      relayoutTexts(cols);
      dropFormatsOutside();
      endRemoveColumns();
    }
  }

  void setFixedRows(int fixedRows) {
    fixedRows = std::clamp(fixedRows, 0, 1);
    if (fixedRows == fixedRows_) {
      return;
    }
    takeOverRows();
    resizeRows(std::max(rows_, fixedRows));
    // Row 0 moves between the model's rows and the header.
    if (fixedRows > fixedRows_) {
      beginRemoveRows({}, 0, 0);
      fixedRows_ = fixedRows;
      endRemoveRows();
    } else {
      beginInsertRows({}, 0, 0);
      fixedRows_ = fixedRows;
      endInsertRows();
    }
    if (cols_ > 0) {
      emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    }
  }

  QString text(int row, int col) const {
    if (!hasCell(row, col)) {
      return {};
    }
    if (shown_ && row >= fixedRows_) {
      return shown_->text(row - fixedRows_, col);
    }
    return row < stored_ ? texts_[cellOffset(row, col)] : QString();
  }

  void setText(int row, int col, const QString& text) {
    if (!hasCell(row, col)) {
      return;
    }
    if (row >= fixedRows_) {
      takeOverRows();
    }
    if (row >= stored_) {
      stored_ = row + 1;
      texts_.resize(cellCount(stored_, cols_));
    }
    texts_[cellOffset(row, col)] = text;
    cellChanged(row, col);
  }

  void showRows(std::unique_ptr<const FlexGridRows> rows) {
    beginResetModel();
    keepStored(fixedRows_);
    rows_ = fixedRows_ + rows->count();
    shown_ = std::move(rows);
    keepFormats([this](int row, int col) { return row < fixedRows_ && hasCell(row, col); });
    changesPending_ = false;
    endResetModel();
  }

  int ownAlignment(int row, int col) const {
    const auto found = cellAlignments_.find({row, col});
    return found == cellAlignments_.end() ? 0 : found->second;
  }

  void setOwnAlignment(int row, int col, int alignment) {
    if (hasCell(row, col)) {
      cellAlignments_[{row, col}] = alignment;
      cellChanged(row, col);
    }
  }

  int colAlignment(int col) const { return col >= 0 && col < cols_ ? colAlignments_[col] : FlexGrid::kAlignLeftCenter; }

  void setColAlignment(int col, int alignment) {
    if (col < 0 || col >= cols_) {
      return;
    }
    colAlignments_[col] = alignment;
    everythingChanged();
  }

  int alignment(int row, int col) const {
    const int own = ownAlignment(row, col);
    return own ? own : colAlignment(col);
  }

  QColor backColor(int row, int col) const {
    const auto found = backColors_.find({row, col});
    return found == backColors_.end() ? QColor() : found->second;
  }

  void setBackColor(int row, int col, const QColor& color) {
    if (!hasCell(row, col)) {
      return;
    }
    if (color.isValid()) {
      backColors_[{row, col}] = color;
    } else {
      backColors_.erase({row, col});
    }
    cellChanged(row, col);
  }

  // Texts and the cells' own formats go; column settings stay.
  void clearCells() {
    shown_.reset();
    keepStored(0);
    cellAlignments_.clear();
    backColors_.clear();
    everythingChanged();
  }

  // Edits made while the view was hidden were not announced one by one.
  void announcePendingChanges() {
    if (!changesPending_) {
      return;
    }
    changesPending_ = false;
    if (rowCount() > 0 && cols_ > 0) {
      emit dataChanged(index(0, 0), index(rowCount() - 1, cols_ - 1));
    }
    if (fixedRows_ > 0 && cols_ > 0) {
      emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    }
  }

 private:
  using CellKey = std::pair<int, int>;

  static size_t cellCount(int rows, int cols) { return size_t(rows) * size_t(cols); }
  size_t cellOffset(int row, int col) const { return size_t(row) * size_t(cols_) + size_t(col); }

  QVariant cellData(int row, int col, int role) const {
    switch (role) {
      case Qt::DisplayRole:
        return text(row, col);
      case Qt::TextAlignmentRole:
        return int(qtAlignment(alignment(row, col)));
      case Qt::BackgroundRole: {
        const QColor color = backColor(row, col);
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
      }
      case Qt::ForegroundRole: {
        // A cell's own colour brings its own text colour; the palette's may not read on it.
        const QColor color = backColor(row, col);
        return color.isValid() ? QVariant(QBrush(look::textOn(color))) : QVariant();
      }
      default:
        return {};
    }
  }

  // Only the rows that were ever written hold texts; the others read as empty.
  void keepStored(int rows) {
    stored_ = std::min(stored_, rows);
    texts_.resize(cellCount(stored_, cols_));
  }

  // The shown rows' texts become the grid's own.
  void takeOverRows() {
    if (!shown_) {
      return;
    }
    const std::unique_ptr<const FlexGridRows> rows = std::move(shown_);
    stored_ = rows_;
    texts_.resize(cellCount(rows_, cols_));
    for (int row = fixedRows_; row < rows_; ++row) {
      for (int col = 0; col < cols_; ++col) {
        texts_[cellOffset(row, col)] = rows->text(row - fixedRows_, col);
      }
    }
  }

  void relayoutTexts(int cols) {
    std::vector<QString> relaid(cellCount(stored_, cols));
    const int kept = std::min(cols, cols_);
    for (int row = 0; row < stored_; ++row) {
      for (int col = 0; col < kept; ++col) {
        relaid[size_t(row) * size_t(cols) + size_t(col)] = std::move(texts_[cellOffset(row, col)]);
      }
    }
    texts_.swap(relaid);
    cols_ = cols;
    colAlignments_.resize(cols_, FlexGrid::kAlignLeftCenter);
  }

  template <class Keep>
  void keepFormats(Keep keep) {
    const auto drop = [&keep](const auto& entry) { return !keep(entry.first.first, entry.first.second); };
    std::erase_if(cellAlignments_, drop);
    std::erase_if(backColors_, drop);
  }

  void dropFormatsOutside() {
    keepFormats([this](int row, int col) { return hasCell(row, col); });
  }

  // A hidden view repaints everything when shown, so filling a hidden grid announces nothing.
  bool viewShowing() const { return view_->isVisible(); }

  void cellChanged(int row, int col) {
    if (!viewShowing()) {
      changesPending_ = true;
    } else if (row < fixedRows_) {
      emit headerDataChanged(Qt::Horizontal, col, col);
    } else {
      const QModelIndex changed = index(row - fixedRows_, col);
      emit dataChanged(changed, changed);
    }
  }

  void everythingChanged() {
    changesPending_ = true;
    if (viewShowing()) {
      announcePendingChanges();
    }
  }

  QWidget* view_;
  int rows_ = 0;
  int cols_ = 0;
  int fixedRows_ = 0;
  std::vector<QString> texts_;  // row-major, stored_ x cols_
  int stored_ = 0;
  std::unique_ptr<const FlexGridRows> shown_;  // the rows below the fixed ones, when set
  std::vector<int> colAlignments_;
  std::map<CellKey, int> cellAlignments_;
  std::map<CellKey, QColor> backColors_;
  bool changesPending_ = false;
};

// Paints the grid's own selection and focus rectangle instead of the selection model's.
class FlexGridDelegate : public QStyledItemDelegate {
 public:
  explicit FlexGridDelegate(FlexGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void setSelectionColors(const QColor& background, const QColor& foreground) {
    selectionBackground_ = background;
    selectionForeground_ = foreground;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const int row = index.row() + grid_->FixedRows();
    const int col = index.column();
    option->state.setFlag(QStyle::State_Selected, false);
    option->state.setFlag(QStyle::State_HasFocus, showsFocusOn(row, col));
    if (between(row, grid_->Row(), grid_->RowSel()) && between(col, grid_->Col(), grid_->ColSel())) {
      paintAsSelected(option);
    }
  }

 private:
  bool showsFocusOn(int row, int col) const {
    return grid_->FocusRect() != 0 && grid_->hasFocus() && row == grid_->Row() && col == grid_->Col();
  }

  void paintAsSelected(QStyleOptionViewItem* option) const {
    option->backgroundBrush =
        selectionBackground_.isValid() ? QBrush(selectionBackground_) : option->palette.brush(QPalette::Highlight);
    option->palette.setColor(QPalette::Text, selectionForeground_.isValid()
                                                 ? selectionForeground_
                                                 : option->palette.color(QPalette::HighlightedText));
  }

  const FlexGrid* grid_;
  QColor selectionBackground_;
  QColor selectionForeground_;
};

FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent), model_(new FlexGridModel(this)), delegate_(new FlexGridDelegate(this)) {
  row_ = rowSel_ = model_->fixedRows();
  colTwips_.assign(model_->gridCols(), kUnsetTwips);
  setModel(model_);
  setItemDelegate(delegate_);
  setupLook();
}

FlexGrid::~FlexGrid() = default;

void FlexGrid::setupLook() {
  table_look::setUp(this);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Moving the current cell scrolls only as the grid's own moves say (see Reveal).
  setAutoScroll(false);
  horizontalHeader()->setDefaultSectionSize(look::px(kDefaultColTwips));
  horizontalHeader()->setVisible(model_->fixedRows() > 0);
}

int FlexGrid::Rows() const { return model_->gridRows(); }

void FlexGrid::setRows(int rows) {
  model_->resizeRows(rows);
  row_ = clampRow(row_);
  rowSel_ = clampRow(rowSel_);
  selectionStateChanged();
}

int FlexGrid::Cols() const { return model_->gridCols(); }

void FlexGrid::setCols(int cols) {
  model_->resizeCols(cols);
  colTwips_.resize(model_->gridCols(), kUnsetTwips);
  col_ = clampCol(col_);
  colSel_ = clampCol(colSel_);
  selectionStateChanged();
}

int FlexGrid::FixedRows() const { return model_->fixedRows(); }

void FlexGrid::setFixedRows(int fixedRows) {
  model_->setFixedRows(fixedRows);
  horizontalHeader()->setVisible(model_->fixedRows() > 0);
  selectionStateChanged();
}

int FlexGrid::Row() const { return row_; }

void FlexGrid::setRow(int row) { moveCurrentTo({clampRow(row), col_}); }

int FlexGrid::Col() const { return col_; }

void FlexGrid::setCol(int col) { moveCurrentTo({row_, clampCol(col)}); }

int FlexGrid::RowSel() const { return rowSel_; }

// Set by the program, an extended selection shows its rows from the current column on: a whole
// row highlighted must not leave the list scrolled to its last column.
void FlexGrid::setRowSel(int row) {
  extendSelectionTo({clampRow(row), colSel_}, {clampRow(row), col_}, Reveal::RowOnly);
}

int FlexGrid::ColSel() const { return colSel_; }

void FlexGrid::setColSel(int col) { extendSelectionTo({rowSel_, clampCol(col)}, {rowSel_, col_}, Reveal::RowOnly); }

QString FlexGrid::Text() const { return model_->text(row_, col_); }

void FlexGrid::setText(const QString& text) { model_->setText(row_, col_, text); }

QString FlexGrid::TextMatrix(int row, int col) const { return model_->text(row, col); }

void FlexGrid::setTextMatrix(int row, int col, const QString& text) { model_->setText(row, col, text); }

int FlexGrid::ColWidth(int col) const {
  if (col < 0 || col >= Cols()) {
    return 0;
  }
  return colTwips_[col] == kUnsetTwips ? kDefaultColTwips : colTwips_[col];
}

void FlexGrid::setColWidth(int col, int twips) {
  if (col < 0 || col >= Cols()) {
    return;
  }
  colTwips_[col] = twips < 0 ? kUnsetTwips : twips;
  applyColWidth(col);
}

int FlexGrid::ColWidthFor(const QString& text) const {
  // A cell gives its text the column less the style's text margin on each side and the grid line.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  return look::twips(fontMetrics().horizontalAdvance(text) + 2 * margin + (showGrid() ? 1 : 0));
}

void FlexGrid::applyColWidth(int col) {
  const int twips = ColWidth(col);
  setColumnHidden(col, twips == 0);
  if (twips > 0) {
    setColumnWidth(col, look::px(twips));
  }
  if (col != fillCol_) {
    fitFillCol();
  }
}

int FlexGrid::ColAlignment(int col) const { return model_->colAlignment(col); }

void FlexGrid::setColAlignment(int col, int alignment) { model_->setColAlignment(col, alignment); }

int FlexGrid::CellAlignment() const { return model_->alignment(row_, col_); }

void FlexGrid::setCellAlignment(int alignment) { model_->setOwnAlignment(row_, col_, alignment); }

QColor FlexGrid::CellBackColor() const { return model_->backColor(row_, col_); }

void FlexGrid::setCellBackColor(const QColor& color) { model_->setBackColor(row_, col_, color); }

int FlexGrid::FocusRect() const { return focusRect_; }

void FlexGrid::setFocusRect(int focusRect) {
  focusRect_ = focusRect;
  viewport()->update();
}

void FlexGrid::Clear() { model_->clearCells(); }

void FlexGrid::showRows(std::unique_ptr<const FlexGridRows> rows) {
  model_->showRows(std::move(rows));
  row_ = clampRow(row_);
  rowSel_ = clampRow(rowSel_);
  selectionStateChanged();
}

void FlexGrid::setSelectionColors(const QColor& background, const QColor& foreground) {
  delegate_->setSelectionColors(background, foreground);
  viewport()->update();
}

void FlexGrid::setGridLineColor(const QColor& color) { table_look::setGridLineColor(this, color); }

// Row 0 stays reachable with FixedRows 1 so that code can write the headings through Text.
int FlexGrid::clampRow(int row) const { return std::clamp(row, 0, std::max(Rows() - 1, 0)); }

int FlexGrid::clampCol(int col) const { return std::clamp(col, 0, std::max(Cols() - 1, 0)); }

void FlexGrid::moveCurrentTo(Cell cell, Reveal reveal) {
  row_ = rowSel_ = cell.row;
  col_ = colSel_ = cell.col;
  selectionStateChanged();
  scrollCellIntoView(cell, reveal);
}

void FlexGrid::extendSelectionTo(Cell cell, Reveal reveal) { extendSelectionTo(cell, cell, reveal); }

void FlexGrid::extendSelectionTo(Cell cell, Cell shown, Reveal reveal) {
  rowSel_ = cell.row;
  colSel_ = cell.col;
  selectionStateChanged();
  scrollCellIntoView(shown, reveal);
}

void FlexGrid::selectionStateChanged() {
  // While hidden (e.g. being filled row by row) nothing is drawn; showEvent mirrors once.
  if (!isVisible()) {
    return;
  }
  mirrorIntoSelectionModel();
  viewport()->update();
}

// Keeps Qt's selection model in step so accessibility tools see the current cell and selection.
void FlexGrid::mirrorIntoSelectionModel() {
  QItemSelectionModel* selection = selectionModel();
  selection->setCurrentIndex(model_->indexOf(row_, col_), QItemSelectionModel::NoUpdate);
  const int top = std::max(std::min(row_, rowSel_), FixedRows());
  const int bottom = std::max(row_, rowSel_);
  const QModelIndex topLeft = model_->indexOf(top, std::min(col_, colSel_));
  const QModelIndex bottomRight = model_->indexOf(bottom, std::max(col_, colSel_));
  if (topLeft.isValid() && bottomRight.isValid() && top <= bottom) {
    selection->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
  } else {
    selection->clearSelection();
  }
}

void FlexGrid::scrollCellIntoView(Cell cell, Reveal reveal) {
  const QModelIndex index = model_->indexOf(cell.row, cell.col);
  if (!isVisible() || !index.isValid()) {
    return;
  }
  executeDelayedItemsLayout();  // scroll bar ranges must know about rows just added
  const int sideways = horizontalScrollBar()->value();
  scrollTo(index);
  if (reveal == Reveal::RowOnly) {
    horizontalScrollBar()->setValue(sideways);
  }
}

void FlexGrid::setFillCol(int col) {
  fillCol_ = col;
  fitFillCol();
}

void FlexGrid::updateGeometries() {
  fitFillCol();
  QTableView::updateGeometries();
}

void FlexGrid::fitFillCol() { table_look::fitFillColumn(this, fillCol_); }

bool FlexGrid::cellAt(const QPoint& pos, Cell* cell) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) {
    return false;
  }
  *cell = {index.row() + FixedRows(), index.column()};
  return true;
}

// The cell a drag points at; outside the viewport it is the next row beyond the edge, so a
// drag past the edge keeps scrolling.
FlexGrid::Cell FlexGrid::cellNear(const QPoint& pos) const {
  const QRect area = viewport()->rect();
  const int probeY = std::clamp(pos.y(), 0, std::max(area.height() - 1, 0));
  const int probeX = std::clamp(pos.x(), 0, std::max(area.width() - 1, 0));
  const int lastModelRow = model_->rowCount() - 1;
  int modelRow = rowAt(probeY);
  if (modelRow < 0) {
    modelRow = lastModelRow;  // the empty area below the last row
  } else if (pos.y() < 0) {
    --modelRow;
  } else if (pos.y() > probeY) {
    ++modelRow;
  }
  const int col = columnAt(probeX);
  return {std::clamp(modelRow, 0, lastModelRow) + FixedRows(), col < 0 ? colSel_ : col};
}

void FlexGrid::mousePressEvent(QMouseEvent* event) {
  Cell cell{};
  if (event->button() != Qt::LeftButton || !cellAt(event->position().toPoint(), &cell)) {
    return;
  }
  if (event->modifiers() & Qt::ShiftModifier) {
    extendSelectionTo(cell);
  } else {
    moveCurrentTo(cell);
  }
  dragging_ = true;
  clickPending_ = true;
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton) || model_->rowCount() == 0) {
    return;
  }
  const Cell cell = cellNear(event->position().toPoint());
  if (cell.row != rowSel_ || cell.col != colSel_) {
    extendSelectionTo(cell);
  }
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  dragging_ = false;
  if (clickPending_) {
    clickPending_ = false;
    emit Click();
  }
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  Cell cell{};
  if (event->button() != Qt::LeftButton || !cellAt(event->position().toPoint(), &cell)) {
    return;
  }
  if (cell.row != row_ || cell.col != col_) {
    moveCurrentTo(cell);
  }
  clickPending_ = false;  // the first click of the pair already reported
  emit DblClick();
}

int FlexGrid::visibleColFrom(int col, int step) const {
  for (; col >= 0 && col < Cols(); col += step) {
    if (!isColumnHidden(col)) {
      return col;
    }
  }
  return -1;
}

int FlexGrid::rowsPerPage() const { return std::max(1, viewport()->height() / verticalHeader()->defaultSectionSize()); }

// Where a navigation key moves the current cell, or the selection corner with Shift.
bool FlexGrid::keyTarget(const QKeyEvent* event, Cell* target) const {
  if (model_->rowCount() == 0 || Cols() == 0) {
    return false;
  }
  const bool extending = event->modifiers() & Qt::ShiftModifier;
  const bool control = event->modifiers() & Qt::ControlModifier;
  int row = extending ? rowSel_ : row_;
  int col = extending ? colSel_ : col_;
  auto colOr = [](int found, int fallback) { return found < 0 ? fallback : found; };
  switch (event->key()) {
    case Qt::Key_Up:
      --row;
      break;
    case Qt::Key_Down:
      ++row;
      break;
    case Qt::Key_PageUp:
      row -= rowsPerPage();
      break;
    case Qt::Key_PageDown:
      row += rowsPerPage();
      break;
    case Qt::Key_Left:
      col = colOr(visibleColFrom(col - 1, -1), col);
      break;
    case Qt::Key_Right:
      col = colOr(visibleColFrom(col + 1, 1), col);
      break;
    case Qt::Key_Home:
      col = colOr(visibleColFrom(0, 1), col);
      row = control ? FixedRows() : row;
      break;
    case Qt::Key_End:
      col = colOr(visibleColFrom(Cols() - 1, -1), col);
      row = control ? Rows() - 1 : row;
      break;
    default:
      return false;
  }
  *target = {std::clamp(row, FixedRows(), Rows() - 1), col};
  return true;
}

void FlexGrid::keyPressEvent(QKeyEvent* event) {
  Cell target{};
  if (!keyTarget(event, &target)) {
    event->ignore();  // Enter, Escape and the like belong to the window
    return;
  }
  if (event->modifiers() & Qt::ShiftModifier) {
    extendSelectionTo(target, Reveal::Cell);
  } else {
    moveCurrentTo(target, Reveal::Cell);
  }
}

void FlexGrid::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  model_->announcePendingChanges();
  mirrorIntoSelectionModel();
}

void FlexGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    table_look::applyRowHeight(this);
  }
}
