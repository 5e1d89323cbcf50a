#pragma once
// The start-up password prompt. While it is open the main window is hidden; closing it any way
// but with the right password ends the program.
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class Form8 : public QWidget {
  Q_OBJECT
 public:
  explicit Form8(QWidget* mainWindow);

  QLabel* Label1;
  QLineEdit* Text1;       // the password, shown as "*"
  QPushButton* Command1;  // "ＯＫ"
  QPushButton* Command2;  // "キャンセル"

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Command1_Click();

  QPointer<QWidget> mainWindow_;
};
