#pragma once
// The settings window: passwords, group editing and recovery, import and export, sharing.
// Group edits are recorded as pending renames and take effect only with "Ｏ Ｋ".
#include <QWidget>
#include <array>
#include <vector>

#include "settings_window/group_edits.h"
#include "store/pending_renames.h"

class FlexGrid;
class MainWindowLink;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

class Form6 : public QWidget {
  Q_OBJECT
 public:
  explicit Form6(MainWindowLink* mainWindow);

  QTabBar* TabStrip1;
  FlexGrid* MSFlexGrid1;  // the pending group list
  QLineEdit* Text1;       // a name to add, or the new name
  QPushButton* Command5;  // "追加"
  QPushButton* Command6;  // "変更"
  QPushButton* Command7;  // "削除"
  QPushButton* Command1;  // "▲"
  QPushButton* Command2;  // "▼"
  QPushButton* Command8;  // "グループリカバリ"
  std::array<QLabel*, 6> Label1{};
  QLineEdit* Text2;        // start-up password
  QCheckBox* Check1;       // "アドレス帳を共有する"
  QLineEdit* Text3;        // access password of this book
  QLineEdit* Text4;        // update password of this book
  QCheckBox* Check2;       // "共有アドレス帳にアクセスする"
  QLineEdit* Text7;        // path of the shared book
  QPushButton* Command9;   // ">" browse
  QLineEdit* Text5;        // access password to present
  QLineEdit* Text6;        // update password to present
  QPushButton* Command10;  // "アドレスインポート"
  QPushButton* Command11;  // "アドレスエクスポート"
  QComboBox* Combo1;       // what to export
  QCheckBox* Check3;       // "詳細情報あり"
  QString Label2;          // path of the file chosen for import
  QPushButton* Command3;   // "Ｏ Ｋ"
  QPushButton* Command4;   // "キャンセル"
  // A person's own login on a server book.
  QLabel* serverUserLabel;  // "ユーザー名"
  QLineEdit* serverUser;    // empty: the book's shared roles log in

  void rowset(int row);
  // Group editing.
  void Command5_Click();
  void Command6_Click();
  void Command7_Click();
  void Command1_Click();
  void Command2_Click();
  // Group recovery.
  void Command8_Click();
  void insch(const QString& name);
  // Saving.
  void Command3_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void createPasswordPage();
  void createGroupPages();
  void createImportExportPage();
  void createSharingPage();
  void connectHandlers();
  void opening();
  void showStoredSecrets();
  void TabStrip1_Click();
  void Check1_Click();
  void Check2_Click();
  void enableServerUser();
  void Command9_Click();
  void Command10_Click();
  void Command11_Click();
  bool listIsEmpty() const;
  QStringList listedGroups() const;
  void recordRename(const QString& oldName, const QString& newName);
  void renewLease();
  void applyRenames(const std::vector<pending_renames::Rename>& renames);
  void storeGroupList();

  MainWindowLink* mainWindow_;
  // This window's pending renames carry its own tag, so programs sharing a book never apply or
  // drop each other's.
  pending_renames::Owner pending_;
  QStringList openedList_;                // the stored list when the window opened
  std::vector<group_edits::Edit> edits_;  // what the group pages did to it, in order
};

// The look of a box that can be switched off: white when enabled, grey when not.
void checkset(QWidget* control, bool enabled);
