#include "editor/detail_search.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "platform/database.h"
#include "platform/controls.h"
#include "platform/flex_grid.h"
#include "platform/ui_seams.h"
#include "store/roster.h"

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

DetailSearch::DetailSearch(Database& book, QWidget* editor, const QPoint& place)
    : QWidget(nullptr), book_(book), editor_(editor) {
  controls::setUpWindow(this, QStringLiteral("Form7"), QStringLiteral("詳細情報関連付け"), 5430, 5085);
  move(place);

  searchBox = controls::textBox(this, QStringLiteral("Text1"), QStringLiteral("検索文字"), 120, 180, 2295, 270);
  searchButton = controls::button(this, QStringLiteral("Command1"), QStringLiteral("検索"), 2520, 120, 615, 375);
  chooseButton = controls::button(this, QStringLiteral("Command2"), QStringLiteral("決定"), 4200, 120, 1095, 375);
  results = controls::grid(this, QStringLiteral("MSFlexGrid1"), QStringLiteral("名簿検索結果"), 120, 600, 5175, 4335);
  controls::onClick(searchButton, this, [this] { searchClicked(); });
  controls::onClick(chooseButton, this, [this] { chooseClicked(); });
  // Enter in the search box searches, as in the main window.
  connect(searchBox, &QLineEdit::returnPressed, searchButton, &QPushButton::click);

  results->setFixedRows(1);
  results->setCols(10);
  results->setRows(2);
  results->setRow(0);
  for (int col = 0; col < 10; ++col) {
    results->setCol(col);
    const Column& column = kColumns[col];
    const int needed = *column.sample ? results->ColWidthFor(QString::fromUtf8(column.sample)) : 0;
    results->setColWidth(col, std::max(column.width, needed));
    results->setCellAlignment(FlexGrid::kAlignLeftCenter);
    results->setText(QString::fromUtf8(column.header));
  }
}

// "検索"
void DetailSearch::searchClicked() {
  // A row matches when any of the nine columns contains the text; pattern characters in it keep
  // their meaning.
  Recordset rs = roster::search(book_, searchBox->text());
  results->setRows(1);
  if (rs.Eof()) {
    results->setRows(2);
    return;
  }
  rs.MoveLast();
  results->setRows(rs.RecordCount() + 1);
  results->setVisible(false);
  rs.MoveFirst();
  for (int row = 1; !rs.Eof(); ++row, rs.MoveNext())
    for (int col = 0; col < 10; ++col)
      if (!rs.Fields(col).isNull()) results->setTextMatrix(row, col, rs.text(col));
  selectRow(1);
  results->setVisible(true);
}

void DetailSearch::selectRow(int row) {
  if (row >= results->Rows()) row = results->Rows() - 1;
  results->setRow(row);
  results->setCol(0);
  results->setColSel(kIdColumn);
}

// "決定": the chosen row's details into the editor, linked from the entry. On the header row
// the boxes stay and both links go, so the next register makes a new roster row.
void DetailSearch::chooseClicked() {
  const int row = results->Row();
  QStringList details;
  if (row != 0)
    for (int box = 0; box < 9; ++box) details << results->TextMatrix(row, kBoxColumns[box]);
  emit chosen(details, results->TextMatrix(row, kIdColumn));
  close();
}

void DetailSearch::closeEvent(QCloseEvent* event) {
  if (editor_) editor_->setEnabled(true);
  event->accept();
}
