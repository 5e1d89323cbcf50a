#include "main_window/main_window.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <functional>

#include "platform/controls.h"
#include "main_window/address_list_model.h"
#include "main_window/selection_list_model.h"
#include "platform/look.h"
#include "platform/row_list.h"
#include "platform/ui_seams.h"
#include "platform/window_layout.h"
#include "startup/password_prompt.h"

namespace {

// 50 × 20 pixels, clear, with one or two triangles in colour pointing left or right.
QPixmap arrowPicture(bool pointsRight, int triangles, const QColor& colour) {
  QPixmap picture(50, 20);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  const int width = 12;
  const int start = 25 - triangles * width / 2;
  for (int i = 0; i < triangles; ++i) {
    const int left = start + i * width;
    const int tip = pointsRight ? left + width : left;
    const int base = pointsRight ? left : left + width;
    painter.drawPolygon(QPolygon({QPoint(base, 3), QPoint(tip, 10), QPoint(base, 17)}));
  }
  return picture;
}

// An arrow button's picture in the button's text colour, drawn again when the desktop's palette
// changes, so that it reads on a dark desktop as on a light one.
class ArrowPicture : public QObject {
 public:
  ArrowPicture(QPushButton* button, bool pointsRight, int triangles)
      : QObject(button), button_(button), pointsRight_(pointsRight), triangles_(triangles) {
    draw();
    button->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::PaletteChange) draw();
    return false;
  }

 private:
  void draw() {
    button_->setIcon(QIcon(arrowPicture(pointsRight_, triangles_, button_->palette().color(QPalette::ButtonText))));
  }

  QPushButton* button_;
  bool pointsRight_;
  int triangles_;
};

QLabel* heading(QWidget* parent, const QString& name, const QString& caption, int left, int top, double points,
                bool bold) {
  auto* label = new QLabel(caption, parent);
  label->setFont(look::font(points, bold));
  label->setObjectName(name);
  label->move(look::px(left), look::px(top));
  label->adjustSize();
  return label;
}

// The address list and the selection list share the extra room, the controls between and beside
// them keep to them, and the copy controls keep to the bottom-right corner.
QList<window_layout::Follow> edgesFollowed(MainWindow& w) {
  using namespace window_layout;
  constexpr Share kLeftHalf{0, 0.5}, kMiddle{0.5, 0.5}, kRightHalf{0.5, 1};
  QList<Follow> follows = {
      {w.searchBox, kLeftHalf, kStays},    {w.searchButton, kMiddle, kStays},
      {w.newButton, kMiddle, kStays},      {w.editButton, kMiddle, kStays},
      {w.rowCount, kMiddle, kStays},       {w.addressList, kLeftHalf, kStretches},
      {w.headings[1], kMiddle, kStays},    {w.selectionList, kRightHalf, kStretches},
      {w.newMessageField, kMoves, kStays}, {w.modeIndicator, kMoves, kStays},
      {w.headings[4], kMoves, kStays},     {w.separatorChoice, kMoves, kStays},
      {w.headings[5], kMoves, kMoves},     {w.withNamesBox, kMoves, kMoves},
      {w.handOffMode, kMoves, kMoves},     {w.settingsButton, kMoves, kMoves},
      {w.handOffButton, kMoves, kMoves},   {w.localBookButton, kMoves, kMoves},
  };
  for (QPushButton* arrow : {w.addAllButton, w.addSelectedButton, w.removeSelectedButton, w.removeAllButton})
    follows.append({arrow, kMiddle, kMiddle});
  return follows;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  controls::nameWindow(this, QStringLiteral("Form1"), QStringLiteral("Nubrelo Ver2.00"));
  setFixedSize(look::px(7710), look::px(5085));
  createControls();
  window_layout::fitFont(this);
  // In the room the font has made, so that the caption gives up only what the indicator takes.
  controls::fitCaption(withNamesBox);
  window_layout::followEdges(this, edgesFollowed(*this));
  connectHandlers();
  applyDesign();
}

// The start-up prompt has no parent (it stands in for the hidden window); it goes with the window.
MainWindow::~MainWindow() { delete prompt_; }

