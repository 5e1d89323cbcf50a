// "グループリカバリ": groups that entries still carry but the list lacks are put back.
#include <QPushButton>

#include "platform/flex_grid.h"
#include "settings_window/form6.h"
#include "store/entries.h"
#include "store/module1.h"

using Module1::db;

void Form6::Command8_Click() {
  for (Recordset keys = entries::keys(db); !keys.Eof(); keys.MoveNext()) {
    const QString key = keys.text(0);
    // Only text followed by "/" is a name; the no-group key " " yields none, and an empty
    // piece is no name either.
    qsizetype start = 0;
    for (qsizetype slash = key.indexOf(QLatin1Char('/')); slash >= 0; slash = key.indexOf(QLatin1Char('/'), start)) {
      if (slash > start) insch(key.mid(start, slash - start));
      start = slash + 1;
    }
  }
  Command8->setEnabled(false);
}

void Form6::insch(const QString& name) {
  for (int row = 0; row < MSFlexGrid1->Rows(); ++row)
    if (MSFlexGrid1->TextMatrix(row, 0) == name) return;
  edits_.push_back({group_edits::Edit::Add, name, QString()});
  if (!listIsEmpty()) MSFlexGrid1->setRows(MSFlexGrid1->Rows() + 1);
  MSFlexGrid1->setRow(MSFlexGrid1->Rows() - 1);
  MSFlexGrid1->setCellAlignment(FlexGrid::kAlignLeftCenter);
  MSFlexGrid1->setText(name);
}
