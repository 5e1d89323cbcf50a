#pragma once
// The main window's lists as a test reads and picks them: cells through the list's model, rows
// through the view's selection model, as clicks would pick them. Rows count from 0.
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QStringList>
#include <algorithm>

namespace list_cells {

inline int rows(const QAbstractItemView* list) { return list->model()->rowCount(); }

// Empty for a cell that is not there.
inline QString text(const QAbstractItemView* list, int row, int col) {
  return list->model()->index(row, col).data().toString();
}

inline QStringList column(const QAbstractItemView* list, int col) {
  QStringList texts;
  for (int row = 0; row < rows(list); ++row) texts << text(list, row, col);
  return texts;
}

// Makes `from` the current row and selects the rows from..to (either order).
inline void select(QAbstractItemView* list, int from, int to) {
  QItemSelectionModel* selection = list->selectionModel();
  const QAbstractItemModel* model = list->model();
  const int last = model->columnCount() - 1;
  selection->setCurrentIndex(model->index(from, 0), QItemSelectionModel::NoUpdate);
  selection->select(QItemSelection(model->index(std::min(from, to), 0), model->index(std::max(from, to), last)),
                    QItemSelectionModel::ClearAndSelect);
}

inline void select(QAbstractItemView* list, int row) { select(list, row, row); }

}  // namespace list_cells
