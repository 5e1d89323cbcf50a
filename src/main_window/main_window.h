#pragma once
// The main window: group filter and search, the address list, the selection list and the
// hand-off of the selection to the mail program. It lives for the whole run.
#include <QPointer>
#include <QWidget>
#include <array>
#include <vector>

#include "main_window/hand_off.h"
#include "window_link/main_window_link.h"
#include "platform/database.h"
#include "startup/closing_backup.h"
#include "store/entry_list.h"

class AddressListModel;
class RowList;
class SelectionListModel;
class PasswordPrompt;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

class MainWindow : public QWidget, public MainWindowLink {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // What the other windows ask of the main window.
  QWidget* window() override { return this; }
  Database& book() override { return book_; }
  EditorMode editorMode() const override { return editorMode_; }
  BookAccess access() const override { return access_; }
  QString currentEntryId() const override;
  void refreshAfterStore(bool keepRow) override;
  void refreshAll() override;
  void refreshList() override { showAddresses(); }
  void refreshGroups() override { fillGroupFilter(); }

  // Load sequence: opens the local book, restores the settings, asks for the start-up password
  // where one is stored, fills the lists. Shows the window unless the prompt is up. False when
  // the book could not be opened (the user has been told and the program ends).
  bool load();
  // Unload sequence: writes the six settings and closes the book. False when nothing was loaded
  // or the settings failed (the user has been told): then no backup is due.
  bool unload();
  // Unload and load again, as after the settings window switches to a shared book.
  void restart() override;

  // List procedures other windows call after changing data. Rows count from 0, the first entry.
  void fillGroupFilter();
  void showAddresses();
  void selectAddressRow(int row);
  void selectSelectionRow(int row);
  void showSelection();

  // Event handlers.
  void groupChosen();
  void searchClicked();
  void newEntryClicked();   // editor for a new entry
  void editClicked();       // editor for the current entry
  void settingsClicked();   // settings window
  void localBookClicked();  // back to the local book
  void handOffClicked();
  void addSelectedClicked();
  void addAllClicked();
  void removeSelectedClicked();
  void removeAllClicked();
  void addressDoubleClicked();
  void deleteSelectedClicked();  // the picked entries deleted, once the user agrees

  // The lists' context menus, as they apply now; the caller owns them.
  QMenu* addressMenu();
  QMenu* selectionMenu();
  // Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y: this installation's last change to the book taken back,
  // or the change last taken back made again.
  void undoClicked();
  void redoClicked();

  std::array<QLabel*, 6> headings{};  // headings: 0 list, 1 selection, 2 group, 3 search, 4 separator, 5 destination
  QComboBox* groupFilter;             // group filter
  QLineEdit* searchBox;               // search text
  QPushButton* searchButton;          // "検索"
  QPushButton* newButton;             // "新規"
  QPushButton* editButton;            // "編集"
  QLabel* rowCount;                   // row count
  RowList* addressList;               // address list
  QPushButton* addAllButton;          // add all
  QPushButton* addSelectedButton;     // add selected
  QPushButton* removeSelectedButton;  // remove selected
  QPushButton* removeAllButton;       // remove all
  RowList* selectionList;             // selection list
  QLabel* modeIndicator;              // mode indicator
  QComboBox* separatorChoice;         // separator
  QCheckBox* withNamesBox;            // "名前付コピー"
  QComboBox* handOffMode;             // hand-off mode
  QComboBox* newMessageField;         // 宛先 / CC / BCC: where a new message puts the addresses
  QPushButton* handOffButton;         // "コピー ＆ ペースト"
  QPushButton* localBookButton;       // "切替", back to the local book
  QPushButton* settingsButton;        // "設定"

  // How long typing pauses before the list follows the search box.
  static constexpr int kSearchPauseMs = 150;

  EditorMode editorMode_ = EditorMode::None;  // how the editor opens
  BookAccess access_ = BookAccess::Full;      // read-only while a shared book is open with its access password
  qint64 nextSelectionPosition_ = 0;          // position the next selected address gets

 signals:
  // The window has closed for good: only the backup (see startBackup) is left before the end.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void createArrowButtons();
  void applyDesign();
  void fillChoiceBoxes();
  void setUpLists();
  bool openLocalBook();
  void checkWritable();
  void restoreSettings();
  void saveWindowSettings();
  void startBackup();
  void trySharedBook();
  void showLocalMode();
  void handOffModeChosen();
  void connectHandlers();
  void connectKeys();
  // Whether the open book takes the user's changes now: not read-only, not unwritable.
  bool takesChanges() const { return access_ != BookAccess::ReadOnly && !unwritable_; }
  void connectUndoKeys();
  void markOwnSteps();
  void stepInJournal(bool redoing);
  void addToSelection(const std::vector<int>& rows);
  void handOff(const QString& text, int mode);
  // Shows the notice over this window, which takes no input until it goes.
  void showNotice(QWidget* notice);
  void openNewMessage(const QString& link);
  void connectListMenus();
  bool separatorReady(size_t addresses);
  hand_off::Field newMessageFieldChosen() const;
  std::vector<hand_off::Recipient> addressRecipients() const;
  std::vector<hand_off::Recipient> selectionRecipients();
  void copyAddresses(const std::vector<hand_off::Recipient>& recipients);
  void mailTo(const std::vector<hand_off::Recipient>& recipients);

  Database book_;
  QPointer<PasswordPrompt> prompt_;
  QTimer* searchPause_ = nullptr;
  bool loaded_ = false;
  bool unwritable_ = false;  // the open book takes no change now: listed read-only
  entries::EntryList entryList_;
  AddressListModel* addressRows_ = nullptr;
  SelectionListModel* selectionRows_ = nullptr;
  startup::ClosingBackup backup_;  // waited for when the window is destroyed
};
