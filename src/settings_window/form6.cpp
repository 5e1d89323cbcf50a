#include "settings_window/form6.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include "window_link/main_window_link.h"
#include "platform/controls.h"
#include "platform/flex_grid.h"
#include "platform/look.h"
#include "platform/pg_connection.h"
#include "platform/ui_seams.h"
#include "store/groups.h"
#include "store/module1.h"
#include "store/server_book.h"
#include "store/settings.h"

using Module1::db;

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

void checkset(QWidget* control, bool enabled) {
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

Form6::Form6(MainWindowLink* mainWindow) : QWidget(nullptr), mainWindow_(mainWindow) {
  controls::setUpWindow(this, QStringLiteral("Form6"), QStringLiteral("設定"), 5415, 4575);
  createControls();
  connectHandlers();
  opening();
}

void Form6::createControls() {
  TabStrip1 = new QTabBar(this);
  TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
  TabStrip1->move(look::px(60), look::px(60));
  TabStrip1->setExpanding(false);
  // Five captions must fit the window's width.
  TabStrip1->setFont(look::font(8.25));
  TabStrip1->setStyleSheet(
      QStringLiteral("QTabBar::tab { padding: 3px 5px; border: 1px solid gray; border-bottom: none; }"
                     "QTabBar::tab:selected { background: white; color: black; font-weight: bold; }"));
  auto* page = new QFrame(this);
  page->setFrameShape(QFrame::StyledPanel);
  page->setGeometry(look::rect(60, 420, 5295, 3540));
  createPasswordPage();
  createGroupPages();
  createImportExportPage();
  createSharingPage();
  Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("Ｏ Ｋ"), 3000, 4080, 1095);
  Command4 = button(this, QStringLiteral("Command4"), QStringLiteral("キャンセル"), 4200, 4080, 1095);
  Command3->setDefault(true);
}

void Form6::createPasswordPage() {
  Label1[0] = label(this, QStringLiteral("Label1_0"), QStringLiteral("パスワード"), 360, 720, 1335);
  Text2 = box(this, QStringLiteral("Text2"), QStringLiteral("パスワード"), true, 1800, 690, 2655);
  Check1 = checkBox(this, QStringLiteral("Check1"), QStringLiteral("アドレス帳を共有する"), 360, 1260);
  Label1[1] = label(this, QStringLiteral("Label1_1"), QStringLiteral("アクセスパスワード"), 480, 1740, 1695);
  Text3 = box(this, QStringLiteral("Text3"), QStringLiteral("アクセスパスワード"), true, 2280, 1710, 2175);
  Label1[2] = label(this, QStringLiteral("Label1_2"), QStringLiteral("更新パスワード"), 480, 2220, 1695);
  Text4 = box(this, QStringLiteral("Text4"), QStringLiteral("更新パスワード"), true, 2280, 2190, 2175);
}

void Form6::createGroupPages() {
  MSFlexGrid1 = new FlexGrid(this);
  look::place(MSFlexGrid1, QStringLiteral("MSFlexGrid1"), 240, 600, 3135, 3240);
  MSFlexGrid1->setAccessibleName(QStringLiteral("グループ一覧"));
  Text1 = box(this, QStringLiteral("Text1"), QStringLiteral("グループ名"), false, 3480, 600, 1755);
  Command5 = button(this, QStringLiteral("Command5"), QStringLiteral("追加"), 3480, 1020, 855);
  Command6 = button(this, QStringLiteral("Command6"), QStringLiteral("変更"), 4380, 1020, 855);
  Command7 = button(this, QStringLiteral("Command7"), QStringLiteral("削除"), 3480, 1500, 855);
  Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("▲"), 3480, 2160, 855);
  Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("▼"), 4380, 2160, 855);
  Command1->setAccessibleName(QStringLiteral("上へ移動"));
  Command2->setAccessibleName(QStringLiteral("下へ移動"));
  Command8 = button(this, QStringLiteral("Command8"), QStringLiteral("グループリカバリ"), 3480, 600, 1755);
}

