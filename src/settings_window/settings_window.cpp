#include "settings_window/settings_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include "window_link/main_window_link.h"
#include "platform/database.h"
#include "platform/controls.h"
#include "platform/flex_grid.h"
#include "platform/look.h"
#include "platform/pg_connection.h"
#include "platform/ui_seams.h"
#include "platform/window_layout.h"
#include "store/groups.h"
#include "store/server_book.h"
#include "store/settings.h"

namespace {

const QString kStoredMark = QStringLiteral("********");
constexpr int kLeaseRenewalMs = 5 * 60 * 1000;

QLineEdit* box(QWidget* parent, const QString& name, const QString& accessible, bool password, int left, int top,
               int width) {
  QLineEdit* edit = controls::textBox(parent, name, accessible, left, top, width, 300);
  if (password) controls::maskTyping(edit);
  return edit;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width) {
  return controls::button(parent, name, caption, left, top, width, 375);
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width) {
  return controls::label(parent, name, caption, left, top, width, 255);
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption, int left, int top) {
  auto* c = new QCheckBox(caption, parent);
  look::place(c, name, left, top, 3615, 300);
  return c;
}

}  // namespace

void setBoxEnabled(QWidget* control, bool enabled) {
  control->setEnabled(enabled);
  // Each state has its own colour group, so the text colour stays with its background: black
  // on the white, the desktop's disabled text on its grey.
  look::setBackground(control, Qt::white, QPalette::Base);
  const QPalette desktop = QApplication::palette(control);
  QPalette palette = control->palette();
  palette.setColor(QPalette::Disabled, QPalette::Base, desktop.color(QPalette::Button));
  palette.setColor(QPalette::Disabled, QPalette::Text, desktop.color(QPalette::Disabled, QPalette::Text));
  control->setPalette(palette);
}

SettingsWindow::SettingsWindow(MainWindowLink* mainWindow)
    : QWidget(nullptr), mainWindow_(mainWindow), book_(mainWindow->book()) {
  controls::setUpWindow(this, QStringLiteral("Form6"), QStringLiteral("設定"), 5415, 4575);
  createControls();
  window_layout::fitFont(this);
  connectHandlers();
  load();
}

void SettingsWindow::createControls() {
  tabs = new QTabBar(this);
  tabs->setObjectName(QStringLiteral("TabStrip1"));
  tabs->move(look::px(60), look::px(60));
  tabs->setExpanding(false);
  // Five captions must fit the window's width.
  tabs->setFont(look::font(8.25));
  tabs->setStyleSheet(
      QStringLiteral("QTabBar::tab { padding: 3px 5px; border: 1px solid gray; border-bottom: none; }"
                     "QTabBar::tab:selected { background: white; color: black; font-weight: bold; }"));
  auto* page = new QFrame(this);
  page->setFrameShape(QFrame::StyledPanel);
  page->setGeometry(look::rect(60, 420, 5295, 3540));
  createPasswordPage();
  createGroupPages();
  createImportExportPage();
  createSharingPage();
  okButton = button(this, QStringLiteral("Command3"), QStringLiteral("Ｏ Ｋ"), 3000, 4080, 1095);
  cancelButton = button(this, QStringLiteral("Command4"), QStringLiteral("キャンセル"), 4200, 4080, 1095);
  // Each page's controls in the order of the tabs; Tab passes over the hidden pages.
  QList<QWidget*> order{tabs, startPasswordBox, shareBox, accessPasswordBox, updatePasswordBox};
  order << groupList << groupNameBox << addGroupButton << renameGroupButton << deleteGroupButton << moveUpButton
        << moveDownButton << recoverGroupsButton;
  order << importButton << exportButton << exportChoice << withDetailsBox;
  order << useSharedBox << sharedPathBox << browseButton << presentedAccessBox << presentedUpdateBox << serverUser;
  controls::keyboard(this, order << okButton << cancelButton, okButton);
}

