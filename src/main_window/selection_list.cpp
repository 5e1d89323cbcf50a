// The selection list: entries picked from the address list, kept in クローン in the order added.
#include "main_window/form1.h"
#include "platform/flex_grid.h"
#include "store/module1.h"
#include "store/selection.h"

using Module1::db;

// Adds the address-list rows fromRow..toRow (either order), top to bottom. One transaction:
// the same result as a statement at a time, without a disk sync per row.
void Form1::addToSelection(int fromRow, int toRow) {
  const int top = std::min(fromRow, toRow);
  const int bottom = std::max(fromRow, toRow);
  MSFlexGrid1->setVisible(false);
  {
    Database::Transaction transaction(db);
    for (int row = top; row <= bottom; ++row) {
      const QString id = MSFlexGrid1->TextMatrix(row, 2);
      // The blank row of an empty list holds no entry.
      if (id.isEmpty()) continue;
      selection::add(db, Label8, id.toLongLong());
      ++Label8;
    }
    transaction.commit();
  }
  MSFlexGrid1->setVisible(true);
}

void Form1::Command6_Click() {
  const int anchor = MSFlexGrid1->Row();
  addToSelection(anchor, MSFlexGrid1->RowSel());
  datasettin();
  datdisp();
  celset(anchor);
}

void Form1::Command7_Click() {
  addToSelection(1, MSFlexGrid1->Rows() - 1);
  datasettin();
  datdisp();
  celset(1);
  celset2(0);
}

void Form1::Command8_Click() {
  const int anchor = MSFlexGrid2->Row();
  const int top = std::min(anchor, MSFlexGrid2->RowSel());
  const int bottom = std::max(anchor, MSFlexGrid2->RowSel());
  MSFlexGrid2->setVisible(false);
  {
    Database::Transaction transaction(db);
    for (int row = top; row <= bottom; ++row) {
      const QString id = MSFlexGrid2->TextMatrix(row, 1);
      if (!id.isEmpty()) selection::remove(db, id.toLongLong());
    }
    transaction.commit();
  }
  MSFlexGrid2->setVisible(true);
  const int addressRow = MSFlexGrid1->Row();
  datasettin();
  datdisp();
  celset(addressRow);
  celset2(anchor);
}

void Form1::Command9_Click() {
  selection::clear(db);
  datasettin();
  datdisp();
  celset(1);
}

void Form1::datasettin() {
  Recordset rs = selection::listed(db);
  MSFlexGrid2->Clear();
  if (rs.Eof()) {
    MSFlexGrid2->setRows(1);
    return;
  }
  rs.MoveLast();
  const int count = rs.RecordCount();
  MSFlexGrid2->setRows(count);
  rs.MoveFirst();
  for (int row = 0; !rs.Eof(); ++row, rs.MoveNext()) {
    MSFlexGrid2->setTextMatrix(row, 0, Module1::shown(rs.Fields(0), rs.Fields(3), 0));
    MSFlexGrid2->setTextMatrix(row, 1, rs.text(1));
  }
  celset2(count);
}
