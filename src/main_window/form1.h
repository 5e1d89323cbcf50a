#pragma once
// The main window: group filter and search, the address list, the selection list and the
// hand-off of the selection to the mail program. It lives for the whole run.
#include <QPointer>
#include <QWidget>
#include <array>

#include "window_link/main_window_link.h"
#include "store/entry_list.h"

class FlexGrid;
class PasswordPrompt;
class QCheckBox;
class Recordset;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Form1 : public QWidget, public MainWindowLink {
  Q_OBJECT
 public:
  explicit Form1(QWidget* parent = nullptr);
  ~Form1() override;

  // What the other windows ask of the main window.
  QWidget* window() override { return this; }
  EditorMode editorMode() const override { return Label3; }
  BookAccess access() const override { return Label7; }
  QString currentEntryId() const override;
  void refreshAfterStore(bool keepRow) override;
  void refreshAll() override;
  void refreshList() override { datdisp(); }
  void refreshGroups() override { groupset(); }

  // Load sequence: opens the local book, restores the settings, asks for the start-up password
  // where one is stored, fills the lists. Shows the window unless the prompt is up. False when
  // the book could not be opened (the user has been told and the program ends).
  bool Form_Load();
  // Unload sequence: writes the five settings, closes the book, makes the backup copy.
  void Form_Unload();
  // Unload and load again, as after the settings window switches to a shared book.
  void restart() override;

  // List procedures other windows call after changing data.
  void groupset();
  void datdisp();
  void celset(int row);
  void format();
  void celset2(int row);
  void datasettin();

  // Event handlers.
  void Combo1_Click();
  void Command1_Click();
  void Command2_Click();   // editor for a new entry
  void Command11_Click();  // editor for the current entry
  void Command4_Click();   // settings window
  void Command10_Click();  // back to the local book
  void Command5_Click();
  void Command6_Click();
  void Command7_Click();
  void Command8_Click();
  void Command9_Click();
  void MSFlexGrid1_DblClick();

  std::array<QLabel*, 6> Label5{};  // headings: 0 list, 1 selection, 2 group, 3 search, 4 separator, 5 destination
  QComboBox* Combo1;                // group filter
  QLineEdit* Text1;                 // search text
  QPushButton* Command1;            // "検索"
  QPushButton* Command2;            // "新規"
  QPushButton* Command11;           // "編集"
  QLabel* Label1;                   // row count
  FlexGrid* MSFlexGrid1;            // address list
  QPushButton* Command7;            // add all
  QPushButton* Command6;            // add selected
  QPushButton* Command8;            // remove selected
  QPushButton* Command9;            // remove all
  FlexGrid* MSFlexGrid2;            // selection list
  QLabel* Label6;                   // mode indicator
  QComboBox* Combo2;                // separator
  QCheckBox* Check1;                // "名前付コピー"
  QComboBox* Combo3;                // hand-off mode
  QPushButton* Command5;            // "コピー ＆ ペースト"
  QPushButton* Command10;           // "切替", back to the local book
  QPushButton* Command4;            // "設定"

  EditorMode Label3 = EditorMode::None;  // how the editor opens
  BookAccess Label7 = BookAccess::Full;  // read-only while a shared book is open with its access password
  qint64 Label8 = 0;                     // position the next selected address gets

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void createArrowButtons();
  void applyDesign();
  void fillChoiceBoxes();
  void setUpGrids();
  bool openLocalBook();
  void checkWritable();
  void restoreSettings();
  void saveWindowSettings();
  void trySharedBook();
  void showLocalMode();
  void Combo3_Click();
  void connectHandlers();
  void connectKeys();
  void addToSelection(int fromRow, int toRow);
  void handOff(const QString& text, int mode);
  void openNewMessage(const QString& addressText);

  QPointer<PasswordPrompt> prompt_;
  bool loaded_ = false;
  bool unwritable_ = false;  // the open book takes no change now: listed read-only
  entries::EntryList entryList_;
};