void SettingsWindow::createPasswordPage() {
  captions[0] = label(this, QStringLiteral("Label1_0"), QStringLiteral("パスワード"), 360, 720, 1335);
  startPasswordBox = box(this, QStringLiteral("Text2"), QStringLiteral("パスワード"), true, 1800, 690, 2655);
  shareBox = checkBox(this, QStringLiteral("Check1"), QStringLiteral("アドレス帳を共有する"), 360, 1260);
  captions[1] = label(this, QStringLiteral("Label1_1"), QStringLiteral("アクセスパスワード"), 480, 1740, 1695);
  accessPasswordBox = box(this, QStringLiteral("Text3"), QStringLiteral("アクセスパスワード"), true, 2280, 1710, 2175);
  captions[2] = label(this, QStringLiteral("Label1_2"), QStringLiteral("更新パスワード"), 480, 2220, 1695);
  updatePasswordBox = box(this, QStringLiteral("Text4"), QStringLiteral("更新パスワード"), true, 2280, 2190, 2175);
}

void SettingsWindow::createGroupPages() {
  groupList = new FlexGrid(this);
  look::place(groupList, QStringLiteral("MSFlexGrid1"), 240, 600, 3135, 3240);
  groupList->setAccessibleName(QStringLiteral("グループ一覧"));
  groupNameBox = box(this, QStringLiteral("Text1"), QStringLiteral("グループ名"), false, 3480, 600, 1755);
  addGroupButton = button(this, QStringLiteral("Command5"), QStringLiteral("追加"), 3480, 1020, 855);
  renameGroupButton = button(this, QStringLiteral("Command6"), QStringLiteral("変更"), 4380, 1020, 855);
  deleteGroupButton = button(this, QStringLiteral("Command7"), QStringLiteral("削除"), 3480, 1500, 855);
  moveUpButton = button(this, QStringLiteral("Command1"), QStringLiteral("▲"), 3480, 2160, 855);
  moveDownButton = button(this, QStringLiteral("Command2"), QStringLiteral("▼"), 4380, 2160, 855);
  moveUpButton->setAccessibleName(QStringLiteral("上へ移動"));
  moveDownButton->setAccessibleName(QStringLiteral("下へ移動"));
  recoverGroupsButton = button(this, QStringLiteral("Command8"), QStringLiteral("グループリカバリ"), 3480, 600, 1755);
}

void SettingsWindow::createImportExportPage() {
  importButton = button(this, QStringLiteral("Command10"), QStringLiteral("アドレスインポート"), 480, 840, 2295);
  exportButton = button(this, QStringLiteral("Command11"), QStringLiteral("アドレスエクスポート"), 480, 1680, 2295);
  exportChoice = new QComboBox(this);
  look::place(exportChoice, QStringLiteral("Combo1"), 2880, 1710, 2175, 300);
  exportChoice->setAccessibleName(QStringLiteral("エクスポートするグループ"));
  withDetailsBox = new QCheckBox(QStringLiteral("詳細情報あり"), this);
  look::place(withDetailsBox, QStringLiteral("Check3"), 2880, 2130, 2175, 300);
}

void SettingsWindow::createSharingPage() {
  useSharedBox = checkBox(this, QStringLiteral("Check2"), QStringLiteral("共有アドレス帳にアクセスする"), 360, 720);
  captions[5] = label(this, QStringLiteral("Label1_5"), QStringLiteral("パス名"), 480, 1200, 855);
  sharedPathBox = box(this, QStringLiteral("Text7"), QStringLiteral("パス名"), false, 1440, 1170, 3255);
  browseButton = button(this, QStringLiteral("Command9"), QStringLiteral(">"), 4755, 1140, 375);
  browseButton->setAccessibleName(QStringLiteral("共有アドレス帳を選ぶ"));
  captions[4] = label(this, QStringLiteral("Label1_4"), QStringLiteral("アクセスパスワード"), 480, 1680, 1695);
  presentedAccessBox = box(this, QStringLiteral("Text5"), QStringLiteral("アクセスパスワード"), true, 2280, 1650, 2175);
  captions[3] = label(this, QStringLiteral("Label1_3"), QStringLiteral("更新パスワード"), 480, 2160, 1695);
  presentedUpdateBox = box(this, QStringLiteral("Text6"), QStringLiteral("更新パスワード"), true, 2280, 2130, 2175);
  serverUserLabel = label(this, QStringLiteral("serverUserLabel"), QStringLiteral("ユーザー名"), 480, 2640, 1695);
  serverUser = box(this, QStringLiteral("serverUser"), QStringLiteral("ユーザー名"), false, 2280, 2610, 2175);
}

