// The address list: group filter, search and the entries not yet selected.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "platform/database.h"
#include "store/apostrophe.h"
#include "store/address_query.h"
#include "main_window/main_window.h"
#include "platform/flex_grid.h"
#include "store/entry_list.h"
#include "store/groups.h"
#include "store/selection.h"

namespace {

// The listed entries as the grid shows them, read from the kept list only for the rows drawn:
// the name and address with their apostrophes put back, and the ID.
class ListedRows : public FlexGridRows {
 public:
  ListedRows(const entries::EntryList& list, std::vector<const entries::ListedEntry*> entries)
      : list_(list), entries_(std::move(entries)) {}

  int count() const override { return int(entries_.size()); }

  QString text(int row, int col) const override {
    const entries::ListedEntry& entry = *entries_[size_t(row)];
    if (col == 2) return QString::number(entry.id);
    const auto field = col == 0 ? entries::Field::Name : entries::Field::Address;
    return apostrophe::shown(list_.value(entry, field), list_.value(entry, entries::Field::Record), col);
  }

 private:
  const entries::EntryList& list_;
  std::vector<const entries::ListedEntry*> entries_;
};

}  // namespace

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
  // The grid lets the shown entries go before the list may read the book again.
  addressList->Clear();
  setAddressHeadings();
  std::vector<const entries::ListedEntry*> list =
      entryList_.listed(book_, groupFilter->currentText(), searchBox->text());
  if (list.empty()) {
    addressList->setRows(2);
    rowCount->setText(QStringLiteral("0件"));
    return;
  }
  const int count = int(list.size());
  rowCount->setText(QString::number(count) + QStringLiteral("件"));
  addressList->setVisible(false);
  addressList->showRows(std::make_unique<ListedRows>(entryList_, std::move(list)));
  addressList->setCol(0);
  addressList->setRow(1);
  selectAddressRow(1);
  addressList->setVisible(true);
}

void MainWindow::groupChosen() {
  searchBox->clear();
  showAddresses();
  selectAddressRow(1);
}

void MainWindow::searchClicked() {
  // Choosing the empty group here is no choice of the user's: the search text stays.
  groupFilter->setCurrentIndex(0);
  showAddresses();
  selectAddressRow(1);
}
