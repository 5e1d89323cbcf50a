// The address list: group filter, search and the entries not yet selected.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "store/address_query.h"
#include "main_window/form1.h"
#include "platform/flex_grid.h"
#include "store/entry_list.h"
#include "store/groups.h"
#include "store/module1.h"
#include "store/selection.h"

using Module1::db;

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
    return Module1::shown(list_.value(entry, field), list_.value(entry, entries::Field::Record), col);
  }

 private:
  const entries::EntryList& list_;
  std::vector<const entries::ListedEntry*> entries_;
};

}  // namespace

void Form1::groupset() {
  Combo1->clear();
  Combo1->addItem(QString());
  Combo1->addItems(groups::list(db));
  Combo1->addItem(address_query::kNoGroup);
  Combo1->addItem(address_query::kDuplicates);
  Combo1->setCurrentIndex(-1);
  if (!unwritable_) selection::clear(db);
}

void Form1::datdisp() {
  // The grid lets the shown entries go before the list may read the book again.
  MSFlexGrid1->Clear();
  format();
  std::vector<const entries::ListedEntry*> list = entryList_.listed(db, Combo1->currentText(), Text1->text());
  if (list.empty()) {
    MSFlexGrid1->setRows(2);
    Label1->setText(QStringLiteral("0件"));
    return;
  }
  const int count = int(list.size());
  Label1->setText(QString::number(count) + QStringLiteral("件"));
  MSFlexGrid1->setVisible(false);
  MSFlexGrid1->showRows(std::make_unique<ListedRows>(entryList_, std::move(list)));
  MSFlexGrid1->setCol(0);
  MSFlexGrid1->setRow(1);
  celset(1);
  MSFlexGrid1->setVisible(true);
}

void Form1::Combo1_Click() {
  Text1->clear();
  datdisp();
  celset(1);
}

void Form1::Command1_Click() {
  // Choosing the empty group here is no choice of the user's: the search text stays.
  Combo1->setCurrentIndex(0);
  datdisp();
  celset(1);
}