void MainWindow::createControls() {
  headings[2] = heading(this, QStringLiteral("Label5_2"), QStringLiteral("グループ指定"), 60, 30, 11.25, true);
  groupFilter = new QComboBox(this);
  look::place(groupFilter, QStringLiteral("Combo1"), 30, 300, 1695, 300);
  groupFilter->setAccessibleName(QStringLiteral("グループ指定"));
  headings[3] = heading(this, QStringLiteral("Label5_3"), QStringLiteral("アドレス検索"), 1770, 30, 11.25, true);
  searchBox = controls::textBox(this, QStringLiteral("Text1"), QStringLiteral("アドレス検索"), 1740, 300, 2535, 270);
  searchButton = controls::button(this, QStringLiteral("Command1"), QStringLiteral("検索"), 4320, 240, 615, 375);
  newButton = controls::button(this, QStringLiteral("Command2"), QStringLiteral("新規"), 3660, 660, 615, 375);
  editButton = controls::button(this, QStringLiteral("Command11"), QStringLiteral("編集"), 4320, 660, 615, 375);
  headings[0] = heading(this, QStringLiteral("Label5_0"), QStringLiteral("メールアドレス一覧"), 60, 810, 11.25, true);

  rowCount = new QLabel(this);
  look::place(rowCount, QStringLiteral("Label1"), 2220, 720, 1395, 255);
  rowCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  rowCount->setFont(look::font(12));
  look::setBackground(rowCount, QColor(look::bgr(0x00C0FFC0)));

  addressList = new RowList(this);
  addressRows_ = new AddressListModel(entryList_, addressList);
  addressList->setModel(addressRows_);
  look::place(addressList, QStringLiteral("MSFlexGrid1"), 30, 1080, 4935, 3975);
  addressList->setAccessibleName(QStringLiteral("アドレス一覧"));
  // In reading order until a heading is clicked.
  addressList->horizontalHeader()->setSectionsClickable(true);
  addressList->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  addressList->setSortingEnabled(true);

  createArrowButtons();

  headings[1] = heading(this, QStringLiteral("Label5_1"), QStringLiteral("選択アドレス"), 5610, 810, 11.25, false);
  selectionList = new RowList(this);
  selectionRows_ = new SelectionListModel(selectionList);
  selectionList->setModel(selectionRows_);
  look::place(selectionList, QStringLiteral("MSFlexGrid2"), 5610, 1050, 2055, 2895);
  selectionList->setAccessibleName(QStringLiteral("選択アドレス"));
  selectionList->setGridLineColor(QColor(look::bgr(0x00C0C0C0)));
  selectionList->keepSelectionColors();

  modeIndicator = new QLabel(this);
  look::place(modeIndicator, QStringLiteral("Label6"), 6300, 60, 1335, 255);
  modeIndicator->setAlignment(Qt::AlignCenter);
  modeIndicator->setFont(look::font(9.75));
  look::setBackground(modeIndicator, QColor(look::bgr(0x00C0FFFF)));

  headings[4] = heading(this, QStringLiteral("Label5_4"), QStringLiteral("区切り記号"), 5730, 420, 12, true);
  separatorChoice = new QComboBox(this);
  separatorChoice->setEditable(true);
  separatorChoice->setInsertPolicy(QComboBox::NoInsert);
  controls::keepWhole(separatorChoice->lineEdit());
  separatorChoice->setFont(look::font(12, true));
  look::place(separatorChoice, QStringLiteral("Combo2"), 7050, 360, 615, 360);
  separatorChoice->setAccessibleName(QStringLiteral("区切り記号"));

  headings[5] = heading(this, QStringLiteral("Label5_5"), QStringLiteral("コピー先"), 5040, 4080, 11.25, true);
  withNamesBox = new QCheckBox(QStringLiteral("名前付コピー"), this);
  look::place(withNamesBox, QStringLiteral("Check1"), 6360, 3990, 1335, 255);
  handOffMode = new QComboBox(this);
  look::place(handOffMode, QStringLiteral("Combo3"), 5040, 4350, 1695, 300);
  handOffMode->setAccessibleName(QStringLiteral("コピー先"));
  // Beside the mode indicator: the one gap wide enough where nothing designed moves.
  newMessageField = new QComboBox(this);
  look::place(newMessageField, QStringLiteral("Combo4"), 5055, 45, 1170, 300);
  newMessageField->setFont(look::font(9));
  newMessageField->setAccessibleName(QStringLiteral("宛先 / CC / BCC"));
  // Screen readers say which heading names which box.
  headings[2]->setBuddy(groupFilter);
  headings[3]->setBuddy(searchBox);
  headings[4]->setBuddy(separatorChoice);
  headings[5]->setBuddy(handOffMode);
  controls::onIndexChange(handOffMode, this, [this] { handOffModeChosen(); });

  handOffButton =
      controls::button(this, QStringLiteral("Command5"), QStringLiteral("コピー ＆ ペースト"), 5040, 4680, 2655, 375);
  localBookButton = controls::button(this, QStringLiteral("Command10"), QStringLiteral("切替"), 7080, 4680, 615, 375);
  settingsButton = controls::button(this, QStringLiteral("Command4"), QStringLiteral("設定"), 7080, 4260, 615, 375);
}

