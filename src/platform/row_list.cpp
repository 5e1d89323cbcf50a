#include "platform/row_list.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <algorithm>

#include "platform/look.h"
#include "platform/table_look.h"

RowList::RowList(QWidget* parent) : QTableView(parent) {
  table_look::setUp(this);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
}

void RowList::setColumnTwips(int col, int twips) {
  setColumnHidden(col, twips == 0);
  if (twips > 0) setColumnWidth(col, look::px(twips));
  if (col != fillColumn_) table_look::fitFillColumn(this, fillColumn_);
}

void RowList::setFillColumn(int col) {
  fillColumn_ = col;
  table_look::fitFillColumn(this, fillColumn_);
}

void RowList::setGridLineColor(const QColor& color) { table_look::setGridLineColor(this, color); }

void RowList::keepSelectionColors() {
  QPalette colors = palette();
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    colors.setColor(QPalette::Inactive, role, colors.color(QPalette::Active, role));
  setPalette(colors);
}

int RowList::currentRow() const { return selectionModel() ? selectionModel()->currentIndex().row() : -1; }

std::pair<int, int> RowList::selectedRows() const {
  const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
  if (rows.isEmpty()) return {currentRow(), currentRow()};
  const auto [top, bottom] = std::minmax_element(
      rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  return {top->row(), bottom->row()};
}

void RowList::selectOnly(int row) {
  if (!model() || model()->rowCount() == 0) return;
  const QModelIndex index = model()->index(std::clamp(row, 0, model()->rowCount() - 1), 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void RowList::updateGeometries() {
  table_look::fitFillColumn(this, fillColumn_);
  QTableView::updateGeometries();
}

void RowList::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) table_look::applyRowHeight(this);
}
