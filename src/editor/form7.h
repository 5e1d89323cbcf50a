#pragma once
// The association window "詳細情報関連付け": searches the roster and links the editor's entry
// to the chosen row. The editor is disabled while it is open.
#include <QPointer>
#include <QWidget>

class FlexGrid;
class Form2;
class QLineEdit;
class QPushButton;

class Form7 : public QWidget {
  Q_OBJECT
 public:
  explicit Form7(Form2* editor);

  void Command1_Click();
  void Command2_Click();
  // Makes row current (the last one when row is past the end) and highlights the whole row.
  void selrow(int row);

  QLineEdit* Text1;       // search text
  QPushButton* Command1;  // "検索"
  QPushButton* Command2;  // "決定"
  FlexGrid* MSFlexGrid1;  // roster rows found; column 9 (hidden) holds the row's ID

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<Form2> editor_;
};
