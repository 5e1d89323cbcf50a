#pragma once
// The settings window: passwords, group editing and recovery, import and export, sharing.
// Group edits are recorded as pending renames and take effect only with "Ｏ Ｋ".
#include <QWidget>
#include <array>
#include <vector>

#include "settings_window/group_edits.h"
#include "store/pending_renames.h"

class Database;
class FlexGrid;
class MainWindowLink;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
namespace undo_journal {
class Recording;
}

class SettingsWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsWindow(MainWindowLink* mainWindow);

  QTabBar* tabs;
  FlexGrid* groupList;               // the pending group list
  QLineEdit* groupNameBox;           // a name to add, or the new name
  QPushButton* addGroupButton;       // "追加"
  QPushButton* renameGroupButton;    // "変更"
  QPushButton* deleteGroupButton;    // "削除"
  QPushButton* moveUpButton;         // "▲"
  QPushButton* moveDownButton;       // "▼"
  QPushButton* recoverGroupsButton;  // "グループリカバリ"
  std::array<QLabel*, 6> captions{};
  QLineEdit* startPasswordBox;    // start-up password
  QCheckBox* shareBox;            // "アドレス帳を共有する"
  QLineEdit* accessPasswordBox;   // access password of this book
  QLineEdit* updatePasswordBox;   // update password of this book
  QCheckBox* useSharedBox;        // "共有アドレス帳にアクセスする"
  QLineEdit* sharedPathBox;       // path of the shared book
  QPushButton* browseButton;      // ">" browse
  QLineEdit* presentedAccessBox;  // access password to present
  QLineEdit* presentedUpdateBox;  // update password to present
  QPushButton* importButton;      // "アドレスインポート"
  QPushButton* exportButton;      // "アドレスエクスポート"
  QComboBox* exportChoice;        // what to export
  QCheckBox* withDetailsBox;      // "詳細情報あり"
  QString importPath_;            // path of the file chosen for import
  QPushButton* okButton;          // "Ｏ Ｋ"
  QPushButton* cancelButton;      // "キャンセル"
  // A person's own login on a server book.
  QLabel* serverUserLabel;  // "ユーザー名"
  QLineEdit* serverUser;    // empty: the book's shared roles log in

  void selectGroupRow(int row);
  // Group editing.
  void addGroupClicked();
  void renameGroupClicked();
  void deleteGroupClicked();
  void moveUpClicked();
  void moveDownClicked();
  // Group recovery.
  void recoverGroupsClicked();
  void insertRecoveredGroup(const QString& name);
  // Saving.
  void okClicked();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void createPasswordPage();
  void createGroupPages();
  void createImportExportPage();
  void createSharingPage();
  void connectHandlers();
  void load();
  void showStoredSecrets();
  void tabChosen();
  void shareClicked();
  void useSharedClicked();
  void enableServerUser();
  void browseClicked();
  void importClicked();
  void exportClicked();
  bool listIsEmpty() const;
  QStringList listedGroups() const;
  void recordRename(const QString& oldName, const QString& newName);
  void renewLease();
  void applyRenames(const std::vector<pending_renames::Rename>& renames, undo_journal::Recording& journal);
  void storeGroupList();

  MainWindowLink* mainWindow_;
  Database& book_;
  // This window's pending renames carry its own tag, so programs sharing a book never apply or
  // drop each other's.
  pending_renames::Owner pending_;
  QStringList openedList_;                // the stored list when the window opened
  std::vector<group_edits::Edit> edits_;  // what the group pages did to it, in order
};

// The look of a box that can be switched off: white when enabled, grey when not.
void setBoxEnabled(QWidget* control, bool enabled);
