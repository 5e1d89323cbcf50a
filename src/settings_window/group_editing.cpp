// The group page: every add, rename and delete acts on the list at once and is recorded as a
// pending rename, which "Ｏ Ｋ" carries into the entries' keys.
#include <QDateTime>
#include <QLineEdit>

#include "platform/flex_grid.h"
#include "platform/ui_seams.h"
#include "settings_window/form6.h"
#include "store/module1.h"

using Module1::db;

void Form6::recordRename(const QString& oldName, const QString& newName) {
  pending_.record(db, oldName, newName, QDateTime::currentSecsSinceEpoch());
}

void Form6::renewLease() { pending_.renew(db, QDateTime::currentSecsSinceEpoch()); }

bool Form6::listIsEmpty() const { return MSFlexGrid1->Rows() == 1 && MSFlexGrid1->TextMatrix(0, 0).isEmpty(); }

QStringList Form6::listedGroups() const {
  QStringList names;
  for (int row = 0; row < MSFlexGrid1->Rows(); ++row)
    if (const QString name = MSFlexGrid1->TextMatrix(row, 0); !name.isEmpty()) names << name;
  return names;
}

void Form6::Command5_Click() {
  const QString name = Text1->text();
  if (name.isEmpty()) return;
  recordRename(name, name);
  edits_.push_back({group_edits::Edit::Add, name, QString()});
  if (!listIsEmpty()) {
    MSFlexGrid1->setRows(MSFlexGrid1->Rows() + 1);
    MSFlexGrid1->setRow(MSFlexGrid1->Rows() - 1);
  }
  MSFlexGrid1->setCellAlignment(FlexGrid::kAlignLeftCenter);
  MSFlexGrid1->setText(name);
  Text1->clear();
}

void Form6::Command6_Click() {
  const QString newName = Text1->text();
  if (newName.isEmpty() || listIsEmpty()) return;
  const QString current = MSFlexGrid1->Text();
  if (!seams::messages().ask(this, QStringLiteral("'") + current + QStringLiteral("'→'") + newName +
                                       QStringLiteral("'に変更します。よろしいですか。")))
    return;
  recordRename(current, newName);
  edits_.push_back({group_edits::Edit::Rename, current, newName});
  MSFlexGrid1->setText(newName);
  Text1->clear();
}

void Form6::Command7_Click() {
  if (listIsEmpty()) return;
  const QString current = MSFlexGrid1->Text();
  if (!seams::messages().ask(this, QStringLiteral("'") + current + QStringLiteral("'を削除します。よろしいですか。")))
    return;
  recordRename(current, QString());  // no name: deleted
  edits_.push_back({group_edits::Edit::Delete, current, QString()});
  const int rows = MSFlexGrid1->Rows();
  for (int row = MSFlexGrid1->Row() + 1; row < rows; ++row)
    MSFlexGrid1->setTextMatrix(row - 1, 0, MSFlexGrid1->TextMatrix(row, 0));
  if (rows > 1)
    MSFlexGrid1->setRows(rows - 1);
  else
    MSFlexGrid1->setTextMatrix(0, 0, QString());
  Text1->clear();
}

void Form6::Command1_Click() {
  const int row = MSFlexGrid1->Row();
  if (row == 0) return;
  edits_.push_back({group_edits::Edit::MoveUp, MSFlexGrid1->TextMatrix(row, 0), QString()});
  const QString above = MSFlexGrid1->TextMatrix(row - 1, 0);
  MSFlexGrid1->setTextMatrix(row - 1, 0, MSFlexGrid1->TextMatrix(row, 0));
  MSFlexGrid1->setTextMatrix(row, 0, above);
  rowset(row - 1);
}

void Form6::Command2_Click() {
  const int row = MSFlexGrid1->Row();
  if (row == MSFlexGrid1->Rows() - 1) return;
  edits_.push_back({group_edits::Edit::MoveDown, MSFlexGrid1->TextMatrix(row, 0), QString()});
  const QString below = MSFlexGrid1->TextMatrix(row + 1, 0);
  MSFlexGrid1->setTextMatrix(row + 1, 0, MSFlexGrid1->TextMatrix(row, 0));
  MSFlexGrid1->setTextMatrix(row, 0, below);
  rowset(row + 1);
}
