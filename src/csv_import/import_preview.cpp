#include "csv_import/import_preview.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "formats/csv_records.h"
#include "formats/csv_text.h"
#include "formats/header_mapping.h"
#include "csv_import/import_run.h"
#include "formats/vcard.h"
#include "window_link/main_window_link.h"
#include "platform/database.h"
#include "platform/controls.h"
#include "platform/flex_grid.h"
#include "platform/long_work.h"
#include "platform/look.h"
#include "platform/ui_seams.h"
#include "platform/window_layout.h"
#include "store/entries.h"
#include "store/settings.h"

namespace {

constexpr int kColumnTwips = 1500;
// Each commit syncs the book and journals again the index pages it changes, so batches grow from
// the first; the largest stays a few seconds, well within what another program on a shared book
// waits for its turn.
constexpr qsizetype kFirstRowsPerTransaction = 25000;
constexpr qsizetype kMostRowsPerTransaction = 100000;
// The widest address books of other programs write under two hundred columns, and the mapping
// uses thirteen; a line of more than a thousand is no address book, and the grid and the boxes'
// lists would take minutes to fill.
constexpr qsizetype kMostColumns = 1000;

struct MappingPlace {
  int label;  // index in labels
  const char* caption;
  bool bold;
  int left;  // of the combo box; its label stands 960 twips to the left
  int top;
};

// The thirteen column choices, in two columns.
constexpr MappingPlace kMapping[] = {
    {2, "名前", true, 1080, 2370},         {3, "アドレス", true, 1080, 2730},     {4, "ふりがな", true, 1080, 3090},
    {6, "グループ０", false, 1080, 3450},  {7, "グループ１", false, 1080, 3810},  {8, "グループ２", false, 1080, 4170},
    {9, "グループ３", false, 1080, 4530},  {10, "グループ４", false, 3840, 2370}, {11, "グループ５", false, 3840, 2730},
    {12, "グループ６", false, 3840, 3090}, {13, "グループ７", false, 3840, 3450}, {14, "グループ８", false, 3840, 3810},
    {16, "グループ９", false, 3840, 4170},
};

// The preview rows, read from the window's records where the grid shows them. The grid asks for
// a row's cells one after another, so the last row read is kept.
class PreviewRows : public FlexGridRows {
 public:
  PreviewRows(qsizetype count, std::function<QStringList(qsizetype)> fields)
      : count_(count), fields_(std::move(fields)) {}
  int count() const override { return int(count_); }
  QString text(int row, int col) const override {
    if (row != cachedRow_) {
      cached_ = fields_(row);
      cachedRow_ = row;
    }
    return cached_.value(col);
  }

 private:
  qsizetype count_;
  std::function<QStringList(qsizetype)> fields_;
  mutable int cachedRow_ = -1;
  mutable QStringList cached_;
};

// The first row's cells, as many as the preview has columns: the titles a mapping is kept under.
QStringList firstRow(const FlexGrid& grid) {
  QStringList cells;
  for (int col = 0; col < grid.Cols(); ++col) cells << grid.TextMatrix(0, col);
  return cells;
}

QLabel* label(QWidget* parent, int index, const QString& caption, double points, bool bold, int left, int top,
              int width) {
  auto* l = new QLabel(caption, parent);
  look::place(l, QStringLiteral("Label1_%1").arg(index), left, top, width, 255);
  l->setFont(look::font(points, bold));
  return l;
}

}  // namespace

ImportPreview::ImportPreview(Database& book, QWidget* settingsWindow, MainWindowLink* mainWindow, const QString& path)
    : QWidget(nullptr), settingsWindow_(settingsWindow), book_(book), mainWindow_(mainWindow) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QStringLiteral("データの関連付け"));
  setFixedSize(look::px(5655), look::px(5775));
  if (mainWindow) move(mainWindow->window()->pos());
  createControls();
  window_layout::fitFont(this);

  previewed_ = readPreview(path);
  if (!previewed_) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

ImportPreview::~ImportPreview() = default;

