#pragma once
// The add-group window: stores a new group at the end of the group list and tells the editor,
// which adds it to its list of all groups. The editor is disabled while it is open.
#include <QPointer>
#include <QWidget>

class Database;
class QLineEdit;
class QPushButton;

class GroupAdd : public QWidget {
  Q_OBJECT
 public:
  GroupAdd(Database& book, QWidget* editor);

  QLineEdit* nameBox;      // the new group's name
  QPushButton* addButton;  // "追加"

 signals:
  // A group stored at the end of the list.
  void groupAdded(const QString& name);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void addGroup();

  Database& book_;
  QPointer<QWidget> editor_;
};