void SettingsWindow::connectHandlers() {
  const std::pair<QPushButton*, void (SettingsWindow::*)()> clicks[] = {
      {addGroupButton, &SettingsWindow::addGroupClicked},
      {renameGroupButton, &SettingsWindow::renameGroupClicked},
      {deleteGroupButton, &SettingsWindow::deleteGroupClicked},
      {moveUpButton, &SettingsWindow::moveUpClicked},
      {moveDownButton, &SettingsWindow::moveDownClicked},
      {recoverGroupsButton, &SettingsWindow::recoverGroupsClicked},
      {browseButton, &SettingsWindow::browseClicked},
      {importButton, &SettingsWindow::importClicked},
      {exportButton, &SettingsWindow::exportClicked},
      {okButton, &SettingsWindow::okClicked},
  };
  for (const auto& [control, handler] : clicks)
    controls::onClick(control, this, [this, handler] { (this->*handler)(); });
  controls::onClick(cancelButton, this, [this] { close(); });
  controls::onToggle(shareBox, this, [this] { shareClicked(); });
  controls::onToggle(useSharedBox, this, [this] { useSharedClicked(); });
  connect(sharedPathBox, &QLineEdit::textChanged, this, [this] { enableServerUser(); });
  controls::onIndexChange(tabs, this, [this] { tabChosen(); });
  // The group the user chooses, by mouse or keys, is the one to rename: its name goes to the box.
  // The buttons' own moves of the current row leave the box as it is.
  connect(groupList->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    if (groupList->hasFocus()) groupNameBox->setText(groupList->TextMatrix(groupList->Row(), 0));
  });
  auto* renewal = new QTimer(this);
  connect(renewal, &QTimer::timeout, this, [this] { seams::guarded(this, [this] { renewLease(); }); });
  renewal->start(kLeaseRenewalMs);
}

void SettingsWindow::load() {
  move(mainWindow_->window()->pos());
  for (const char* caption : {"パスワード設定", "グループ編集", "リカバリ", "Ｉ／Ｅ", "共有設定"})
    tabs->addTab(QString::fromUtf8(caption));
  tabs->adjustSize();
  groupList->setFixedRows(0);
  groupList->setCols(1);
  groupList->setRows(1);
  groupList->setCol(0);
  groupList->setRow(0);
  groupList->setColWidth(0, 3000);
  groupList->setColAlignment(0, FlexGrid::kAlignLeftCenter);
  exportChoice->addItem(QStringLiteral("全件エクスポート"));
  seams::guarded(this, [this] {
    openedList_ = groups::list(book_);
    if (!openedList_.isEmpty()) groupList->setRows(int(openedList_.size()));
    for (int i = 0; i < openedList_.size(); ++i) groupList->setTextMatrix(i, 0, openedList_[i]);
    exportChoice->addItems(openedList_);
    exportChoice->setCurrentIndex(0);
    shareBox->setChecked(false);
    setBoxEnabled(accessPasswordBox, false);
    setBoxEnabled(updatePasswordBox, false);
    useSharedBox->setChecked(false);
    setBoxEnabled(presentedAccessBox, false);
    setBoxEnabled(presentedUpdateBox, false);
    setBoxEnabled(sharedPathBox, false);
    setBoxEnabled(serverUser, false);
    browseButton->setEnabled(false);
    // Rows of windows that are gone; a live window's rows, in this program or another, stay.
    pending_renames::removeAbandoned(book_, QDateTime::currentSecsSinceEpoch());
    showStoredSecrets();
  });
  selectGroupRow(0);
  tabChosen();
}

