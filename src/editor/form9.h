#pragma once
// The add-group window: stores a new group at the end of the group list and adds it to the
// editor's list of all groups. The editor is disabled while it is open.
#include <QPointer>
#include <QWidget>

class Form2;
class QLineEdit;
class QPushButton;

class Form9 : public QWidget {
  Q_OBJECT
 public:
  explicit Form9(Form2* editor);

  void Command1_Click();

  QLineEdit* Text1;       // the new group's name
  QPushButton* Command1;  // "追加"

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<Form2> editor_;
};
