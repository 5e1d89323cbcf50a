// The refreshes other windows ask for after they changed the book.
#include <QComboBox>

#include "main_window/main_window.h"
#include "main_window/address_list_model.h"
#include "platform/row_list.h"

QString MainWindow::currentEntryId() const { return addressRows_->entryId(addressList->currentRow()); }

void MainWindow::refreshAfterStore(bool keepRow) {
  const int row = addressList->currentRow();
  showAddresses();
  if (keepRow) selectAddressRow(row);
  // The choice is found again by its name: a group added in the editor moves the entries after
  // it ("未グループ", "重複チェック") down the list.
  const bool chosen = groupFilter->currentIndex() >= 0;
  const QString choice = groupFilter->currentText();
  fillGroupFilter();
  const int index = chosen ? groupFilter->findText(choice) : -1;
  groupFilter->setCurrentIndex(index);
  // Choosing the group again counts as the user's choice: the list is filtered by it.
  if (index >= 0) groupChosen();
}

void MainWindow::refreshAll() {
  const int row = addressList->currentRow();
  fillGroupFilter();
  showAddresses();
  selectAddressRow(row);
}
