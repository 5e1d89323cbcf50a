// The editor window: its controls, the load sequence, the display of an entry, the paste from
// the clipboard, the group lists and the unload.
#include "editor/entry_editor.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editor/clipboard_split.h"
#include "platform/database.h"
#include "platform/controls.h"
#include "editor/detail_search.h"
#include "editor/group_add.h"
#include "window_link/main_window_link.h"
#include "platform/flex_grid.h"
#include "platform/look.h"
#include "platform/ui_seams.h"
#include "platform/window_layout.h"
#include "store/apostrophe.h"
#include "store/entries.h"
#include "store/groups.h"
#include "store/membership_key.h"
#include "store/roster.h"

using namespace controls;

namespace {

// A control's place and size in twips.
struct Place {
  int left, top, width, height;
};

struct Caption {
  int index;
  const char* text;
  Place place;
  bool right;
};

const Caption kCaptions[] = {
    {0, "名前", {480, 241, 495, 255}, true},       {1, "アドレス", {120, 600, 855, 255}, true},
    {2, "ふりがな", {0, 960, 975, 255}, true},     {5, "姓", {240, 3660, 255, 255}, true},
    {6, "名", {1440, 3660, 255, 255}, true},       {7, "携帯電話", {2640, 3660, 975, 255}, true},
    {14, "備考", {5160, 3660, 495, 255}, false},   {9, "郵便番号", {240, 3960, 975, 255}, false},
    {10, "ＴＥＬ", {2790, 3960, 615, 255}, false}, {11, "ＦＡＸ", {4710, 3960, 615, 255}, false},
    {12, "住所１", {240, 4260, 615, 255}, false},  {13, "住所２", {240, 4560, 615, 255}, false},
};

// Each box with the index of the label beside it.
struct Box {
  int label;
  Place place;
};

const Box kMainBoxes[3] = {
    {0, {1080, 240, 4455, 270}},
    {1, {1080, 600, 5415, 270}},
    {2, {1080, 960, 3375, 270}},
};

const Box kDetailBoxes[9] = {
    {5, {600, 3660, 735, 270}},    {6, {1800, 3660, 735, 270}},  {7, {3720, 3660, 1335, 270}},
    {14, {5640, 3660, 855, 270}},  {9, {1200, 3960, 1095, 270}}, {10, {3360, 3960, 1215, 270}},
    {11, {5280, 3960, 1215, 270}}, {12, {960, 4260, 5535, 270}}, {13, {960, 4560, 5535, 270}},
};

// The detail boxes a spouse's roster row shares with its partner: postal code to address 2.
constexpr int kFirstSharedDetail = DetailRecord::kPostalCode;

// The rectangle around the detail boxes, from 120,3510 to 6600,4980.
QFrame* line(QWidget* window, const QString& name, int left, int top, int right, int bottom) {
  auto* frame = new QFrame(window);
  frame->setObjectName(name);
  frame->setFrameShape(left == right ? QFrame::VLine : QFrame::HLine);
  frame->setFrameShadow(QFrame::Plain);
  frame->setGeometry(look::px(left), look::px(top), look::px(right) - look::px(left) + 1,
                     look::px(bottom) - look::px(top) + 1);
  return frame;
}

// A stored text the editor shows as an empty box.
bool blank(const QString& text) { return text.isEmpty() || text == QLatin1String(" "); }

// The boxes widen and the buttons keep to the right edge; the two group lists share the extra
// room and grow in height, the details below them keep to the bottom, their boxes widening together.
QList<window_layout::Follow> edgesFollowed(EntryEditor& w) {
  using namespace window_layout;
  QList<Follow> follows = {
      {w.registerButton, kMoves, kStays},        {w.deleteButton, kMoves, kStays},
      {w.pasteButton, kMoves, kStays},           {w.allGroups, {0, 0.5}, kStretches},
      {w.entryGroups, {0.5, 1}, kStretches},     {w.detailSearchButton, kStays, kMoves},
      {w.clearDetailsButton, kMoves, kMoves},    {w.detailFrameTop, kStretches, kMoves},
      {w.detailFrameBottom, kStretches, kMoves}, {w.detailFrameLeft, kStays, kMoves},
      {w.detailFrameRight, kMoves, kMoves},
  };
  for (QLineEdit* box : w.entryBoxes) follows.append({box, kStretches, kStays});
  for (QPushButton* b : {w.assignButton, w.unassignButton, w.addGroupButton}) follows.append({b, {0.5, 0.5}, kStays});
  for (QLineEdit* box : w.detailBoxes) follows.append({box, spreadAcross(box), kMoves});
  for (const auto& [index, label] : w.captions)
    if (label->y() > w.detailFrameTop->y()) follows.append({label, spreadAcross(label), kMoves});
  return follows;
}

}  // namespace