void ImportPreview::createControls() {
  labels[1] = label(this, 1, QStringLiteral("ＣＳＶプレビュー"), 9.75, true, 120, 120, 1455);
  labels[15] = label(this, 15, QString(), 9.75, true, 2640, 120, 1455);
  labels[15]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  headerBox = new QCheckBox(QStringLiteral("ヘッダ有り"), this);
  look::place(headerBox, QStringLiteral("Check1"), 4440, 120, 1095, 255);

  preview = new FlexGrid(this);
  look::place(preview, QStringLiteral("MSFlexGrid1"), 120, 390, 5415, 1575);
  preview->setAccessibleName(QStringLiteral("ＣＳＶプレビュー"));
  preview->setFixedRows(0);

  labels[5] = label(this, 5, QStringLiteral("データの関連付け"), 12, false, 120, 2070, 2655);
  for (size_t i = 0; i < columnChoices.size(); ++i) {
    const MappingPlace& place = kMapping[i];
    const QString caption = QString::fromUtf8(place.caption);
    QLabel* l = label(this, place.label, caption, 9.75, place.bold, place.left - 960, place.top + 30, 855);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels[size_t(place.label)] = l;
    auto* box = new QComboBox(this);
    look::place(box, QStringLiteral("Combo1_%1").arg(i), place.left, place.top, 1695, 300);
    box->setAccessibleName(caption);
    l->setBuddy(box);
    columnChoices[i] = box;
  }

  okButton = new QPushButton(QStringLiteral("Ｏ　Ｋ"), this);
  look::place(okButton, QStringLiteral("Command1"), 3240, 4560, 1095, 375);
  cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
  look::place(cancelButton, QStringLiteral("Command2"), 4440, 4560, 1095, 375);

  // The file's reading, below the mapping in the same two columns.
  encodingLabel = new QLabel(QStringLiteral("文字コード"), this);
  look::place(encodingLabel, QStringLiteral("Label3"), 120, 5040, 855, 255);
  encodingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  encodingChoice = new QComboBox(this);
  look::place(encodingChoice, QStringLiteral("Combo2"), 1080, 5010, 1695, 300);
  encodingChoice->setAccessibleName(encodingLabel->text());
  encodingLabel->setBuddy(encodingChoice);
  const char* encodingNames[] = {"自動", "UTF-8", "Shift_JIS (CP932)", "UTF-16"};
  for (int i = 0; i < int(std::size(encodingNames)); ++i)
    encodingChoice->addItem(QString::fromUtf8(encodingNames[i]), i);
  delimiterLabel = new QLabel(QStringLiteral("区切り文字"), this);
  look::place(delimiterLabel, QStringLiteral("Label4"), 2880, 5040, 855, 255);
  delimiterLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  delimiterChoice = new QComboBox(this);
  look::place(delimiterChoice, QStringLiteral("Combo3"), 3840, 5010, 1695, 300);
  delimiterChoice->setAccessibleName(delimiterLabel->text());
  delimiterLabel->setBuddy(delimiterChoice);
  const char* delimiterNames[] = {"カンマ", "タブ", "セミコロン"};
  for (size_t i = 0; i < std::size(csv_records::kDelimiters); ++i)
    delimiterChoice->addItem(QString::fromUtf8(delimiterNames[i]), QChar(csv_records::kDelimiters[i]));

  skipKnownBox = new QCheckBox(QStringLiteral("既に登録されているアドレスと名前は取り込まない"), this);
  look::place(skipKnownBox, QStringLiteral("Check2"), 120, 5400, 5415, 255);
  skipKnownBox->setChecked(true);

  // The mapping column by column; Enter imports from anywhere.
  QList<QWidget*> order{headerBox, preview};
  order.append({columnChoices.begin(), columnChoices.end()});
  order << okButton << cancelButton << encodingChoice << delimiterChoice << skipKnownBox;
  controls::keyboard(this, order, okButton);

  controls::onToggle(headerBox, this, [this] { headerMarkClicked(); });
  connect(encodingChoice, &QComboBox::activated, this, [this] {
    seams::guarded(this, [this] {
      decodeText();
      showRecords();
    });
  });
  connect(delimiterChoice, &QComboBox::activated, this, [this] { seams::guarded(this, [this] { showRecords(); }); });
  controls::onClick(okButton, this, [this] { importClicked(); });
  controls::onClick(cancelButton, this, [this] { close(); });
}

// Reads the file and shows it with the delimiter its first line suggests. False when there is
// nothing to show; the user has been told why.
bool ImportPreview::readPreview(const QString& path) {
  path_ = path;
  return decodeText() && showRecords();
}

// Reads the file again in the chosen encoding: its cards (a vCard) or its records (a CSV file, with
// the delimiter its first line suggests) are found, and read from the file where the preview and
// the import need them. False when the file cannot be read; the user has been told why.
bool ImportPreview::decodeText() {
  clearPreview();
  records_.reset();
  csv_ = nullptr;
  auto file = std::make_unique<QFile>(path_);
  const bool opened = file->open(QIODevice::ReadOnly);
  vcard_ = opened && vcard::isVCard(file->peek(512));
  if (!opened || file->error() != QFileDevice::NoError) {
    tellNotRead(file->errorString());
    return false;
  }
  const auto encoding = csv_text::Encoding(encodingChoice->currentData().toInt());
  delimiterChoice->setEnabled(!vcard_);
  if (vcard_) {
    auto cards = std::make_unique<vcard::CardRecords>(std::move(file), encoding);
    withoutAddress_ = cards->withoutAddress();
    records_ = std::move(cards);
    return true;
  }
  withoutAddress_.clear();
  auto records = std::make_unique<csv_records::ByteRecords>(std::move(file), encoding);
  delimiterChoice->setCurrentIndex(delimiterChoice->findData(csv_records::detectDelimiter(records->head())));
  csv_ = records.get();
  records_ = std::move(records);
  return true;
}

