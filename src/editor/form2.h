#pragma once
// The address editor: a new entry ("新規") or the main window's current one ("編集"), with its
// groups and its detail information from the roster. While it is open the main window is
// disabled; closing it any way enables the main window again.
#include <QPointer>
#include <QVariantList>
#include <QWidget>
#include <array>
#include <map>

#include "store/entries.h"

class FlexGrid;
class MainWindowLink;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class Recordset;

class Form2 : public QWidget {
  Q_OBJECT
 public:
  // Runs the load sequence; the caller shows the window only when loaded() holds.
  explicit Form2(MainWindowLink* mainWindow);

  // False when the load could not show the entry (it has been deleted meanwhile, or the book
  // refused a statement); the user has been told, and the caller closes the window.
  bool loaded() const { return loaded_; }

  void grpread();  // all groups into MSFlexGrid1
  void dispdat();  // the main window's current entry into the boxes, groups and links
  // Write the entry (new, or Label3) inside the register's transaction; result its ID.
  QString insertd();
  QString updated();
  // A new roster row from the detail boxes, its ID as text; writing the boxes into a roster row.
  QString meiboinst();
  void meiboset(const QString& rosterId);

  void Command1_Click();  // register
  void Command2_Click();  // delete, after asking
  void Command3_Click();  // name and address from the clipboard
  void Command4_Click();
  void Command5_Click();
  void Command6_Click();
  void Command7_Click();
  void Command9_Click();

  std::array<QLineEdit*, 3> Text1{};  // 0 name, 1 address, 2 reading
  std::array<QLineEdit*, 9> Text2{};  // detail: 姓, 名, 携帯電話, 備考, 郵便番号, ＴＥＬ, ＦＡＸ, 住所１, 住所２
  std::map<int, QLabel*> Label1;  // captions beside the boxes, by their index
  QLabel* Label2;                 // "グループ設定"
  QPushButton* Command1;          // "登録"
  QPushButton* Command2;          // "削除", not in a new entry
  QPushButton* Command3;          // "ＣＢ貼付"
  QPushButton* Command4;          // "＞＞" assign
  QPushButton* Command5;          // "＜＜" unassign
  QPushButton* Command6;          // "追加" group
  QPushButton* Command7;          // "クリア" detail boxes
  QPushButton* Command9;          // "詳細情報" association window
  FlexGrid* MSFlexGrid1;          // all groups
  FlexGrid* MSFlexGrid2;          // groups of the entry, in assignment order
  // The rectangle around the detail boxes: top, bottom, left, right.
  QFrame* Line2;
  QFrame* Line3;
  QFrame* Line4;
  QFrame* Line5;

  QString Label3;                 // the entry's ID; empty for a new entry
  std::array<QString, 3> Label4;  // 0 roster row the entry links to, 1 roster row linking to the
                                  // entry, 2 the registered entry's ID or "NG"

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void connectHandlers();
  void setUpGrids();
  void readOnly();
  void showRosterRow(const Recordset& row);
  entries::Fields entryFields();
  QVariantList detailValues() const;
  bool hasDetails() const;
  void saveDetails();
  void openChild(QWidget* child);
  void addGroup(const QString& name);
  void linkRosterRow(const QStringList& details, const QString& rosterId);

  MainWindowLink* mainWindow_;
  bool loaded_ = false;
  QPointer<QWidget> child_;  // the add-group or association window while it is open
};
