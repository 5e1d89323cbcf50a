// The selection list: entries picked from the address list, kept in クローン in the order added.
#include "main_window/main_window.h"
#include "platform/database.h"
#include "platform/flex_grid.h"
#include "store/apostrophe.h"
#include "store/selection.h"

// Adds the address-list rows fromRow..toRow (either order), top to bottom. One transaction:
// the same result as a statement at a time, without a disk sync per row.
void MainWindow::addToSelection(int fromRow, int toRow) {
  const int top = std::min(fromRow, toRow);
  const int bottom = std::max(fromRow, toRow);
  addressList->setVisible(false);
  {
    Database::Transaction transaction(book_);
    for (int row = top; row <= bottom; ++row) {
      const QString id = addressList->TextMatrix(row, 2);
      // The blank row of an empty list holds no entry.
      if (id.isEmpty()) continue;
      selection::add(book_, nextSelectionPosition_, id.toLongLong());
      ++nextSelectionPosition_;
    }
    transaction.commit();
  }
  addressList->setVisible(true);
}

void MainWindow::addSelectedClicked() {
  const int anchor = addressList->Row();
  addToSelection(anchor, addressList->RowSel());
  showSelection();
  showAddresses();
  selectAddressRow(anchor);
}

void MainWindow::addAllClicked() {
  addToSelection(1, addressList->Rows() - 1);
  showSelection();
  showAddresses();
  selectAddressRow(1);
  selectSelectionRow(0);
}

void MainWindow::removeSelectedClicked() {
  const int anchor = selectionList->Row();
  const int top = std::min(anchor, selectionList->RowSel());
  const int bottom = std::max(anchor, selectionList->RowSel());
  selectionList->setVisible(false);
  {
    Database::Transaction transaction(book_);
    for (int row = top; row <= bottom; ++row) {
      const QString id = selectionList->TextMatrix(row, 1);
      if (!id.isEmpty()) selection::remove(book_, id.toLongLong());
    }
    transaction.commit();
  }
  selectionList->setVisible(true);
  const int addressRow = addressList->Row();
  showSelection();
  showAddresses();
  selectAddressRow(addressRow);
  selectSelectionRow(anchor);
}

void MainWindow::removeAllClicked() {
  selection::clear(book_);
  showSelection();
  showAddresses();
  selectAddressRow(1);
}

void MainWindow::showSelection() {
  const std::vector<selection::Listed> listed = selection::listed(book_);
  selectionList->Clear();
  if (listed.empty()) {
    selectionList->setRows(1);
    return;
  }
  const int count = int(listed.size());
  selectionList->setRows(count);
  for (int row = 0; row < count; ++row) {
    const selection::Listed& entry = listed[size_t(row)];
    selectionList->setTextMatrix(row, 0, apostrophe::shown(entry.name, entry.record, 0));
    selectionList->setTextMatrix(row, 1, QString::number(entry.entryId));
  }
  selectSelectionRow(count);
}
