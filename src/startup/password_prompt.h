#pragma once
// The start-up password prompt. While it is open the main window is hidden; closing it any way
// but with the right password ends the program.
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class PasswordPrompt : public QWidget {
  Q_OBJECT
 public:
  explicit PasswordPrompt(QWidget* mainWindow);

  QLineEdit* passwordBox;     // shown as "*"
  QPushButton* okButton;      // "ＯＫ"
  QPushButton* cancelButton;  // "キャンセル"

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void checkPassword();

  QLabel* heading_;
  QPointer<QWidget> mainWindow_;
};