EntryEditor::EntryEditor(MainWindowLink* mainWindow)
    : QWidget(nullptr), mainWindow_(mainWindow), book_(mainWindow->book()) {
  setUpWindow(this, QStringLiteral("Form2"), QStringLiteral("アドレス追加／編集"), 6735, 5085);
  createControls();
  window_layout::fitFont(this);
  window_layout::followEdges(this, edgesFollowed(*this));
  connectHandlers();

  move(mainWindow_->window()->pos());
  if (mainWindow_->access() == BookAccess::ReadOnly) readOnly();
  setUpGrids();
  const EditorMode mode = mainWindow_->editorMode();
  const bool read = seams::guarded(mainWindow_->window(), [this, mode] {
    showAllGroups();
    if (mode == EditorMode::Insert)
      deleteButton->hide();
    else if (mode == EditorMode::Update)
      showCurrentEntry();
  });
  // showCurrentEntry sets the entry's ID only when it found the entry.
  loaded_ = read && (mode != EditorMode::Update || !entryId_.isEmpty());
}

void EntryEditor::createControls() {
  // Lines first, so the two buttons standing on the top line are drawn over it.
  detailFrameTop = line(this, QStringLiteral("Line2_1"), 120, 3510, 6600, 3510);
  detailFrameBottom = line(this, QStringLiteral("Line3_1"), 120, 4980, 6600, 4980);
  detailFrameLeft = line(this, QStringLiteral("Line4_1"), 120, 3510, 120, 4980);
  detailFrameRight = line(this, QStringLiteral("Line5_1"), 6600, 3510, 6600, 4980);

  for (const Caption& c : kCaptions)
    captions[c.index] = caption(this, QStringLiteral("Label1_%1").arg(c.index), QString::fromUtf8(c.text), c.place.left,
                                c.place.top, c.place.width, c.place.height, c.right);
  auto box = [this](const QString& name, const Box& b) {
    return textBox(this, name, captions.at(b.label)->text(), b.place.left, b.place.top, b.place.width, b.place.height);
  };

  entryBoxes[0] = box(QStringLiteral("Text1_0"), kMainBoxes[0]);
  registerButton = button(this, QStringLiteral("Command1"), QStringLiteral("登録"), 5640, 120, 975, 375);
  entryBoxes[1] = box(QStringLiteral("Text1_1"), kMainBoxes[1]);
  entryBoxes[2] = box(QStringLiteral("Text1_2"), kMainBoxes[2]);
  deleteButton = button(this, QStringLiteral("Command2"), QStringLiteral("削除"), 4560, 960, 975, 375);
  pasteButton = button(this, QStringLiteral("Command3"), QStringLiteral("ＣＢ貼付"), 5640, 960, 975, 375);

  groupHeading = caption(this, QStringLiteral("Label2"), QStringLiteral("グループ設定"), 120, 1350, 1335, 255, false);
  allGroups = grid(this, QStringLiteral("MSFlexGrid1"), QStringLiteral("全グループ"), 120, 1620, 2775, 1695);
  assignButton = button(this, QStringLiteral("Command4"), QStringLiteral("＞＞"), 3000, 1800, 735, 375);
  unassignButton = button(this, QStringLiteral("Command5"), QStringLiteral("＜＜"), 3000, 2280, 735, 375);
  assignButton->setAccessibleName(QStringLiteral("グループに追加"));
  unassignButton->setAccessibleName(QStringLiteral("グループから外す"));
  addGroupButton = button(this, QStringLiteral("Command6"), QStringLiteral("追加"), 3000, 2760, 735, 375);
  entryGroups = grid(this, QStringLiteral("MSFlexGrid2"), QStringLiteral("所属グループ"), 3840, 1620, 2775, 1695);

  detailSearchButton = button(this, QStringLiteral("Command9"), QStringLiteral("詳細情報"), 360, 3360, 1095, 255);
  clearDetailsButton = button(this, QStringLiteral("Command7"), QStringLiteral("クリア"), 5640, 3360, 735, 255);
  for (int i = 0; i < 9; ++i) detailBoxes[i] = box(QStringLiteral("Text2_%1").arg(i), kDetailBoxes[i]);

  // The boxes' column before the buttons beside it, so that Tab goes from the name to the address.
  QList<QWidget*> order{entryBoxes.begin(), entryBoxes.end()};
  order << registerButton << deleteButton << pasteButton << allGroups << assignButton << unassignButton
        << addGroupButton << entryGroups << detailSearchButton << clearDetailsButton;
  order.append({detailBoxes.begin(), detailBoxes.end()});
  keyboard(this, order, registerButton);
}

