#pragma once
// The address list's rows: the entries the kept list picked, read from it only for the cells the
// view asks for. The entries are the kept list's own; the model holds pointers, never copies.
#include <QAbstractTableModel>
#include <vector>

#include "store/entry_list.h"

class AddressListModel : public QAbstractTableModel {
 public:
  enum Column { kName, kAddress, kId, kColumns };
  // What a sort orders by: names by their reading and addresses as the list's own order compares
  // texts (kana type, width and letter case folded), IDs as numbers.
  static constexpr int kSortRole = Qt::UserRole;
  static constexpr int kEntryIdRole = Qt::UserRole + 1;

  explicit AddressListModel(const entries::EntryList& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Sorts the rows by a column, and every later show() alike; column -1 shows them as the list
  // gives them.
  void sort(int column, Qt::SortOrder order) override;

  // The rows to show; they stay valid until the list is asked for entries again, so the view
  // lets them go (clear) before that.
  void show(std::vector<const entries::ListedEntry*> rows);
  void clear();
  // The entry ID of a row, or an empty text when there is no such row.
  QString entryId(int row) const;
  // The rows, ascending, of the entries with these IDs that are shown.
  std::vector<int> rowsOf(std::vector<qint64> entryIds) const;

 private:
  QString text(const entries::ListedEntry& entry, int col) const;
  void arrange(std::vector<const entries::ListedEntry*>& rows) const;

  const entries::EntryList& list_;
  std::vector<const entries::ListedEntry*> rows_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};
