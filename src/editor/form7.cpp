#include "editor/form7.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "platform/controls.h"
#include "platform/flex_grid.h"
#include "platform/ui_seams.h"
#include "store/module1.h"
#include "store/roster.h"

using Module1::db;

namespace {

struct Column {
  const char* header;
  int width;           // twips
  const char* sample;  // a value of the longest usual shape, shown whole: the column widens for it
};

// In the order of the roster search's fields; the ID column is hidden.
const char* const kPhone = "090-1234-5678";
const Column kColumns[10] = {
    {"姓", 750, ""},      {"名", 750, ""},      {"携帯電話", 1350, kPhone}, {"郵便番号", 900, "150-0001"},
    {"住所１", 4000, ""}, {"住所２", 4000, ""}, {"ＴＥＬ", 1350, kPhone},   {"ＦＡＸ", 1350, kPhone},
    {"備考", 1500, ""},   {"", 0, ""},
};
constexpr int kIdColumn = 9;

// For each editor detail box, the grid column it is filled from.
constexpr int kBoxColumns[9] = {0, 1, 2, 8, 3, 6, 7, 4, 5};

}  // namespace

Form7::Form7(QWidget* editor, const QPoint& place) : QWidget(nullptr), editor_(editor) {
  controls::setUpWindow(this, QStringLiteral("Form7"), QStringLiteral("詳細情報関連付け"), 5430, 5085);
  move(place);

  Text1 = controls::textBox(this, QStringLiteral("Text1"), QStringLiteral("検索文字"), 120, 180, 2295, 270);
  Command1 = controls::button(this, QStringLiteral("Command1"), QStringLiteral("検索"), 2520, 120, 615, 375);
  Command2 = controls::button(this, QStringLiteral("Command2"), QStringLiteral("決定"), 4200, 120, 1095, 375);
  MSFlexGrid1 =
      controls::grid(this, QStringLiteral("MSFlexGrid1"), QStringLiteral("名簿検索結果"), 120, 600, 5175, 4335);
  controls::onClick(Command1, this, [this] { Command1_Click(); });
  controls::onClick(Command2, this, [this] { Command2_Click(); });
  // Enter in the search box searches, as in the main window.
  connect(Text1, &QLineEdit::returnPressed, Command1, &QPushButton::click);

  MSFlexGrid1->setFixedRows(1);
  MSFlexGrid1->setCols(10);
  MSFlexGrid1->setRows(2);
  MSFlexGrid1->setRow(0);
  for (int col = 0; col < 10; ++col) {
    MSFlexGrid1->setCol(col);
    const Column& column = kColumns[col];
    const int needed = *column.sample ? MSFlexGrid1->ColWidthFor(QString::fromUtf8(column.sample)) : 0;
    MSFlexGrid1->setColWidth(col, std::max(column.width, needed));
    MSFlexGrid1->setCellAlignment(FlexGrid::kAlignLeftCenter);
    MSFlexGrid1->setText(QString::fromUtf8(column.header));
  }
}

// "検索"
void Form7::Command1_Click() {
  // A row matches when any of the nine columns contains the text; pattern characters in it keep
  // their meaning.
  Recordset rs = roster::search(db, Text1->text());
  MSFlexGrid1->setRows(1);
  if (rs.Eof()) {
    MSFlexGrid1->setRows(2);
    return;
  }
  rs.MoveLast();
  MSFlexGrid1->setRows(rs.RecordCount() + 1);
  MSFlexGrid1->setVisible(false);
  rs.MoveFirst();
  for (int row = 1; !rs.Eof(); ++row, rs.MoveNext())
    for (int col = 0; col < 10; ++col)
      if (!rs.Fields(col).isNull()) MSFlexGrid1->setTextMatrix(row, col, rs.text(col));
  selrow(1);
  MSFlexGrid1->setVisible(true);
}

void Form7::selrow(int row) {
  if (row >= MSFlexGrid1->Rows()) row = MSFlexGrid1->Rows() - 1;
  MSFlexGrid1->setRow(row);
  MSFlexGrid1->setCol(0);
  MSFlexGrid1->setColSel(kIdColumn);
}

// "決定": the chosen row's details into the editor, linked from the entry. On the header row
// the boxes stay and both links go, so the next register makes a new roster row.
void Form7::Command2_Click() {
  const int row = MSFlexGrid1->Row();
  QStringList details;
  if (row != 0)
    for (int box = 0; box < 9; ++box) details << MSFlexGrid1->TextMatrix(row, kBoxColumns[box]);
  emit chosen(details, MSFlexGrid1->TextMatrix(row, kIdColumn));
  close();
}

void Form7::closeEvent(QCloseEvent* event) {
  if (editor_) editor_->setEnabled(true);
  event->accept();
}