void ImportPreview::tellNotRead(const QString& why) {
  seams::messages().tell(messageParent(), QStringLiteral("ファイル「%1」を読み込めませんでした。\n%2").arg(path_, why));
}

void ImportPreview::clearPreview() {
  preview->Clear();  // lets the shown rows go before they could be copied
  preview->setRows(0);
  preview->setCols(0);
  for (QComboBox* box : columnChoices) box->clear();
}

csv_records::Record ImportPreview::row(qsizetype i) const {
  csv_records::Record record = records_->at(i);
  header_mapping::appendJoined(record.fields, columns_, joined_);
  return record;
}

// Every record in the grid, one row each and one column per field of the widest record, the
// mapping offered afresh. False when there is nothing to show; the user has been told why.
bool ImportPreview::showRecords() {
  clearPreview();
  if (csv_) csv_->cut(delimiterChoice->currentData().toChar());
  if (!records_->readError().isEmpty()) {
    tellNotRead(records_->readError());
    return false;
  }
  if (records_->size() == 0) {
    seams::messages().tell(messageParent(), QStringLiteral("ファイル「%1」にはデータがありません。").arg(path_));
    return false;
  }
  if (records_->widest() > kMostColumns) {
    tellNotRead(QStringLiteral("%1行目の列が多すぎます（%2列）。読み込めるのは%3列までです。")
                    .arg(records_->widestLine())
                    .arg(records_->widest())
                    .arg(kMostColumns));
    return false;
  }
  // The mapping offers the first record's fields; a file in another encoding has none to offer.
  if (!csv_text::readable(records_->at(0).fields.join(QString()))) {
    tellNotRead(QStringLiteral("1行目の") + csv_text::kUnreadable);
    return false;
  }

  // A name or reading in two columns is shown, and mapped, as one more column.
  columns_ = int(records_->widest());
  const header_mapping::Suggestion suggestion = header_mapping::suggest(*records_, columns_);
  joined_ = suggestion.joined;
  listColumns_ = suggestion.listColumns;
  const int shownColumns = columns_ + int(joined_.size());
  preview->setCols(shownColumns);
  for (int col = 0; col < shownColumns; ++col) preview->setColWidth(col, kColumnTwips);
  preview->showRows(std::make_unique<PreviewRows>(records_->size(), [this](qsizetype i) { return row(i).fields; }));
  fillMapping(row(0).fields, shownColumns);
  const std::optional<QString> kept = settings::read(book_, header_mapping::rememberedCode(firstRow(*preview)));
  if (const auto last = kept ? header_mapping::remembered(*kept, shownColumns) : std::nullopt) {
    suggestMapping(*last);
    headerBox->setChecked(true);
  } else if (suggestion.header) {
    suggestMapping(suggestion.mapping);
    headerBox->setChecked(true);
  }
  preview->setRow(0);
  preview->setCol(0);
  headerMarkClicked();
  return true;
}

// Every box lists an empty item, to map nothing, and the first line's fields; columns that only
// longer lines have are offered by their number, so that every column of the preview can be
// mapped.
void ImportPreview::fillMapping(const QStringList& firstLine, int columns) {
  QStringList items{QString()};
  items << firstLine;
  for (int col = int(firstLine.size()); col < columns; ++col) items << QStringLiteral("（%1列目）").arg(col + 1);
  for (QComboBox* box : columnChoices) {
    box->addItems(items);
    box->setCurrentIndex(0);
  }
}

void ImportPreview::suggestMapping(const import_run::Mapping& mapping) {
  for (size_t i = 0; i < columnChoices.size(); ++i) columnChoices[i]->setCurrentIndex(mapping[i] + 1);
}

import_run::Mapping ImportPreview::mapping() const {
  import_run::Mapping mapping;
  for (size_t i = 0; i < columnChoices.size(); ++i) mapping[i] = std::max(-1, columnChoices[i]->currentIndex() - 1);
  return mapping;
}

void ImportPreview::headerMarkClicked() {
  const bool header = headerBox->isChecked();
  const QColor colour = header ? palette().color(QPalette::Button) : QColor(look::bgr(0x00FFFFFF));
  for (int col = 0; col < preview->Cols(); ++col) {
    preview->setRow(0);
    preview->setCol(col);
    preview->setCellBackColor(colour);
  }
  preview->setCol(0);
  const qsizetype rows = records_ ? records_->size() : 0;
  labels[15]->setText(QStringLiteral("全%1件").arg(rows - (header ? 1 : 0)));
}

