// The editor's register and delete, with the detail information saved in the roster.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "editor/form2.h"
#include "window_link/main_window_link.h"
#include "platform/flex_grid.h"
#include "platform/ui_seams.h"
#include "store/apostrophe.h"
#include "store/membership_key.h"
#include "store/module1.h"
#include "store/roster.h"

using Module1::db;

namespace {

const QChar kQuote = u'"';
const QChar kApostrophe = u'\'';
const QString kBlank = QStringLiteral(" ");

QString orBlank(const QString& text) { return text.isEmpty() ? kBlank : text; }

}  // namespace

// "登録"
void Form2::Command1_Click() {
  for (QLineEdit* box : Text1) {
    if (box->text().contains(kQuote)) {
      seams::messages().tell(
          this, QStringLiteral("名前、アドレス、ふりがなに「") + kQuote + QStringLiteral("」は入力できません。"));
      return;
    }
  }
  for (QLineEdit* box : Text2) {
    if (box->text().contains(kApostrophe) || box->text().contains(kQuote)) {
      seams::messages().tell(this, QStringLiteral("詳細情報に入力不可文字「'」or「") + kQuote +
                                       QStringLiteral("」が入力されています。全角文字等に変換ください。"));
      return;
    }
  }
  // Tested before the book is locked for the write, so that no other program on a shared book
  // waits while the message is up.
  if (Text1[1]->text().isEmpty()) {
    seams::messages().tell(this, QStringLiteral("アドレスが入力されていません。"));
    Label4[2] = QStringLiteral("NG");
    return;
  }
  const bool inserting = mainWindow_->editorMode() == EditorMode::Insert;
  {
    // The entry and its details are stored together or not at all.
    Database::Transaction change(db);
    Label4[2] = inserting ? insertd() : updated();
    saveDetails();
    change.commit();
  }
  // Closed first: should the refresh fail, the stored entry cannot be registered a second time.
  close();
  mainWindow_->refreshAfterStore(!inserting);
}

// What both writes store, the apostrophe record made while the texts are encoded.
entries::Fields Form2::entryFields() {
  QStringList groups;
  for (int row = 0; row < MSFlexGrid2->Rows(); ++row) groups << MSFlexGrid2->TextMatrix(row, 0);
  QString& record = Module1::apinfo;
  record.clear();
  QStringList texts;
  for (int i = 0; i < 3; ++i)
    texts << apostrophe::apchk(orBlank(Text1[i]->text()), QChar(apostrophe::kFieldLetters[i]), record);
  if (record.isEmpty()) record = kBlank;
  return {texts[0], texts[1], texts[2], record, membership_key::build(groups)};
}

// The engine numbers the row inside the register's transaction, so no marker row is needed to
// find it again, and none can be left behind or taken by another program on a shared book.
QString Form2::insertd() { return QString::number(entries::insert(db, entryFields())); }

QString Form2::updated() {
  entries::update(db, Label3, entryFields());
  return Label3;
}

// "削除"
void Form2::Command2_Click() {
  const QString question = Text1[0]->text() + QStringLiteral(" <") + Text1[1]->text() +
                           QStringLiteral(">\nデータを１件削除します。よろしいですか。");
  if (!seams::messages().ask(this, question)) return;
  MainWindowLink* main = mainWindow_;
  // The roster row stays: it may hold a person's details for other entries too.
  entries::remove(db, Label3);
  close();
  main->refreshAll();
}

bool Form2::hasDetails() const {
  for (const QLineEdit* box : Text2)
    if (!box->text().isEmpty()) return true;
  return false;
}

// The nine detail columns, each blank box as " ".
QVariantList Form2::detailValues() const {
  QVariantList values;
  for (const QLineEdit* box : Text2) values << orBlank(box->text());
  return values;
}

// After the entry is written (its ID in Label4[2]): update, unlink or create its roster row.
void Form2::saveDetails() {
  const QString& entry = Label4[2];
  const bool details = hasDetails();
  if (!Label4[0].isEmpty()) {
    if (!details) {
      entries::setRosterLink(db, entry, kBlank);
      return;
    }
    meiboset(Label4[0]);
    entries::setRosterLink(db, entry, Label4[0]);
  } else if (!Label4[1].isEmpty()) {
    if (details) {
      meiboset(Label4[1]);
      return;
    }
    // The roster row names the entry: cut that name, through メール when it is there.
    roster::unlinkEntry(db, Label4[1], entry);
  } else if (details) {
    entries::setRosterLink(db, entry, meiboinst());
  }
}

// A new roster row from the detail boxes; its ID as text. Numbered by the engine, as insertd.
QString Form2::meiboinst() { return roster::insert(db, detailValues()); }

void Form2::meiboset(const QString& rosterId) { roster::update(db, rosterId, detailValues()); }
