// The address list: group filter, search and the entries not yet selected.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "main_window/form1.h"
#include "platform/flex_grid.h"
#include "store/module1.h"

using Module1::db;
using Module1::rs;

namespace {

const QString kNoGroup = QStringLiteral("未グループ");
const QString kDuplicates = QStringLiteral("重複チェック");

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
  Combo1->addItem(kNoGroup);
  Combo1->addItem(kDuplicates);
  Combo1->setCurrentIndex(-1);
  db.execute(QStringLiteral("DELETE FROM クローン ;"));
}

// Entries not in the selection, by group or search text, in reading order. Pattern characters
// in a group name or search text keep their meaning; values are bound.
QString Form1::addressQuery(QVariantList& values) const {
  const QString group = Combo1->currentText();
  if (group == kDuplicates) {
    // Mail addresses are compared without letter case in practice.
    return QStringLiteral(
        "SELECT メール.ID, メール.名前, メール.アドレス, メール.ふりがな, メール.キー, メール.予備２ FROM メール "
        "WHERE lower(メール.アドレス) IN (SELECT lower(アドレス) FROM メール GROUP BY lower(アドレス) HAVING Count(*)>1) "
        "ORDER BY lower(メール.アドレス), メール.ID ;");
  }
  QString sql = QStringLiteral(
      "SELECT メール.ID, メール.名前, メール.アドレス, メール.ふりがな, メール.キー, メール.予備２ FROM メール "
      "LEFT JOIN クローン ON メール.ID = クローン.ID2 WHERE クローン.ID2 IS NULL");
  const QString search = Text1->text();
  if (!search.isEmpty()) {
    sql += QStringLiteral(
        " AND (jet_like('*' || ?1 || '*', メール.名前) OR jet_like('*' || ?1 || '*', メール.アドレス)"
        " OR jet_like('*' || ?1 || '*', メール.ふりがな))");
    values << search;
  } else if (group == kNoGroup) {
    sql += QStringLiteral(" AND jet_like('* *', メール.キー)");
  } else if (!group.isEmpty()) {
    sql += QStringLiteral(" AND jet_like('*' || ? || '/*', メール.キー)");
    values << group;
  }
  return sql + QStringLiteral(
                   " ORDER BY メール.ふりがな COLLATE READING, メール.名前 COLLATE READING,"
                   " メール.アドレス COLLATE READING ;");
}

void Form1::datdisp() {
  MSFlexGrid1->Clear();
  format();
  QVariantList values;
  rs = db.openRecordset(addressQuery(values), values);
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
