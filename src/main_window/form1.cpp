#include "main_window/form1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <functional>

#include "platform/controls.h"
#include "platform/flex_grid.h"
#include "platform/look.h"
#include "platform/ui_seams.h"
#include "startup/password_prompt.h"

namespace {

// 50 × 20 pixels, white, with one or two black triangles pointing left or right.
QPixmap arrowPicture(bool pointsRight, int triangles) {
  QPixmap picture(50, 20);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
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

QLabel* heading(QWidget* parent, const QString& name, const QString& caption, int left, int top, double points,
                bool bold) {
  auto* label = new QLabel(caption, parent);
  label->setFont(look::font(points, bold));
  label->setObjectName(name);
  label->move(look::px(left), look::px(top));
  label->adjustSize();
  return label;
}

}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
  controls::nameWindow(this, QStringLiteral("Form1"), QStringLiteral("Nubrelo Ver2.00"));
  setFixedSize(look::px(7710), look::px(5085));
  createControls();
  connectHandlers();
  applyDesign();
}

Form1::~Form1() = default;

void Form1::createControls() {
  Label5[2] = heading(this, QStringLiteral("Label5_2"), QStringLiteral("グループ指定"), 60, 30, 11.25, true);
  Combo1 = new QComboBox(this);
  look::place(Combo1, QStringLiteral("Combo1"), 30, 300, 1695, 300);
  Combo1->setAccessibleName(QStringLiteral("グループ指定"));
  Label5[3] = heading(this, QStringLiteral("Label5_3"), QStringLiteral("アドレス検索"), 1770, 30, 11.25, true);
  Text1 = controls::textBox(this, QStringLiteral("Text1"), QStringLiteral("アドレス検索"), 1740, 300, 2535, 270);
  Command1 = controls::button(this, QStringLiteral("Command1"), QStringLiteral("検索"), 4320, 240, 615, 375);
  Command2 = controls::button(this, QStringLiteral("Command2"), QStringLiteral("新規"), 3660, 660, 615, 375);
  Command11 = controls::button(this, QStringLiteral("Command11"), QStringLiteral("編集"), 4320, 660, 615, 375);
  Label5[0] = heading(this, QStringLiteral("Label5_0"), QStringLiteral("メールアドレス一覧"), 60, 810, 11.25, true);

  Label1 = new QLabel(this);
  look::place(Label1, QStringLiteral("Label1"), 2220, 720, 1395, 255);
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label1->setFont(look::font(12));
  look::setBackground(Label1, QColor(look::bgr(0x00C0FFC0)));

  MSFlexGrid1 = new FlexGrid(this);
  look::place(MSFlexGrid1, QStringLiteral("MSFlexGrid1"), 30, 1080, 4935, 3975);
  MSFlexGrid1->setAccessibleName(QStringLiteral("アドレス一覧"));

  createArrowButtons();

  Label5[1] = heading(this, QStringLiteral("Label5_1"), QStringLiteral("選択アドレス"), 5610, 810, 11.25, false);
  MSFlexGrid2 = new FlexGrid(this);
  look::place(MSFlexGrid2, QStringLiteral("MSFlexGrid2"), 5610, 1050, 2055, 2895);
  MSFlexGrid2->setAccessibleName(QStringLiteral("選択アドレス"));
  MSFlexGrid2->setGridLineColor(QColor(look::bgr(0x00C0C0C0)));
  MSFlexGrid2->setSelectionColors(palette().color(QPalette::Active, QPalette::Highlight),
                                  palette().color(QPalette::Active, QPalette::HighlightedText));

  Label6 = new QLabel(this);
  look::place(Label6, QStringLiteral("Label6"), 6300, 60, 1335, 255);
  Label6->setAlignment(Qt::AlignCenter);
  Label6->setFont(look::font(9.75));
  look::setBackground(Label6, QColor(look::bgr(0x00C0FFFF)));

  Label5[4] = heading(this, QStringLiteral("Label5_4"), QStringLiteral("区切り記号"), 5730, 420, 12, true);
  Combo2 = new QComboBox(this);
  Combo2->setEditable(true);
  Combo2->setInsertPolicy(QComboBox::NoInsert);
  controls::keepWhole(Combo2->lineEdit());
  Combo2->setFont(look::font(12, true));
  look::place(Combo2, QStringLiteral("Combo2"), 7050, 360, 615, 360);
  Combo2->setAccessibleName(QStringLiteral("区切り記号"));

  Label5[5] = heading(this, QStringLiteral("Label5_5"), QStringLiteral("コピー先"), 5040, 4080, 11.25, true);
  Check1 = new QCheckBox(QStringLiteral("名前付コピー"), this);
  look::place(Check1, QStringLiteral("Check1"), 6360, 3990, 1335, 255);
  controls::fitCaption(Check1);
  Combo3 = new QComboBox(this);
  look::place(Combo3, QStringLiteral("Combo3"), 5040, 4350, 1695, 300);
  Combo3->setAccessibleName(QStringLiteral("コピー先"));
  // Screen readers say which heading names which box.
  Label5[2]->setBuddy(Combo1);
  Label5[3]->setBuddy(Text1);
  Label5[4]->setBuddy(Combo2);
  Label5[5]->setBuddy(Combo3);
  controls::onIndexChange(Combo3, this, [this] { Combo3_Click(); });

  Command5 =
      controls::button(this, QStringLiteral("Command5"), QStringLiteral("コピー ＆ ペースト"), 5040, 4680, 2655, 375);
  Command10 = controls::button(this, QStringLiteral("Command10"), QStringLiteral("切替"), 7080, 4680, 615, 375);
  Command4 = controls::button(this, QStringLiteral("Command4"), QStringLiteral("設定"), 7080, 4260, 615, 375);
}

