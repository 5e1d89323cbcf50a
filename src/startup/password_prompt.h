#pragma once
// The start-up password prompt. While it is open the main window is hidden; closing it any way
// but with the right password ends the program.
#include <QPointer>
#include <QWidget>

class Database;
class QLabel;
class QLineEdit;
class QPushButton;

class PasswordPrompt : public QWidget {
  Q_OBJECT
 public:
  PasswordPrompt(Database& book, QWidget* mainWindow);

  QLineEdit* passwordBox;     // shown as "*"
  QPushButton* okButton;      // "ＯＫ"
  QPushButton* cancelButton;  // "キャンセル"

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void checkPassword();

  Database& book_;
  QLabel* heading_;
  QPointer<QWidget> mainWindow_;
};
