// The editor's register and delete, with the detail information saved in the roster.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "editor/entry_editor.h"
#include "window_link/main_window_link.h"
#include "platform/database.h"
#include "platform/flex_grid.h"
#include "platform/ui_seams.h"
#include "store/apostrophe.h"
#include "store/book.h"
#include "store/membership_key.h"
#include "store/roster.h"
#include "store/entry_removal.h"
#include "store/undo_journal.h"

namespace {

const QChar kQuote = u'"';
const QChar kApostrophe = u'\'';
const QString kBlank = QStringLiteral(" ");

QString orBlank(const QString& text) { return text.isEmpty() ? kBlank : text; }

}  // namespace

// "登録"
void EntryEditor::registerClicked() {
  for (QLineEdit* box : entryBoxes) {
    if (box->text().contains(kQuote)) {
      seams::messages().tell(
          this, QStringLiteral("名前、アドレス、ふりがなに「") + kQuote + QStringLiteral("」は入力できません。"));
      return;
    }
  }
  for (QLineEdit* box : detailBoxes) {
    if (box->text().contains(kApostrophe) || box->text().contains(kQuote)) {
      seams::messages().tell(this, QStringLiteral("詳細情報に入力不可文字「'」or「") + kQuote +
                                       QStringLiteral("」が入力されています。全角文字等に変換ください。"));
      return;
    }
  }
  // Tested before the book is locked for the write, so that no other program on a shared book
  // waits while the message is up.
  if (entryBoxes[1]->text().isEmpty()) {
    seams::messages().tell(this, QStringLiteral("アドレスが入力されていません。"));
    return;
  }
  const bool inserting = mainWindow_->editorMode() == EditorMode::Insert;
  {
    // The entry and its details are stored together or not at all, and so is their undo step.
    Database::Transaction change(book_);
    undo_journal::Recording journal(book_, inserting ? QStringLiteral("登録") : QStringLiteral("編集"));
    if (!inserting) journal.watchRow(book::kEntries, entryId_);
    journal.watchRow(book::kRoster, linkedRosterId_);
    journal.watchRow(book::kRoster, rosterIdLinkingHere_);
    journal.watchNewRows(book::kEntries);
    journal.watchNewRows(book::kRoster);
    saveDetails(inserting ? insertEntry() : updateEntry());
    journal.save();
    change.commit();
  }
  // Closed first: should the refresh fail, the stored entry cannot be registered a second time.
  close();
  mainWindow_->refreshAfterStore(!inserting);
}

// What both writes store, the apostrophe record made while the texts are encoded.
entries::Entry EntryEditor::entryFields() {
  QStringList groups;
  for (int row = 0; row < entryGroups->Rows(); ++row) groups << entryGroups->TextMatrix(row, 0);
  QString record;
  QStringList texts;
  for (int i = 0; i < 3; ++i)
    texts << apostrophe::takeOut(orBlank(entryBoxes[i]->text()), QChar(apostrophe::kFieldLetters[i]), record);
  if (record.isEmpty()) record = kBlank;
  return entries::edited(texts[0], texts[1], texts[2], membership_key::build(groups), record);
}

// The engine numbers the row inside the register's transaction, so no marker row is needed to
// find it again, and none can be left behind or taken by another program on a shared book.
QString EntryEditor::insertEntry() { return QString::number(entries::insert(book_, entryFields())); }

QString EntryEditor::updateEntry() {
  entries::update(book_, entryId_, entryFields());
  return entryId_;
}

// "削除"
void EntryEditor::deleteClicked() {
  const QString question = entryBoxes[0]->text() + QStringLiteral(" <") + entryBoxes[1]->text() +
                           QStringLiteral(">\nデータを１件削除します。よろしいですか。");
  if (!seams::messages().ask(this, question)) return;
  MainWindowLink* main = mainWindow_;
  entries::removeAsOneStep(book_, {entryId_});
  close();
  main->refreshAll();
}

bool EntryEditor::hasDetails() const {
  for (const QLineEdit* box : detailBoxes)
    if (!box->text().isEmpty()) return true;
  return false;
}

// The nine detail columns, each blank box as " ".
DetailRecord::Details EntryEditor::detailValues() const {
  DetailRecord::Details values;
  for (size_t box = 0; box < detailBoxes.size(); ++box) values[box] = orBlank(detailBoxes[box]->text());
  return values;
}

// After the entry with that ID is written: update, unlink or create its roster row.
void EntryEditor::saveDetails(const QString& entryId) {
  const bool details = hasDetails();
  if (!linkedRosterId_.isEmpty()) {
    if (!details) {
      entries::setRosterLink(book_, entryId, kBlank);
      return;
    }
    writeRosterRow(linkedRosterId_);
    entries::setRosterLink(book_, entryId, linkedRosterId_);
  } else if (!rosterIdLinkingHere_.isEmpty()) {
    if (details) {
      writeRosterRow(rosterIdLinkingHere_);
      return;
    }
    // The roster row names the entry: cut that name, through メール when it is there.
    roster::unlinkEntry(book_, rosterIdLinkingHere_, entryId);
  } else if (details) {
    entries::setRosterLink(book_, entryId, insertRosterRow());
  }
}

// A new roster row from the detail boxes; its ID as text. Numbered by the engine, as insertEntry.
QString EntryEditor::insertRosterRow() { return roster::insert(book_, detailValues()); }

void EntryEditor::writeRosterRow(const QString& rosterId) { roster::update(book_, rosterId, detailValues()); }
