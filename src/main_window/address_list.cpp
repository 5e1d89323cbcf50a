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

void Form1::groupset() {
  Combo1->clear();
  Combo1->addItem(QString());
  Combo1->addItems(groups::list(db));
  Combo1->addItem(address_query::kNoGroup);
  Combo1->addItem(address_query::kDuplicates);
  Combo1->setCurrentIndex(-1);
  selection::clear(db);
}

void Form1::datdisp() {
  MSFlexGrid1->Clear();
  format();
  const std::vector<const entries::ListedEntry*> list = entryList_.listed(db, Combo1->currentText(), Text1->text());
  if (list.empty()) {
    MSFlexGrid1->setRows(2);
    Label1->setText(QStringLiteral("0件"));
    return;
  }
  const int count = int(list.size());
  MSFlexGrid1->setRows(count + 1);
  Label1->setText(QString::number(count) + QStringLiteral("件"));
  MSFlexGrid1->setVisible(false);
  for (int row = 1; row <= count; ++row) datset(*list[size_t(row - 1)], row);
  MSFlexGrid1->setCol(0);
  MSFlexGrid1->setRow(1);
  celset(1);
  MSFlexGrid1->setVisible(true);
}

// One row of the list, the name and address with their apostrophes put back.
void Form1::datset(const entries::ListedEntry& entry, int row) {
  MSFlexGrid1->setTextMatrix(row, 0, Module1::shown(entry.name, entry.record, 0));
  MSFlexGrid1->setTextMatrix(row, 1, Module1::shown(entry.address, entry.record, 1));
  MSFlexGrid1->setTextMatrix(row, 2, QString::number(entry.id));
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
