#include "editor/detail_search.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "platform/database.h"
#include "platform/controls.h"
#include "platform/flex_grid.h"
#include "platform/ui_seams.h"
#include "platform/window_layout.h"
#include "store/roster.h"

namespace {

struct Column {
  const char* header;
  int width;           // twips
  const char* sample;  // a value of the longest usual shape, shown whole: the column widens for it
  DetailRecord::Detail detail;
};

const char* const kPhoneSample = "090-1234-5678";
const Column kColumns[DetailRecord::kDetails] = {
    {"姓", 750, "", DetailRecord::kFamily},
    {"名", 750, "", DetailRecord::kGiven},
    {"携帯電話", 1350, kPhoneSample, DetailRecord::kMobile},
    {"郵便番号", 900, "150-0001", DetailRecord::kPostalCode},
    {"住所１", 4000, "", DetailRecord::kFirstLine},
    {"住所２", 4000, "", DetailRecord::kSecondLine},
    {"ＴＥＬ", 1350, kPhoneSample, DetailRecord::kPhone},
    {"ＦＡＸ", 1350, kPhoneSample, DetailRecord::kFacsimile},
    {"備考", 1500, "", DetailRecord::kNote},
};
// After the details, hidden.
constexpr int kIdColumn = DetailRecord::kDetails;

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
  controls::keyboard(this, {searchBox, searchButton, chooseButton, results}, nullptr);
  window_layout::fitFont(this);

  results->setFixedRows(1);
  results->setCols(kIdColumn + 1);
  results->setRows(2);
  results->setRow(0);
  for (int col = 0; col <= kIdColumn; ++col) {
    results->setCol(col);
    const bool detail = col < kIdColumn;
    const char* sample = detail ? kColumns[col].sample : "";
    const int needed = *sample ? results->ColWidthFor(QString::fromUtf8(sample)) : 0;
    results->setColWidth(col, detail ? std::max(kColumns[col].width, needed) : 0);
    results->setCellAlignment(FlexGrid::kAlignLeftCenter);
    results->setText(detail ? QString::fromUtf8(kColumns[col].header) : QString());
  }
}

// "検索"
void DetailSearch::searchClicked() {
  // A row matches when any of the nine columns contains the text; pattern characters in it keep
  // their meaning.
  found_ = roster::search(book_, searchBox->text());
  results->setRows(1);
  if (found_.empty()) {
    results->setRows(2);
    return;
  }
  results->setRows(int(found_.size()) + 1);
  results->setVisible(false);
  for (int row = 1; const DetailRecord& record : found_) {
    for (int col = 0; col < kIdColumn; ++col) results->setTextMatrix(row, col, record.details[kColumns[col].detail]);
    results->setTextMatrix(row++, kIdColumn, QString::number(record.id));
  }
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
  const auto row = size_t(results->Row());
  if (row == 0)
    emit chosen(std::nullopt, QString());
  else if (row <= found_.size())
    emit chosen(found_[row - 1].details, QString::number(found_[row - 1].id));
  else
    emit chosen(DetailRecord::Details{}, QString());
  close();
}

void DetailSearch::closeEvent(QCloseEvent* event) {
  if (editor_) editor_->setEnabled(true);
  event->accept();
}
