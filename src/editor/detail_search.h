#pragma once
// The association window "詳細情報関連付け": searches the roster and links the editor's entry
// to the chosen row. The editor is disabled while it is open.
#include <QPointer>
#include <QWidget>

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
  // "決定": the nine details of the chosen row in the editor's box order (none on the header
  // row) and the row's ID (empty on the header row).
  void chosen(const QStringList& details, const QString& rosterId);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Database& book_;
  QPointer<QWidget> editor_;
};
