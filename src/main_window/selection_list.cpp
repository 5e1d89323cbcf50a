// The selection list: entries picked from the address list, kept in クローン in the order added.
#include <numeric>

#include "main_window/main_window.h"
#include "platform/database.h"
#include "main_window/address_list_model.h"
#include "main_window/selection_list_model.h"
#include "platform/row_list.h"
#include "store/selection.h"

// Adds the address-list rows in the order given. One transaction: the same result as a
// statement at a time, without a disk sync per row.
void MainWindow::addToSelection(const std::vector<int>& rows) {
  std::vector<qint64> entryIds;
  entryIds.reserve(rows.size());
  for (const int row : rows) entryIds.push_back(addressRows_->entryId(row).toLongLong());
  Database::Transaction transaction(book_);
  selection::add(book_, nextSelectionPosition_, entryIds);
  transaction.commit();
  nextSelectionPosition_ += qint64(entryIds.size());
}

void MainWindow::addSelectedClicked() {
  const std::vector<int> rows = addressList->selectedRows();
  addToSelection(rows);
  showSelection();
  showAddresses();
  if (rows.empty()) return;
  // The entry after the first one taken comes to its place; the ones taken show where they went.
  selectAddressRow(rows.front());
  const int added = int(rows.size());
  std::vector<int> lastRows(rows.size());
  std::iota(lastRows.begin(), lastRows.end(), selectionRows_->rowCount() - added);
  selectionList->selectRows(lastRows, lastRows.back());
}

void MainWindow::addAllClicked() {
  std::vector<int> rows(size_t(addressRows_->rowCount()));
  std::iota(rows.begin(), rows.end(), 0);
  addToSelection(rows);
  showSelection();
  showAddresses();
  selectAddressRow(0);
  selectSelectionRow(0);
}

void MainWindow::removeSelectedClicked() {
  const std::vector<int> rows = selectionList->selectedRows();
  if (rows.empty()) return;
  std::vector<qint64> entryIds;
  {
    Database::Transaction transaction(book_);
    for (const int row : rows) {
      entryIds.push_back(selectionRows_->entryId(row).toLongLong());
      selection::remove(book_, entryIds.back());
    }
    transaction.commit();
  }
  const int addressRow = addressList->currentRow();
  showSelection();
  showAddresses();
  // The entries that went back show where they are, as far as the list's choice shows them.
  const std::vector<int> returned = addressRows_->rowsOf(std::move(entryIds));
  if (returned.empty())
    selectAddressRow(addressRow);
  else
    addressList->selectRows(returned, returned.front());
  selectSelectionRow(rows.front());
}

void MainWindow::removeAllClicked() {
  selection::clear(book_);
  showSelection();
  showAddresses();
  selectAddressRow(0);
}

void MainWindow::showSelection() {
  selectionRows_->show(selection::listed(book_, entryList_));
  selectSelectionRow(selectionRows_->rowCount() - 1);
}
