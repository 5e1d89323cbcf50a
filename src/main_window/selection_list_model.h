#pragma once
// The selection list's rows: the selected entries in the order they were added.
#include <QAbstractTableModel>
#include <vector>

#include "store/selection.h"

class SelectionListModel : public QAbstractTableModel {
 public:
  enum Column { kName, kId, kColumns };
  // What a sort orders by: the position an entry was added at, in every column.
  static constexpr int kSortRole = Qt::UserRole;
  static constexpr int kEntryIdRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void show(std::vector<selection::Listed> rows);
  // The entry ID of a row, or an empty text when there is no such row.
  QString entryId(int row) const;

 private:
  std::vector<selection::Listed> rows_;
};
