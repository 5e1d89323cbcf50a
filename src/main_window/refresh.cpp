// The refreshes other windows ask for after they changed the book.
#include <QComboBox>

#include "main_window/form1.h"
#include "platform/flex_grid.h"

QString Form1::currentEntryId() const { return MSFlexGrid1->TextMatrix(MSFlexGrid1->Row(), 2); }

void Form1::refreshAfterStore(bool keepRow) {
  const int row = MSFlexGrid1->Row();
  datdisp();
  if (keepRow) celset(row);
  // The choice is found again by its name: a group added in the editor moves the entries after
  // it ("未グループ", "重複チェック") down the list.
  const bool chosen = Combo1->currentIndex() >= 0;
  const QString choice = Combo1->currentText();
  groupset();
  const int index = chosen ? Combo1->findText(choice) : -1;
  Combo1->setCurrentIndex(index);
  // Choosing the group again counts as the user's choice: the list is filtered by it.
  if (index >= 0) Combo1_Click();
}

void Form1::refreshAll() {
  const int row = MSFlexGrid1->Row();
  groupset();
  datdisp();
  celset(row);
}