void EntryEditor::connectHandlers() {
  const std::pair<QPushButton*, void (EntryEditor::*)()> clicks[] = {
      {registerButton, &EntryEditor::registerClicked},
      {deleteButton, &EntryEditor::deleteClicked},
      {pasteButton, &EntryEditor::pasteClicked},
      {assignButton, &EntryEditor::assignClicked},
      {unassignButton, &EntryEditor::unassignClicked},
      {addGroupButton, &EntryEditor::addGroupClicked},
      {clearDetailsButton, &EntryEditor::clearDetailsClicked},
      {detailSearchButton, &EntryEditor::detailSearchClicked},
  };
  for (const auto& [control, handler] : clicks) onClick(control, this, [this, handler] { (this->*handler)(); });
}

// A read-only shared book: the entry can only be looked at.
void EntryEditor::readOnly() {
  for (QPushButton* b : {registerButton, deleteButton, pasteButton, assignButton, unassignButton, addGroupButton,
                         clearDetailsButton, detailSearchButton})
    b->setEnabled(false);
  for (QLineEdit* box : entryBoxes) box->setEnabled(false);
  for (QLineEdit* box : detailBoxes) box->setEnabled(false);
}

void EntryEditor::setUpGrids() {
  for (FlexGrid* g : {allGroups, entryGroups}) {
    g->setFixedRows(0);
    g->setCols(1);
    g->setRows(1);
    // Wider than the grid, so long names are never cut by the column.
    g->setColWidth(0, 10000);
    g->setColAlignment(0, FlexGrid::kAlignLeftCenter);
  }
}

void EntryEditor::showAllGroups() {
  const QStringList names = groups::list(book_);
  for (int n = 0; n < names.size(); ++n) {
    allGroups->setRows(n + 1);
    allGroups->setTextMatrix(n, 0, names[n]);
  }
}

// A group the add-group window stored goes to the end of the list of all groups.
void EntryEditor::addGroup(const QString& name) {
  int last = allGroups->Rows() - 1;
  if (allGroups->Rows() > 1 || !allGroups->TextMatrix(0, 0).isEmpty()) {
    last = allGroups->Rows();
    allGroups->setRows(last + 1);
  }
  allGroups->setTextMatrix(last, 0, name);
}

// The association window's choice: its details into the boxes (none on its header row), the
// entry linked to its row, so the next register updates that row or makes a new one.
void EntryEditor::linkRosterRow(const std::optional<DetailRecord::Details>& details, const QString& rosterId) {
  if (details)
    for (size_t box = 0; box < detailBoxes.size(); ++box) detailBoxes[box]->setText((*details)[box]);
  linkedRosterId_ = rosterId;
  rosterIdLinkingHere_.clear();
}