void MainWindow::createArrowButtons() {
  struct Arrow {
    QPushButton** member;
    const char* name;
    const char* accessible;
    bool right;
    int triangles;
    int top;
  };
  const Arrow arrows[] = {
      {&addAllButton, "Command7", "全て追加", true, 2, 1320},
      {&addSelectedButton, "Command6", "選択を追加", true, 1, 1920},
      {&removeSelectedButton, "Command8", "選択を削除", false, 1, 2640},
      {&removeAllButton, "Command9", "全て削除", false, 2, 3240},
  };
  for (const Arrow& arrow : arrows) {
    auto* b = controls::button(this, QString::fromLatin1(arrow.name), QString(), 4980, arrow.top, 615, 375);
    new ArrowPicture(b, arrow.right, arrow.triangles);
    b->setIconSize(QSize(50, 20));
    b->setAccessibleName(QString::fromUtf8(arrow.accessible));
    b->setToolTip(QString::fromUtf8(arrow.accessible));
    *arrow.member = b;
  }
}

void MainWindow::connectHandlers() {
  connect(groupFilter, &QComboBox::activated, this, [this] { seams::guarded(this, [this] { groupChosen(); }); });
  const std::pair<QPushButton*, void (MainWindow::*)()> clicks[] = {
      {searchButton, &MainWindow::searchClicked},
      {newButton, &MainWindow::newEntryClicked},
      {editButton, &MainWindow::editClicked},
      {settingsButton, &MainWindow::settingsClicked},
      {localBookButton, &MainWindow::localBookClicked},
      {handOffButton, &MainWindow::handOffClicked},
      {addSelectedButton, &MainWindow::addSelectedClicked},
      {addAllButton, &MainWindow::addAllClicked},
      {removeSelectedButton, &MainWindow::removeSelectedClicked},
      {removeAllButton, &MainWindow::removeAllClicked},
  };
  for (const auto& [control, handler] : clicks)
    controls::onClick(control, this, [this, handler] { (this->*handler)(); });
  // Enter in the search box searches, as users expect.
  connect(searchBox, &QLineEdit::returnPressed, searchButton, &QPushButton::click);
  // The list follows what is typed once the typing pauses; every key would redraw it in vain.
  searchPause_ = new QTimer(this);
  searchPause_->setSingleShot(true);
  searchPause_->setInterval(kSearchPauseMs);
  connect(searchBox, &QLineEdit::textEdited, searchPause_, qOverload<>(&QTimer::start));
  connect(searchPause_, &QTimer::timeout, this, [this] { seams::guarded(this, [this] { searchClicked(); }); });
  connect(addressList, &RowList::doubleClicked, this,
          [this] { seams::guarded(this, [this] { addressDoubleClicked(); }); });
  connectKeys();
  connectListMenus();
  // The left half of the window, then the right.
  controls::keyboard(this,
                     {groupFilter, searchBox, searchButton, newButton, editButton, addressList, addAllButton,
                      addSelectedButton, removeSelectedButton, removeAllButton, newMessageField, separatorChoice,
                      selectionList, withNamesBox, handOffMode, settingsButton, handOffButton, localBookButton},
                     nullptr);
}

