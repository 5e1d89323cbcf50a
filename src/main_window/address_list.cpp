// The address list: group filter, search and the list of entries not yet selected.
#include <QComboBox>
#include <QLineEdit>

#include "main_window/form1.h"
#include "platform/flex_grid.h"
#include "store/module1.h"

using Module1::db;
using Module1::rs;

void Form1::groupset() {
  Combo1->clear();
  Combo1->addItem(QString());
  rs = db.openRecordset(QStringLiteral("SELECT キー,ID FROM コード WHERE 区分 = 'メール' ORDER BY ID ;"));
  while (!rs.Eof()) {
    Combo1->addItem(rs.text(0));
    rs.MoveNext();
  }
  Combo1->addItem(QStringLiteral("未グループ"));
  Combo1->addItem(QStringLiteral("重複チェック"));
  Combo1->setCurrentIndex(-1);
  db.execute(QStringLiteral("DELETE FROM クローン ;"));
}

void Form1::datdisp() {
  // Filled by the address list work; until then the list stays empty.
}