void ImportPreview::importClicked() {
  const import_run::Mapping mapping = this->mapping();
  if (!import_run::mapsMainField(mapping)) {
    seams::messages().tell(this, QStringLiteral("'データの関連付け'が設定されていません。設定してください。"));
    return;
  }
  // The next file with the same titles starts from this mapping.
  if (headerBox->isChecked()) {
    settings::replace(book_, header_mapping::rememberedCode(firstRow(*preview)),
                      header_mapping::rememberedValue(mapping));
  }

  // Read, checked and stored a batch at a time, so that a large file never has all its entries
  // in memory at once.
  const qsizetype first = headerBox->isChecked() ? 1 : 0;
  import_run::KnownKeys known(skipKnownBox->isChecked() ? entries::addressNameKeys(book_) : QSet<QString>(),
                              [this, &mapping](qsizetype row) { return entriesOf(row, row + 1, mapping).front(); });
  qsizetype duplicates = 0;
  import_run::Outcome outcome;
  {
    LongWork work(this, QStringLiteral("アドレスを登録しています…"), records_->size() - first, true);
    // Made again when the run ends, however it ends, before the lists read the book.
    import_run::AddressIndexesAside aside(book_, records_->size() - first);
    qsizetype rows = kFirstRowsPerTransaction;
    for (qsizetype from = first; from < records_->size(); rows = std::min(2 * rows, kMostRowsPerTransaction)) {
      const qsizetype to = batchEnd(from, rows);
      std::vector<import_run::NewEntry> batch = entriesOf(from, to, mapping);
      // The file could not be read as far as the batch: none of it is stored.
      if (!records_->readError().isEmpty()) {
        outcome.failure = import_run::Failure{batch.front().line, records_->readError()};
        break;
      }
      if (skipKnownBox->isChecked()) duplicates += import_run::dropKnown(batch, known, from);
      const import_run::Outcome part = import_run::store(book_, batch, to - from);
      outcome.stored += part.stored;
      outcome.failure = part.failure;
      from = to;
      if (outcome.failure) break;
      if (!work.report(to - first)) {
        outcome.cancelled = from < records_->size();
        break;
      }
    }
  }
  const QString dropped = import_run::leftOut(duplicates, withoutAddress_);
  if (outcome.failure)
    seams::messages().tell(this,
                           QStringLiteral("%1行目を登録できませんでした。それより前の行は登録されています。%3\n%2")
                               .arg(outcome.failure->line)
                               .arg(outcome.failure->reason, dropped));
  else if (outcome.cancelled)
    seams::messages().tell(
        this, QStringLiteral("インポートを中止しました。%1件を登録しました。%2").arg(outcome.stored).arg(dropped));
  else if (!dropped.isEmpty())
    seams::messages().tell(this, QStringLiteral("%1件を登録しました。%2").arg(outcome.stored).arg(dropped));

  // The lines before a failure are stored, so the windows close and the lists show them.
  close();
  if (settingsWindow_) settingsWindow_->close();
  if (!mainWindow_) return;
  mainWindow_->refreshAll();
  mainWindow_->window()->setEnabled(true);
}

std::vector<import_run::NewEntry> ImportPreview::entriesOf(qsizetype from, qsizetype to,
                                                           const import_run::Mapping& mapping) const {
  std::vector<import_run::NewEntry> entries;
  entries.reserve(size_t(to - from));
  for (qsizetype i = from; i < to; ++i) {
    const csv_records::Record record = row(i);
    import_run::NewEntry entry =
        import_run::entryFor([&record](int col) { return record.fields.value(col); }, mapping, listColumns_);
    entry.line = record.line;
    entry.details = record.details;
    // A row is judged whole, mapped or not, and a vCard's details with it: bytes that did not
    // decode anywhere in the line leave none of its fields to trust.
    entry.readable =
        csv_text::readable(record.fields.join(QString())) && csv_text::readable(entry.details.join(QString()));
    entries.push_back(std::move(entry));
  }
  return entries;
}

qsizetype ImportPreview::batchEnd(qsizetype from, qsizetype rows) const {
  qsizetype to = std::min(records_->size(), from + rows);
  // The addresses of one card share its details' roster row, which one batch makes.
  while (vcard_ && to < records_->size() && records_->at(to).line == records_->at(to - 1).line) ++to;
  return to;
}

void ImportPreview::setVisible(bool visible) {
  // A file that could not be previewed never shows an empty window; it closes at once.
  QWidget::setVisible(visible && previewed_);
}

void ImportPreview::closeEvent(QCloseEvent* event) {
  event->accept();
  if (settingsWindow_) settingsWindow_->setEnabled(true);
}