// Keys for what the buttons do; a disabled button ignores its key as it ignores a click.
void MainWindow::connectKeys() {
  const auto onKeys = [](QWidget* scope, Qt::ShortcutContext context, std::initializer_list<QKeySequence> keys,
                         std::function<void()> action) {
    for (const QKeySequence& key : keys) new QShortcut(key, scope, action, context);
  };
  const auto press = [](QPushButton* button) { return [button] { button->click(); }; };
  onKeys(addressList, Qt::WidgetShortcut, {Qt::Key_Return, Qt::Key_Enter}, press(addSelectedButton));
  onKeys(selectionList, Qt::WidgetShortcut, {Qt::Key_Delete}, press(removeSelectedButton));
  onKeys(this, Qt::WindowShortcut, {Qt::Key_F2, Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter},
         [this] { editButton->click(); });
  onKeys(this, Qt::WindowShortcut, {Qt::CTRL | Qt::Key_F}, [this] {
    searchBox->setFocus(Qt::ShortcutFocusReason);
    searchBox->selectAll();
  });
  connectUndoKeys();
}

// The state every load starts from, as the window is designed.
void MainWindow::applyDesign() {
  editorMode_ = EditorMode::None;
  access_ = BookAccess::Full;
  nextSelectionPosition_ = 0;
  searchBox->clear();
  groupFilter->clear();
  separatorChoice->clear();
  handOffMode->clear();
  newMessageField->clear();
  withNamesBox->setChecked(false);
  rowCount->clear();
  showLocalMode();
}

// Local mode: the switch button hidden, new entries and settings allowed.
void MainWindow::showLocalMode() {
  modeIndicator->setText(QStringLiteral("ローカルモード"));
  handOffButton->resize(window_layout::px(this, 2655), handOffButton->height());
  localBookButton->hide();
  newButton->setEnabled(true);
  settingsButton->setEnabled(true);
  access_ = BookAccess::Full;
}

void MainWindow::fillChoiceBoxes() {
  separatorChoice->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral(":"), QStringLiteral("\\"),
                             QStringLiteral(">"), QStringLiteral("<")});
  separatorChoice->setEditText(QString());
  handOffMode->addItems(
      {QStringLiteral("新規メッセージ"), QStringLiteral("既設メッセージ"), QStringLiteral("クリップボード")});
  handOffMode->setCurrentIndex(0);
  // In the order of hand_off::Field.
  newMessageField->addItems({QStringLiteral("宛先"), QStringLiteral("CC"), QStringLiteral("BCC")});
  handOffModeChosen();
}

void MainWindow::setUpLists() {
  addressRows_->clear();
  const int widths[] = {1500, 3500, 500};
  for (int col = 0; col < 3; ++col) addressList->setColumnTwips(col, widths[col]);
  // The address column gives up what the list lacks, so the list needs no sideways scrolling.
  addressList->setFillColumn(AddressListModel::kAddress);

  selectionRows_->show({});
  selectionList->horizontalHeader()->hide();
  selectionList->setColumnTwips(SelectionListModel::kName, 2000);
  // The entry IDs of the selection are for the program only; the names fill the list.
  selectionList->setColumnTwips(SelectionListModel::kId, 0);
  selectionList->setFillColumn(SelectionListModel::kName);
}

// Copy with names only makes sense for the clipboard, a choice of field only for a new message.
void MainWindow::handOffModeChosen() {
  withNamesBox->setEnabled(handOffMode->currentIndex() == 2);
  newMessageField->setEnabled(handOffMode->currentIndex() == 0);
}

void MainWindow::selectAddressRow(int row) { addressList->selectOnly(row); }

void MainWindow::selectSelectionRow(int row) { selectionList->selectOnly(row); }
