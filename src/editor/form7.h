#pragma once
// The association window "詳細情報関連付け": searches the roster and links the editor's entry
// to the chosen row. The editor is disabled while it is open.
#include <QPointer>
#include <QWidget>

class FlexGrid;
class QLineEdit;
class QPushButton;

class Form7 : public QWidget {
  Q_OBJECT
 public:
  // Placed at place (the main window's corner); editor is enabled again when it closes.
  Form7(QWidget* editor, const QPoint& place);

  void Command1_Click();
  void Command2_Click();
  // Makes row current (the last one when row is past the end) and highlights the whole row.
  void selrow(int row);

  QLineEdit* Text1;       // search text
  QPushButton* Command1;  // "検索"
  QPushButton* Command2;  // "決定"
  FlexGrid* MSFlexGrid1;  // roster rows found; column 9 (hidden) holds the row's ID

 signals:
  // "決定": the nine details of the chosen row in the editor's box order (none on the header
  // row) and the row's ID (empty on the header row).
  void chosen(const QStringList& details, const QString& rosterId);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<QWidget> editor_;
};
