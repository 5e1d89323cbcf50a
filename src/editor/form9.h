#pragma once
// The add-group window: stores a new group at the end of the group list and tells the editor,
// which adds it to its list of all groups. The editor is disabled while it is open.
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;

class Form9 : public QWidget {
  Q_OBJECT
 public:
  explicit Form9(QWidget* editor);

  void Command1_Click();

  QLineEdit* Text1;       // the new group's name
  QPushButton* Command1;  // "追加"

 signals:
  // A group stored at the end of the list.
  void groupAdded(const QString& name);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<QWidget> editor_;
};
