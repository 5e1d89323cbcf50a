#include "platform/row_list.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <algorithm>

#include "platform/look.h"
#include "platform/table_look.h"

RowList::RowList(QWidget* parent) : QTableView(parent) {
  table_look::setUp(this);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Always there, so that the columns keep their widths when the rows come to fill a page or
  // leave it, and a click that changes the rows lays out nothing else.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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

std::vector<int> RowList::selectedRows() const {
  std::vector<int> rows;
  if (!selectionModel()) return rows;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  std::ranges::sort(rows);
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty() && currentRow() >= 0) rows.push_back(currentRow());
  return rows;
}

void RowList::selectOnly(int row) {
  if (!model() || model()->rowCount() == 0) return;
  const QModelIndex index = model()->index(std::clamp(row, 0, model()->rowCount() - 1), 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void RowList::selectRows(const std::vector<int>& rows, int current) {
  if (!model()) return;
  // Runs of rows as one range each: a large selection stays a few ranges.
  QItemSelection selection;
  const int last = model()->columnCount() - 1;
  for (size_t first = 0, end; first < rows.size(); first = end) {
    for (end = first + 1; end < rows.size() && rows[end] == rows[end - 1] + 1;) ++end;
    selection.select(model()->index(rows[first], 0), model()->index(rows[end - 1], last));
  }
  const QModelIndex index = model()->index(current, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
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
