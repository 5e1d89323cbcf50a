#pragma once
// The mapping window of the CSV import: the whole file in a preview grid, which column gives
// the name, the address, the reading and up to ten groups, and whether the first line is a
// header. "Ｏ　Ｋ" imports the preview's lines into the book.
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "formats/csv_records.h"
#include "formats/header_mapping.h"
#include "csv_import/import_run.h"

class Database;
class FlexGrid;
class MainWindowLink;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class ImportPreview : public QWidget {
  Q_OBJECT
 public:
  // Reads the file at path into the preview. A file that cannot be previewed is reported and
  // the window closes again as soon as it is shown.
  ImportPreview(Database& book, QWidget* settingsWindow, MainWindowLink* mainWindow, const QString& path);
  ~ImportPreview() override;

  // The import run.
  void importClicked();
  // Header mark: greys the first row when it is a header and shows the count to import.
  void headerMarkClicked();

  std::array<QLabel*, 17> labels{};  // 1 "ＣＳＶプレビュー", 15 the count, 2…4 and 6…16 mapping labels
  QCheckBox* headerBox;              // "ヘッダ有り"
  FlexGrid* preview;                 // the preview
  std::array<QComboBox*, 13> columnChoices{};  // 0 name, 1 address, 2 reading, 3…12 groups
  QPushButton* okButton;                       // "Ｏ　Ｋ"
  QPushButton* cancelButton;                   // "キャンセル"
  QString path_;                               // the file's path
  QLabel* encodingLabel;                       // "文字コード"
  QComboBox* encodingChoice;                   // the encoding; the file is read again when it changes
  QLabel* delimiterLabel;                      // "区切り文字"
  QComboBox* delimiterChoice;                  // the delimiter; the file is read again when it changes
  QCheckBox* skipKnownBox;  // "既に登録されているアドレスと名前は取り込まない"

  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  bool readPreview(const QString& path);
  bool decodeText();
  bool showRecords();
  void clearPreview();
  // Tells that the file could not be read, and why.
  void tellNotRead(const QString& why);
  // Preview row i: the record with the joined columns after its own.
  csv_records::Record row(qsizetype i) const;
  // The entries of preview rows [from, to).
  std::vector<import_run::NewEntry> entriesOf(qsizetype from, qsizetype to, const import_run::Mapping& mapping) const;
  // Where a batch of the import of about rows rows that starts at from ends: never between the
  // rows of one card.
  qsizetype batchEnd(qsizetype from, qsizetype rows) const;
  // Before the window shows, messages stand over the settings window.
  QWidget* messageParent() { return isVisible() || !settingsWindow_ ? this : settingsWindow_.data(); }
  void fillMapping(const QStringList& firstLine, int columns);
  void suggestMapping(const import_run::Mapping& mapping);
  import_run::Mapping mapping() const;

  QPointer<QWidget> settingsWindow_;
  Database& book_;
  MainWindowLink* mainWindow_;  // outlives this window: it cannot close while disabled
  bool vcard_ = false;          // a vCard file: its cards are the records
  // The preview's rows; a CSV file's are read from the file where shown, and the file is read
  // again for another encoding.
  std::unique_ptr<csv_records::Records> records_;
  csv_records::ByteRecords* csv_ = nullptr;     // records_ of a CSV file
  int columns_ = 0;                             // of the widest record
  std::vector<header_mapping::Joined> joined_;  // columns shown after those
  QSet<int> listColumns_;                       // columns whose cells list several groups
  bool previewed_ = false;
  QStringList withoutAddress_;  // the vCards left out of the preview
};
