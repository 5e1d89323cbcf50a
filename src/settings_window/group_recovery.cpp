// "グループリカバリ": groups that entries still carry but the list lacks are put back.
#include <QPushButton>

#include "platform/database.h"
#include "platform/flex_grid.h"
#include "settings_window/settings_window.h"
#include "store/entries.h"

void SettingsWindow::recoverGroupsClicked() {
  for (const QString& key : entries::keys(book_)) {
    // Only text followed by "/" is a name; the no-group key " " yields none, and an empty
    // piece is no name either.
    qsizetype start = 0;
    for (qsizetype slash = key.indexOf(QLatin1Char('/')); slash >= 0; slash = key.indexOf(QLatin1Char('/'), start)) {
      if (slash > start) insertRecoveredGroup(key.mid(start, slash - start));
      start = slash + 1;
    }
  }
  recoverGroupsButton->setEnabled(false);
}

void SettingsWindow::insertRecoveredGroup(const QString& name) {
  for (int row = 0; row < groupList->Rows(); ++row)
    if (groupList->TextMatrix(row, 0) == name) return;
  edits_.push_back({group_edits::Edit::Add, name, QString()});
  if (!listIsEmpty()) groupList->setRows(groupList->Rows() + 1);
  groupList->setRow(groupList->Rows() - 1);
  groupList->setCellAlignment(FlexGrid::kAlignLeftCenter);
  groupList->setText(name);
}