void EntryEditor::showCurrentEntry() {
  const std::optional<entries::Entry> entry = entries::byId(book_, mainWindow_->currentEntryId());
  if (!entry) {
    // Another program has deleted it from the shared book since the list was filled.
    seams::messages().tell(mainWindow_->window(),
                           QStringLiteral("このアドレスは既に削除されています。\n一覧を更新します。"));
    mainWindow_->refreshList();
    return;
  }
  const std::array<const QString*, 3> stored = {&entry->name, &entry->address, &entry->reading};
  for (size_t i = 0; i < stored.size(); ++i)
    if (!blank(*stored[i])) entryBoxes[i]->setText(apostrophe::shown(*stored[i], entry->record, int(i)));
  const QStringList groups = membership_key::read(entry->key);
  for (int n = 0; n < groups.size(); ++n) {
    entryGroups->setRows(n + 1);
    entryGroups->setTextMatrix(n, 0, groups[n]);
  }
  entryId_ = QString::number(entry->id);

  // The entry's own link first; a roster row naming the entry only when it has none.
  if (entry->rosterLink && !blank(*entry->rosterLink)) {
    const std::optional<DetailRecord> roster = roster::byId(book_, *entry->rosterLink);
    if (!roster) return;
    showRosterRow(*roster);
    linkedRosterId_ = QString::number(roster->id);
    rosterIdLinkingHere_.clear();
    return;
  }
  const std::optional<DetailRecord> roster = roster::linkedTo(book_, entryId_);
  if (!roster) return;
  showRosterRow(*roster);
  linkedRosterId_.clear();
  rosterIdLinkingHere_ = QString::number(roster->id);
  // A spouse's row: the shared household fields belong to the partner's entry.
  if (roster->spouse)
    for (size_t i = kFirstSharedDetail; i < detailBoxes.size(); ++i) detailBoxes[i]->setEnabled(false);
}

void EntryEditor::showRosterRow(const DetailRecord& row) {
  for (size_t i = 0; i < detailBoxes.size(); ++i)
    if (!blank(row.details[i])) detailBoxes[i]->setText(row.details[i]);
}

// "ＣＢ貼付"
void EntryEditor::pasteClicked() {
  const clipboard_split::NameAndAddress pasted = clipboard_split::split(QGuiApplication::clipboard()->text());
  if (pasted.name) entryBoxes[0]->setText(*pasted.name);
  if (pasted.address) entryBoxes[1]->setText(*pasted.address);
}

// "クリア": the detail boxes only; the links stay, so the register unlinks.
void EntryEditor::clearDetailsClicked() {
  for (QLineEdit* box : detailBoxes) box->clear();
}

// "＞＞": the current group goes to the end of the entry's list, once.
void EntryEditor::assignClicked() {
  const QString group = allGroups->Text();
  const int rows = entryGroups->Rows();
  for (int row = 0; row < rows; ++row)
    if (entryGroups->TextMatrix(row, 0) == group) return;
  int last = rows - 1;
  if (!entryGroups->TextMatrix(last, 0).isEmpty()) {
    last = rows;
    entryGroups->setRows(rows + 1);
  }
  entryGroups->setTextMatrix(last, 0, group);
}

// "＜＜": the current row leaves the entry's list; the rows below move up.
void EntryEditor::unassignClicked() {
  const int rows = entryGroups->Rows();
  for (int row = entryGroups->Row(); row < rows - 1; ++row)
    entryGroups->setTextMatrix(row, 0, entryGroups->TextMatrix(row + 1, 0));
  entryGroups->setRows(rows - 1);
  if (entryGroups->Rows() == 0) entryGroups->setRows(1);
}

// "追加": the add-group window.
void EntryEditor::addGroupClicked() {
  auto* addGroupWindow = new GroupAdd(book_, this);
  connect(addGroupWindow, &GroupAdd::groupAdded, this, &EntryEditor::addGroup);
  openChild(addGroupWindow);
}

// "詳細情報": the association window.
void EntryEditor::detailSearchClicked() {
  auto* association = new DetailSearch(book_, this, mainWindow_->window()->pos());
  connect(association, &DetailSearch::chosen, this, &EntryEditor::linkRosterRow);
  openChild(association);
}

void EntryEditor::openChild(QWidget* child) {
  child->show();
  setEnabled(false);
  child_ = child;
}

void EntryEditor::closeEvent(QCloseEvent* event) {
  if (child_) child_->close();
  mainWindow_->window()->setEnabled(true);
  event->accept();
}