void Form1::createArrowButtons() {
  struct Arrow {
    QPushButton** member;
    const char* name;
    const char* accessible;
    bool right;
    int triangles;
    int top;
  };
  const Arrow arrows[] = {
      {&Command7, "Command7", "全て追加", true, 2, 1320},
      {&Command6, "Command6", "選択を追加", true, 1, 1920},
      {&Command8, "Command8", "選択を削除", false, 1, 2640},
      {&Command9, "Command9", "全て削除", false, 2, 3240},
  };
  for (const Arrow& arrow : arrows) {
    auto* b = controls::button(this, QString::fromLatin1(arrow.name), QString(), 4980, arrow.top, 615, 375);
    b->setIcon(QIcon(arrowPicture(arrow.right, arrow.triangles)));
    b->setIconSize(QSize(50, 20));
    b->setAccessibleName(QString::fromUtf8(arrow.accessible));
    b->setToolTip(QString::fromUtf8(arrow.accessible));
    *arrow.member = b;
  }
}

void Form1::connectHandlers() {
  connect(Combo1, &QComboBox::activated, this, [this] { seams::guarded(this, [this] { Combo1_Click(); }); });
  const std::pair<QPushButton*, void (Form1::*)()> clicks[] = {
      {Command1, &Form1::Command1_Click}, {Command2, &Form1::Command2_Click},   {Command11, &Form1::Command11_Click},
      {Command4, &Form1::Command4_Click}, {Command10, &Form1::Command10_Click}, {Command5, &Form1::Command5_Click},
      {Command6, &Form1::Command6_Click}, {Command7, &Form1::Command7_Click},   {Command8, &Form1::Command8_Click},
      {Command9, &Form1::Command9_Click},
  };
  for (const auto& [control, handler] : clicks)
    controls::onClick(control, this, [this, handler] { (this->*handler)(); });
  // Enter in the search box searches, as users expect.
  connect(Text1, &QLineEdit::returnPressed, Command1, &QPushButton::click);
  connect(MSFlexGrid1, &FlexGrid::DblClick, this, [this] { seams::guarded(this, [this] { MSFlexGrid1_DblClick(); }); });
  connectKeys();
}

