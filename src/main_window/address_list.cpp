// The address list: group filter, search and the entries not yet selected.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "platform/database.h"
#include "platform/row_list.h"
#include "platform/ui_seams.h"
#include "store/address_query.h"
#include "main_window/main_window.h"
#include "main_window/address_list_model.h"
#include "store/entries.h"
#include "store/entry_list.h"
#include "store/entry_removal.h"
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

namespace {

QString fullWidth(QString digits) {
  for (QChar& digit : digits) digit = QChar(digit.unicode() - u'0' + u'０');
  return digits;
}

}  // namespace

void MainWindow::deleteSelectedClicked() {
  const std::vector<int> rows = addressList->selectedRows();
  if (rows.empty()) return;
  QString question = QStringLiteral("データを") + fullWidth(QString::number(rows.size())) +
                     QStringLiteral("件削除します。よろしいですか。");
  if (rows.size() == 1)
    question.prepend(addressRows_->index(rows[0], AddressListModel::kName).data().toString() + QStringLiteral(" <") +
                     addressRows_->index(rows[0], AddressListModel::kAddress).data().toString() +
                     QStringLiteral(">\n"));
  if (!seams::messages().ask(this, question)) return;
  // An entry the duplicate check showed may be selected too: it leaves the selection with the book.
  QVariantList ids;
  for (const int row : rows) ids << addressRows_->entryId(row);
  entries::removeAsOneStep(book_, ids);
  showSelection();
  showAddresses();
  selectAddressRow(rows.front());
}
