#include "main_window/address_list_model.h"

#include <algorithm>

#include "platform/jet_like.h"
#include "store/apostrophe.h"

AddressListModel::AddressListModel(const entries::EntryList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

int AddressListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int AddressListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant AddressListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const entries::ListedEntry& entry = *rows_[size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return text(entry, index.column());
    case Qt::TextAlignmentRole:
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    case kSortRole:
      if (index.column() == kId) return entry.id;
      return jet::fold(
          list_.value(entry, index.column() == kName ? entries::Field::Reading : entries::Field::Address).toString());
    case kEntryIdRole:
      return entry.id;
    default:
      return {};
  }
}

QVariant AddressListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // A first click on a heading sorts upwards.
  if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole) return int(Qt::AscendingOrder);
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kName:
      return QStringLiteral("名前");
    case kAddress:
      return QStringLiteral("メールアドレス");
    case kId:
      return QStringLiteral("ID");
    default:
      return {};
  }
}

Qt::ItemFlags AddressListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void AddressListModel::sort(int column, Qt::SortOrder order) {
  sortColumn_ = column;
  sortOrder_ = order;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The selection and the current row follow their entries to their new rows.
  const QModelIndexList before = persistentIndexList();
  std::vector<const entries::ListedEntry*> entryOf;                  // by persistent index
  std::vector<std::pair<const entries::ListedEntry*, int>> newRows;  // by entry
  for (const QModelIndex& index : before) {
    entryOf.push_back(rows_[size_t(index.row())]);
    newRows.emplace_back(entryOf.back(), -1);
  }
  std::ranges::sort(newRows);
  arrange(rows_);
  for (int row = 0; row < rowCount() && !newRows.empty(); ++row) {
    auto found = std::ranges::lower_bound(newRows, std::pair(rows_[size_t(row)], -1));
    for (; found != newRows.end() && found->first == rows_[size_t(row)]; ++found) found->second = row;
  }
  QModelIndexList after;
  for (qsizetype i = 0; i < before.size(); ++i) {
    const auto found = std::ranges::lower_bound(newRows, std::pair(entryOf[size_t(i)], -1));
    after << before[i].sibling(found->second, before[i].column());
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void AddressListModel::show(std::vector<const entries::ListedEntry*> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  arrange(rows_);
  endResetModel();
}

void AddressListModel::arrange(std::vector<const entries::ListedEntry*>& rows) const {
  static constexpr entries::SortKey kKeys[] = {entries::SortKey::Reading, entries::SortKey::Address,
                                               entries::SortKey::Id};
  if (sortColumn_ >= 0 && sortColumn_ < kColumns)
    list_.sort(rows, kKeys[sortColumn_], sortOrder_ == Qt::DescendingOrder);
}

void AddressListModel::clear() { show({}); }

QString AddressListModel::entryId(int row) const {
  return row >= 0 && row < rowCount() ? QString::number(rows_[size_t(row)]->id) : QString();
}

std::vector<int> AddressListModel::rowsOf(std::vector<qint64> entryIds) const {
  std::ranges::sort(entryIds);
  std::vector<int> rows;
  for (int row = 0; row < rowCount(); ++row)
    if (std::ranges::binary_search(entryIds, rows_[size_t(row)]->id)) rows.push_back(row);
  return rows;
}

// The name and address with their apostrophes put back.
QString AddressListModel::text(const entries::ListedEntry& entry, int col) const {
  if (col == kId) return QString::number(entry.id);
  const auto field = col == kName ? entries::Field::Name : entries::Field::Address;
  return apostrophe::shown(list_.value(entry, field), list_.value(entry, entries::Field::Record), col);
}
