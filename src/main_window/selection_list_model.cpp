#include "main_window/selection_list_model.h"

#include "store/apostrophe.h"

int SelectionListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int SelectionListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant SelectionListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const selection::Listed& entry = rows_[size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return index.column() == kId ? QString::number(entry.entryId) : apostrophe::shown(entry.name, entry.record, 0);
    case Qt::TextAlignmentRole:
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    case kSortRole:
      return entry.position;
    case kEntryIdRole:
      return entry.entryId;
    default:
      return {};
  }
}

Qt::ItemFlags SelectionListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void SelectionListModel::show(std::vector<selection::Listed> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

QString SelectionListModel::entryId(int row) const {
  return row >= 0 && row < rowCount() ? QString::number(rows_[size_t(row)].entryId) : QString();
}
