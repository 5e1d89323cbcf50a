#pragma once
// The association window "詳細情報関連付け": searches the roster and links the editor's entry
// to the chosen row. The editor is disabled while it is open.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "store/detail_record.h"

class FlexGrid;
class Database;
class QLineEdit;
class QPushButton;

class DetailSearch : public QWidget {
  Q_OBJECT
 public:
  // Placed at place (the main window's corner); editor is enabled again when it closes.
  DetailSearch(Database& book, QWidget* editor, const QPoint& place);

  void searchClicked();
  void chooseClicked();
  // Makes row current (the last one when row is past the end) and highlights the whole row.
  void selectRow(int row);

  QLineEdit* searchBox;       // search text
  QPushButton* searchButton;  // "検索"
  QPushButton* chooseButton;  // "決定"
  FlexGrid* results;          // roster rows found; column 9 (hidden) holds the row's ID

 signals:
  // "決定": the details of the chosen row (none on the header row, blanks on the empty row of a
  // search that found none) and the row's ID (empty on either).
  void chosen(const std::optional<DetailRecord::Details>& details, const QString& rosterId);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Database& book_;
  QPointer<QWidget> editor_;
  std::vector<DetailRecord> found_;  // the rows below the header, in their order
};
