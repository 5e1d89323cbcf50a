// The address list: group filter, search and the entries not yet selected.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "platform/database.h"
#include "store/address_query.h"
#include "main_window/main_window.h"
#include "main_window/address_list_model.h"
#include "store/entry_list.h"
#include "store/groups.h"
#include "store/selection.h"

void MainWindow::fillGroupFilter() {
  groupFilter->clear();
  groupFilter->addItem(QString());
  groupFilter->addItems(groups::list(book_));
  groupFilter->addItem(address_query::kNoGroup);
  groupFilter->addItem(address_query::kDuplicates);
  groupFilter->setCurrentIndex(-1);
  if (!unwritable_) selection::clear(book_);
}

void MainWindow::showAddresses() {
  // The list lets the shown entries go before the kept list may read the book again.
  addressRows_->clear();
  std::vector<const entries::ListedEntry*> list =
      entryList_.listed(book_, groupFilter->currentText(), searchBox->text());
  rowCount->setText(QString::number(list.size()) + QStringLiteral("件"));
  addressRows_->show(std::move(list));
  selectAddressRow(0);
}

void MainWindow::groupChosen() {
  // A choice made while typing pauses wins over the search typed before it.
  searchPause_->stop();
  searchBox->clear();
  showAddresses();
  selectAddressRow(0);
}

void MainWindow::searchClicked() {
  searchPause_->stop();
  // Choosing the empty group here is no choice of the user's: the search text stays.
  groupFilter->setCurrentIndex(0);
  showAddresses();
  selectAddressRow(0);
}