// A stored password never reaches the window: "********" only says that one is stored.
void SettingsWindow::showStoredSecrets() {
  const auto mark = [this](QLineEdit* edit, const QString& code) {
    const bool stored = server_book::demandedByRole(book_, code) ? server_book::rolePasswordGiven(book_, code)
                                                                 : settings::read(book_, code).has_value();
    if (stored) edit->setText(kStoredMark);
  };
  mark(startPasswordBox, settings::kStartPassword);
  mark(accessPasswordBox, settings::kAccessPassword);
  mark(updatePasswordBox, settings::kUpdatePassword);
  if (!accessPasswordBox->text().isEmpty() || !updatePasswordBox->text().isEmpty()) shareBox->setChecked(true);
  if (const auto path = settings::read(book_, settings::kSharedPath)) sharedPathBox->setText(*path);
  if (const auto user = settings::read(book_, settings::kSharedUser)) serverUser->setText(*user);
  mark(presentedAccessBox, settings::kSharedAccessPassword);
  mark(presentedUpdateBox, settings::kSharedUpdatePassword);
  if (!presentedAccessBox->text().isEmpty() || !presentedUpdateBox->text().isEmpty() ||
      !sharedPathBox->text().isEmpty())
    useSharedBox->setChecked(true);
}

void SettingsWindow::tabChosen() {
  const int index = tabs->currentIndex();
  const std::vector<std::vector<QWidget*>> pages = {
      {captions[0], startPasswordBox, shareBox, captions[1], accessPasswordBox, captions[2], updatePasswordBox},
      {moveUpButton, moveDownButton, addGroupButton, renameGroupButton, deleteGroupButton, groupNameBox},
      {recoverGroupsButton},
      {importButton, exportButton, exportChoice, withDetailsBox},
      {useSharedBox, captions[5], sharedPathBox, browseButton, captions[3], presentedUpdateBox, captions[4],
       presentedAccessBox, serverUserLabel, serverUser},
  };
  for (int page = 0; page < int(pages.size()); ++page)
    for (QWidget* control : pages[size_t(page)]) control->setVisible(page == index);
  groupList->setVisible(index == 1 || index == 2);
}

void SettingsWindow::selectGroupRow(int row) {
  groupList->setRow(row);
  groupList->setRowSel(row);
  groupList->setFocusRect(0);
}

void SettingsWindow::shareClicked() {
  const bool on = shareBox->isChecked();
  setBoxEnabled(accessPasswordBox, on);
  setBoxEnabled(updatePasswordBox, on);
}

void SettingsWindow::useSharedClicked() {
  const bool on = useSharedBox->isChecked();
  setBoxEnabled(presentedAccessBox, on);
  setBoxEnabled(presentedUpdateBox, on);
  setBoxEnabled(sharedPathBox, on);
  browseButton->setEnabled(on);
  enableServerUser();
}

// A user name is for a server book only: a book file has no logins.
void SettingsWindow::enableServerUser() {
  setBoxEnabled(serverUser, useSharedBox->isChecked() && pg::isPostgresUrl(sharedPathBox->text()));
}

void SettingsWindow::browseClicked() {
  if (const auto path = seams::fileDialogs().openFile(this, QStringLiteral("ｍｄｂファイル(*.mdb)|*.mdb")))
    sharedPathBox->setText(*path);
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
  // Whatever way the window closes, its pending renames are done with.
  seams::guarded(this, [this] { pending_.removeAll(book_); });
  mainWindow_->window()->setEnabled(true);
  event->accept();
}
