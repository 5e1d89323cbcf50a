// The group page: every add, rename and delete acts on the list at once and is recorded as a
// pending rename, which "Ｏ Ｋ" carries into the entries' keys.
#include <QDateTime>
#include <QLineEdit>

#include "platform/database.h"
#include "platform/flex_grid.h"
#include "platform/ui_seams.h"
#include "settings_window/settings_window.h"

void SettingsWindow::recordRename(const QString& oldName, const QString& newName) {
  pending_.record(book_, oldName, newName, QDateTime::currentSecsSinceEpoch());
}

void SettingsWindow::renewLease() { pending_.renew(book_, QDateTime::currentSecsSinceEpoch()); }

bool SettingsWindow::listIsEmpty() const { return groupList->Rows() == 1 && groupList->TextMatrix(0, 0).isEmpty(); }

QStringList SettingsWindow::listedGroups() const {
  QStringList names;
  for (int row = 0; row < groupList->Rows(); ++row)
    if (const QString name = groupList->TextMatrix(row, 0); !name.isEmpty()) names << name;
  return names;
}

void SettingsWindow::addGroupClicked() {
  const QString name = groupNameBox->text();
  if (name.isEmpty()) return;
  recordRename(name, name);
  edits_.push_back({group_edits::Edit::Add, name, QString()});
  if (!listIsEmpty()) {
    groupList->setRows(groupList->Rows() + 1);
    groupList->setRow(groupList->Rows() - 1);
  }
  groupList->setCellAlignment(FlexGrid::kAlignLeftCenter);
  groupList->setText(name);
  groupNameBox->clear();
}

void SettingsWindow::renameGroupClicked() {
  const QString newName = groupNameBox->text();
  if (newName.isEmpty() || listIsEmpty()) return;
  const QString current = groupList->Text();
  if (!seams::messages().ask(this, QStringLiteral("'") + current + QStringLiteral("'→'") + newName +
                                       QStringLiteral("'に変更します。よろしいですか。")))
    return;
  recordRename(current, newName);
  edits_.push_back({group_edits::Edit::Rename, current, newName});
  groupList->setText(newName);
  groupNameBox->clear();
}

void SettingsWindow::deleteGroupClicked() {
  if (listIsEmpty()) return;
  const QString current = groupList->Text();
  if (!seams::messages().ask(this, QStringLiteral("'") + current + QStringLiteral("'を削除します。よろしいですか。")))
    return;
  recordRename(current, QString());  // no name: deleted
  edits_.push_back({group_edits::Edit::Delete, current, QString()});
  const int rows = groupList->Rows();
  for (int row = groupList->Row() + 1; row < rows; ++row)
    groupList->setTextMatrix(row - 1, 0, groupList->TextMatrix(row, 0));
  if (rows > 1)
    groupList->setRows(rows - 1);
  else
    groupList->setTextMatrix(0, 0, QString());
  groupNameBox->clear();
}

void SettingsWindow::moveUpClicked() {
  const int row = groupList->Row();
  if (row == 0) return;
  edits_.push_back({group_edits::Edit::MoveUp, groupList->TextMatrix(row, 0), QString()});
  const QString above = groupList->TextMatrix(row - 1, 0);
  groupList->setTextMatrix(row - 1, 0, groupList->TextMatrix(row, 0));
  groupList->setTextMatrix(row, 0, above);
  selectGroupRow(row - 1);
}

void SettingsWindow::moveDownClicked() {
  const int row = groupList->Row();
  if (row == groupList->Rows() - 1) return;
  edits_.push_back({group_edits::Edit::MoveDown, groupList->TextMatrix(row, 0), QString()});
  const QString below = groupList->TextMatrix(row + 1, 0);
  groupList->setTextMatrix(row + 1, 0, groupList->TextMatrix(row, 0));
  groupList->setTextMatrix(row, 0, below);
  selectGroupRow(row + 1);
}
