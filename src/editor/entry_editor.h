#pragma once
// The address editor: a new entry ("新規") or the main window's current one ("編集"), with its
// groups and its detail information from the roster. While it is open the main window is
// disabled; closing it any way enables the main window again.
#include <QPointer>
#include <QVariantList>
#include <QWidget>
#include <array>
#include <map>

#include "store/detail_record.h"
#include "store/entries.h"

class Database;
class FlexGrid;
class MainWindowLink;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class EntryEditor : public QWidget {
  Q_OBJECT
 public:
  // Runs the load sequence; the caller shows the window only when loaded() holds.
  explicit EntryEditor(MainWindowLink* mainWindow);

  // False when the load could not show the entry (it has been deleted meanwhile, or the book
  // refused a statement); the user has been told, and the caller closes the window.
  bool loaded() const { return loaded_; }

  void showAllGroups();     // all groups into allGroups
  void showCurrentEntry();  // the main window's current entry into the boxes, groups and links
  // Write the entry (new, or entryId_) inside the register's transaction; result its ID.
  QString insertEntry();
  QString updateEntry();
  // A new roster row from the detail boxes, its ID as text; writing the boxes into a roster row.
  QString insertRosterRow();
  void writeRosterRow(const QString& rosterId);

  void registerClicked();  // register
  void deleteClicked();    // delete, after asking
  void pasteClicked();     // name and address from the clipboard
  void assignClicked();
  void unassignClicked();
  void addGroupClicked();
  void clearDetailsClicked();
  void detailSearchClicked();

  std::array<QLineEdit*, 3> entryBoxes{};  // 0 name, 1 address, 2 reading
  // detail: 姓, 名, 携帯電話, 備考, 郵便番号, ＴＥＬ, ＦＡＸ, 住所１, 住所２, as DetailRecord::Detail
  std::array<QLineEdit*, DetailRecord::kDetails> detailBoxes{};
  std::map<int, QLabel*> captions;  // captions beside the boxes, by their index
  QLabel* groupHeading;             // "グループ設定"
  QPushButton* registerButton;      // "登録"
  QPushButton* deleteButton;        // "削除", not in a new entry
  QPushButton* pasteButton;         // "ＣＢ貼付"
  QPushButton* assignButton;        // "＞＞" assign
  QPushButton* unassignButton;      // "＜＜" unassign
  QPushButton* addGroupButton;      // "追加" group
  QPushButton* clearDetailsButton;  // "クリア" detail boxes
  QPushButton* detailSearchButton;  // "詳細情報" association window
  FlexGrid* allGroups;              // all groups
  FlexGrid* entryGroups;            // groups of the entry, in assignment order
  // The rectangle around the detail boxes: top, bottom, left, right.
  QFrame* detailFrameTop;
  QFrame* detailFrameBottom;
  QFrame* detailFrameLeft;
  QFrame* detailFrameRight;

  QString entryId_;  // the entry's ID; empty for a new entry
  // The roster row the entry links to (its 予備１), and the one naming the entry through its メール
  // or 携帯メール; empty for none. At most one is set: the register updates or unlinks that row.
  QString linkedRosterId_;
  QString rosterIdLinkingHere_;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void connectHandlers();
  void setUpGrids();
  void readOnly();
  void showRosterRow(const DetailRecord& row);
  entries::Entry entryFields();
  DetailRecord::Details detailValues() const;
  bool hasDetails() const;
  void saveDetails(const QString& entryId);
  void openChild(QWidget* child);
  void addGroup(const QString& name);
  void linkRosterRow(const std::optional<DetailRecord::Details>& details, const QString& rosterId);

  MainWindowLink* mainWindow_;
  Database& book_;
  bool loaded_ = false;
  QPointer<QWidget> child_;  // the add-group or association window while it is open
};
