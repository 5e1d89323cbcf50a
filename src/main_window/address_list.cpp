// The address list: group filter, search and the entries not yet selected.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "store/address_query.h"
#include "main_window/form1.h"
#include "platform/flex_grid.h"
#include "store/entries.h"
#include "store/groups.h"
#include "store/module1.h"
#include "store/selection.h"

using Module1::db;

namespace {

// Field positions of the address query.
enum Field { kId, kName, kAddress, kReading, kKey, kRecord };

}  // namespace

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
  Recordset list = entries::listed(db, Combo1->currentText(), Text1->text());
  if (list.Eof()) {
    MSFlexGrid1->setRows(2);
    Label1->setText(QStringLiteral("0件"));
    return;
  }
  list.MoveLast();
  const int count = list.RecordCount();
  MSFlexGrid1->setRows(count + 1);
  Label1->setText(QString::number(count) + QStringLiteral("件"));
  MSFlexGrid1->setVisible(false);
  list.MoveFirst();
  for (int row = 1; !list.Eof(); ++row, list.MoveNext()) {
    datset(list, row, 0, kName);
    datset(list, row, 1, kAddress);
    datset(list, row, 2, kId);
  }
  MSFlexGrid1->setCol(0);
  MSFlexGrid1->setRow(1);
  celset(1);
  MSFlexGrid1->setVisible(true);
}

// One cell from the current record, the name and address with their apostrophes put back.
void Form1::datset(const Recordset& list, int row, int column, int field) {
  const QVariant value = list.Fields(field);
  const QString text = column == 2 ? value.toString() : Module1::shown(value, list.Fields(kRecord), column);
  MSFlexGrid1->setTextMatrix(row, column, text);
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
