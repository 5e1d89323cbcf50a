// The selection list: entries picked from the address list, kept in クローン in the order added.
#include <algorithm>

#include "main_window/main_window.h"
#include "platform/database.h"
#include "main_window/address_list_model.h"
#include "main_window/selection_list_model.h"
#include "platform/row_list.h"
#include "store/selection.h"

// Adds the address-list rows top..bottom, top to bottom. One transaction: the same result as a
// statement at a time, without a disk sync per row.
void MainWindow::addToSelection(int top, int bottom) {
  Database::Transaction transaction(book_);
  for (int row = std::max(top, 0); row <= bottom; ++row) {
    selection::add(book_, nextSelectionPosition_, addressRows_->entryId(row).toLongLong());
    ++nextSelectionPosition_;
  }
  transaction.commit();
}

void MainWindow::addSelectedClicked() {
  const auto [top, bottom] = addressList->selectedRows();
  addToSelection(top, bottom);
  showSelection();
  showAddresses();
  // The entry after the ones taken comes to their place.
  selectAddressRow(top);
}

void MainWindow::addAllClicked() {
  addToSelection(0, addressRows_->rowCount() - 1);
  showSelection();
  showAddresses();
  selectAddressRow(0);
  selectSelectionRow(0);
}

void MainWindow::removeSelectedClicked() {
  const auto [top, bottom] = selectionList->selectedRows();
  {
    Database::Transaction transaction(book_);
    for (int row = std::max(top, 0); row <= bottom; ++row)
      selection::remove(book_, selectionRows_->entryId(row).toLongLong());
    transaction.commit();
  }
  const int addressRow = addressList->currentRow();
  showSelection();
  showAddresses();
  selectAddressRow(addressRow);
  selectSelectionRow(top);
}

void MainWindow::removeAllClicked() {
  selection::clear(book_);
  showSelection();
  showAddresses();
  selectAddressRow(0);
}

void MainWindow::showSelection() {
  selectionRows_->show(selection::listed(book_));
  selectSelectionRow(selectionRows_->rowCount() - 1);
}