void Form6::createImportExportPage() {
  Command10 = button(this, QStringLiteral("Command10"), QStringLiteral("アドレスインポート"), 480, 840, 2295);
  Command11 = button(this, QStringLiteral("Command11"), QStringLiteral("アドレスエクスポート"), 480, 1680, 2295);
  Combo1 = new QComboBox(this);
  look::place(Combo1, QStringLiteral("Combo1"), 2880, 1710, 2175, 300);
  Combo1->setAccessibleName(QStringLiteral("エクスポートするグループ"));
  Check3 = new QCheckBox(QStringLiteral("詳細情報あり"), this);
  look::place(Check3, QStringLiteral("Check3"), 2880, 2130, 2175, 300);
}

void Form6::createSharingPage() {
  Check2 = checkBox(this, QStringLiteral("Check2"), QStringLiteral("共有アドレス帳にアクセスする"), 360, 720);
  Label1[5] = label(this, QStringLiteral("Label1_5"), QStringLiteral("パス名"), 480, 1200, 855);
  Text7 = box(this, QStringLiteral("Text7"), QStringLiteral("パス名"), false, 1440, 1170, 3255);
  Command9 = button(this, QStringLiteral("Command9"), QStringLiteral(">"), 4755, 1140, 375);
  Command9->setAccessibleName(QStringLiteral("共有アドレス帳を選ぶ"));
  Label1[4] = label(this, QStringLiteral("Label1_4"), QStringLiteral("アクセスパスワード"), 480, 1680, 1695);
  Text5 = box(this, QStringLiteral("Text5"), QStringLiteral("アクセスパスワード"), true, 2280, 1650, 2175);
  Label1[3] = label(this, QStringLiteral("Label1_3"), QStringLiteral("更新パスワード"), 480, 2160, 1695);
  Text6 = box(this, QStringLiteral("Text6"), QStringLiteral("更新パスワード"), true, 2280, 2130, 2175);
  serverUserLabel = label(this, QStringLiteral("serverUserLabel"), QStringLiteral("ユーザー名"), 480, 2640, 1695);
  serverUser = box(this, QStringLiteral("serverUser"), QStringLiteral("ユーザー名"), false, 2280, 2610, 2175);
}

void Form6::connectHandlers() {
  const std::pair<QPushButton*, void (Form6::*)()> clicks[] = {
      {Command5, &Form6::Command5_Click}, {Command6, &Form6::Command6_Click},   {Command7, &Form6::Command7_Click},
      {Command1, &Form6::Command1_Click}, {Command2, &Form6::Command2_Click},   {Command8, &Form6::Command8_Click},
      {Command9, &Form6::Command9_Click}, {Command10, &Form6::Command10_Click}, {Command11, &Form6::Command11_Click},
      {Command3, &Form6::Command3_Click},
  };
  for (const auto& [control, handler] : clicks)
    controls::onClick(control, this, [this, handler] { (this->*handler)(); });
  controls::onClick(Command4, this, [this] { close(); });
  controls::onToggle(Check1, this, [this] { Check1_Click(); });
  controls::onToggle(Check2, this, [this] { Check2_Click(); });
  connect(Text7, &QLineEdit::textChanged, this, [this] { enableServerUser(); });
  controls::onIndexChange(TabStrip1, this, [this] { TabStrip1_Click(); });
  auto* renewal = new QTimer(this);
  connect(renewal, &QTimer::timeout, this, [this] { seams::guarded(this, [this] { renewLease(); }); });
  renewal->start(kLeaseRenewalMs);
}

