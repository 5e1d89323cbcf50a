// The address list: group filter, search and the entries not yet selected.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "main_window/address_query.h"
#include "main_window/form1.h"
#include "platform/flex_grid.h"
#include "store/module1.h"

using Module1::db;
using Module1::rs;

namespace {

// Field positions of the address query.
enum Field { kId, kName, kAddress, kReading, kKey, kRecord };

}  // namespace

void Form1::groupset() {
  Combo1->clear();
  Combo1->addItem(QString());
  rs = db.openRecordset(QStringLiteral("SELECT キー,ID FROM コード WHERE 区分 = 'メール' ORDER BY ID ;"));
  while (!rs.Eof()) {
    Combo1->addItem(rs.text(0));
    rs.MoveNext();
  }
  Combo1->addItem(address_query::kNoGroup);
  Combo1->addItem(address_query::kDuplicates);
  Combo1->setCurrentIndex(-1);
  db.execute(QStringLiteral("DELETE FROM クローン ;"));
}

void Form1::datdisp() {
  MSFlexGrid1->Clear();
  format();
  const address_query::Query query = address_query::build(Combo1->currentText(), Text1->text());
  // The previous result goes first, so two full lists are never held at once.
  rs = Recordset();
  rs = db.openRecordset(query.sql, query.values);
  if (rs.Eof()) {
    MSFlexGrid1->setRows(2);
    Label1->setText(QStringLiteral("0件"));
    return;
  }
  rs.MoveLast();
  const int count = rs.RecordCount();
  MSFlexGrid1->setRows(count + 1);
  Label1->setText(QString::number(count) + QStringLiteral("件"));
  MSFlexGrid1->setVisible(false);
  rs.MoveFirst();
  for (int row = 1; !rs.Eof(); ++row, rs.MoveNext()) {
    datset(row, 0, kName);
    datset(row, 1, kAddress);
    datset(row, 2, kId);
  }
  MSFlexGrid1->setCol(0);
  MSFlexGrid1->setRow(1);
  celset(1);
  MSFlexGrid1->setVisible(true);
}

// One cell from the current record, the name and address with their apostrophes put back.
void Form1::datset(int row, int column, int field) {
  const QVariant value = rs.Fields(field);
  const QString text = column == 2 ? value.toString() : Module1::shown(value, rs.Fields(kRecord), column);
  MSFlexGrid1->setTextMatrix(row, column, text);
}

void Form1::Combo1_Click() {
  // The search itself selects the empty group; that must not undo the search.
  if (Label2 == QLatin1String("Search")) {
    Label2.clear();
    return;
  }
  Text1->clear();
  datdisp();
  celset(1);
}

void Form1::Command1_Click() {
  Label2 = QStringLiteral("Search");
  Combo1->setCurrentIndex(0);
  Combo1_Click();
  datdisp();
  celset(1);
}