// Keys for what the buttons do; a disabled button ignores its key as it ignores a click.
void Form1::connectKeys() {
  const auto onKeys = [](QWidget* scope, Qt::ShortcutContext context, std::initializer_list<QKeySequence> keys,
                         std::function<void()> action) {
    for (const QKeySequence& key : keys) new QShortcut(key, scope, action, context);
  };
  // A list hides while it is refilled, which takes its focus; the next key goes to it again.
  const auto pressIn = [](FlexGrid* list, QPushButton* button) {
    return [list, button] {
      button->click();
      list->setFocus(Qt::OtherFocusReason);
    };
  };
  onKeys(MSFlexGrid1, Qt::WidgetShortcut, {Qt::Key_Return, Qt::Key_Enter}, pressIn(MSFlexGrid1, Command6));
  onKeys(MSFlexGrid2, Qt::WidgetShortcut, {Qt::Key_Delete}, pressIn(MSFlexGrid2, Command8));
  onKeys(this, Qt::WindowShortcut, {Qt::Key_F2, Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter},
         [this] { Command11->click(); });
  onKeys(this, Qt::WindowShortcut, {Qt::CTRL | Qt::Key_F}, [this] {
    Text1->setFocus(Qt::ShortcutFocusReason);
    Text1->selectAll();
  });
}

// The state every load starts from, as the window is designed.
void Form1::applyDesign() {
  Label3 = EditorMode::None;
  Label7 = BookAccess::Full;
  Label8 = 0;
  Text1->clear();
  Combo1->clear();
  Combo2->clear();
  Combo3->clear();
  Check1->setChecked(false);
  Label1->clear();
  showLocalMode();
}

// Local mode: the switch button hidden, new entries and settings allowed.
void Form1::showLocalMode() {
  Label6->setText(QStringLiteral("ローカルモード"));
  Command5->resize(look::px(2655), Command5->height());
  Command10->hide();
  Command2->setEnabled(true);
  Command4->setEnabled(true);
  Label7 = BookAccess::Full;
}

void Form1::fillChoiceBoxes() {
  Combo2->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral(":"), QStringLiteral("\\"),
                    QStringLiteral(">"), QStringLiteral("<")});
  Combo2->setEditText(QString());
  Combo3->addItems(
      {QStringLiteral("新規メッセージ"), QStringLiteral("既設メッセージ"), QStringLiteral("クリップボード")});
  Combo3->setCurrentIndex(0);
  Combo3_Click();
}

void Form1::setUpGrids() {
  MSFlexGrid1->setFixedRows(1);
  MSFlexGrid1->setCols(3);
  MSFlexGrid1->setRows(2);
  const int widths[] = {1500, 3500, 500};
  for (int col = 0; col < 3; ++col) {
    MSFlexGrid1->setColWidth(col, widths[col]);
    MSFlexGrid1->setColAlignment(col, FlexGrid::kAlignLeftCenter);
  }
  // The address column gives up what the grid lacks, so the list needs no sideways scrolling.
  MSFlexGrid1->setFillCol(1);
  format();

  MSFlexGrid2->setFixedRows(0);
  MSFlexGrid2->setCols(2);
  MSFlexGrid2->setRows(1);
  MSFlexGrid2->setColWidth(0, 2000);
  MSFlexGrid2->setColAlignment(0, FlexGrid::kAlignLeftCenter);
  // The entry IDs of the selection are for the program only; the names fill the grid.
  MSFlexGrid2->setColWidth(1, 0);
  MSFlexGrid2->setFillCol(0);
}

// Copy with names only makes sense for the clipboard.
void Form1::Combo3_Click() { Check1->setEnabled(Combo3->currentIndex() == 2); }

void Form1::format() {
  MSFlexGrid1->setRow(0);
  MSFlexGrid1->setTextMatrix(0, 0, QStringLiteral("名前"));
  MSFlexGrid1->setTextMatrix(0, 1, QStringLiteral("メールアドレス"));
  MSFlexGrid1->setTextMatrix(0, 2, QStringLiteral("ID"));
  MSFlexGrid1->setRow(1);
}

void Form1::celset(int row) {
  if (row >= MSFlexGrid1->Rows()) row = MSFlexGrid1->Rows() - 1;
  MSFlexGrid1->setRow(row);
  MSFlexGrid1->setCol(0);
  MSFlexGrid1->setColSel(2);
}

void Form1::celset2(int row) {
  if (row >= MSFlexGrid2->Rows()) row = MSFlexGrid2->Rows() - 1;
  MSFlexGrid2->setRow(row);
  MSFlexGrid2->setCol(0);
  MSFlexGrid2->setColSel(1);
}