void Form6::opening() {
  move(mainWindow_->window()->pos());
  for (const char* caption : {"パスワード設定", "グループ編集", "リカバリ", "Ｉ／Ｅ", "共有設定"})
    TabStrip1->addTab(QString::fromUtf8(caption));
  TabStrip1->adjustSize();
  MSFlexGrid1->setFixedRows(0);
  MSFlexGrid1->setCols(1);
  MSFlexGrid1->setRows(1);
  MSFlexGrid1->setCol(0);
  MSFlexGrid1->setRow(0);
  MSFlexGrid1->setColWidth(0, 3000);
  MSFlexGrid1->setColAlignment(0, FlexGrid::kAlignLeftCenter);
  Combo1->addItem(QStringLiteral("全件エクスポート"));
  seams::guarded(this, [this] {
    openedList_ = groups::list(db);
    if (!openedList_.isEmpty()) MSFlexGrid1->setRows(int(openedList_.size()));
    for (int i = 0; i < openedList_.size(); ++i) MSFlexGrid1->setTextMatrix(i, 0, openedList_[i]);
    Combo1->addItems(openedList_);
    Combo1->setCurrentIndex(0);
    Check1->setChecked(false);
    checkset(Text3, false);
    checkset(Text4, false);
    Check2->setChecked(false);
    checkset(Text5, false);
    checkset(Text6, false);
    checkset(Text7, false);
    checkset(serverUser, false);
    Command9->setEnabled(false);
    // Rows of windows that are gone; a live window's rows, in this program or another, stay.
    pending_renames::removeAbandoned(db, QDateTime::currentSecsSinceEpoch());
    showStoredSecrets();
  });
  rowset(0);
  TabStrip1_Click();
}

// A stored password never reaches the window: "********" only says that one is stored.
void Form6::showStoredSecrets() {
  const auto mark = [](QLineEdit* edit, const QString& code) {
    const bool stored = server_book::demandedByRole(db, code) ? server_book::rolePasswordGiven(db, code)
                                                              : settings::read(db, code).has_value();
    if (stored) edit->setText(kStoredMark);
  };
  mark(Text2, settings::kStartPassword);
  mark(Text3, settings::kAccessPassword);
  mark(Text4, settings::kUpdatePassword);
  if (!Text3->text().isEmpty() || !Text4->text().isEmpty()) Check1->setChecked(true);
  if (const auto path = settings::read(db, settings::kSharedPath)) Text7->setText(*path);
  if (const auto user = settings::read(db, settings::kSharedUser)) serverUser->setText(*user);
  mark(Text5, settings::kSharedAccessPassword);
  mark(Text6, settings::kSharedUpdatePassword);
  if (!Text5->text().isEmpty() || !Text6->text().isEmpty() || !Text7->text().isEmpty()) Check2->setChecked(true);
}

void Form6::TabStrip1_Click() {
  const int index = TabStrip1->currentIndex();
  const std::vector<std::vector<QWidget*>> pages = {
      {Label1[0], Text2, Check1, Label1[1], Text3, Label1[2], Text4},
      {Command1, Command2, Command5, Command6, Command7, Text1},
      {Command8},
      {Command10, Command11, Combo1, Check3},
      {Check2, Label1[5], Text7, Command9, Label1[3], Text6, Label1[4], Text5, serverUserLabel, serverUser},
  };
  for (int page = 0; page < int(pages.size()); ++page)
    for (QWidget* control : pages[size_t(page)]) control->setVisible(page == index);
  MSFlexGrid1->setVisible(index == 1 || index == 2);
}

void Form6::rowset(int row) {
  MSFlexGrid1->setRow(row);
  MSFlexGrid1->setRowSel(row);
  MSFlexGrid1->setFocusRect(0);
}

void Form6::Check1_Click() {
  const bool on = Check1->isChecked();
  checkset(Text3, on);
  checkset(Text4, on);
}

void Form6::Check2_Click() {
  const bool on = Check2->isChecked();
  checkset(Text5, on);
  checkset(Text6, on);
  checkset(Text7, on);
  Command9->setEnabled(on);
  enableServerUser();
}

// A user name is for a server book only: a book file has no logins.
void Form6::enableServerUser() { checkset(serverUser, Check2->isChecked() && pg::isServerUrl(Text7->text())); }

void Form6::Command9_Click() {
  if (const auto path = seams::fileDialogs().openFile(this, QStringLiteral("ｍｄｂファイル(*.mdb)|*.mdb")))
    Text7->setText(*path);
}

void Form6::closeEvent(QCloseEvent* event) {
  // Whatever way the window closes, its pending renames are done with.
  seams::guarded(this, [this] { pending_.removeAll(db); });
  mainWindow_->window()->setEnabled(true);
  event->accept();
}
