// The editor's register and delete, with the detail information saved in the roster.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "editor/form2.h"
#include "main_window/form1.h"
#include "platform/flex_grid.h"
#include "platform/ui_seams.h"
#include "store/apostrophe.h"
#include "store/membership_key.h"
#include "store/module1.h"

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
      seams::messages().tell(this, QStringLiteral("名前、アドレス、ふりがなに「") + kQuote + QStringLiteral("」は入力できません。"));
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
  const bool inserting = mainWindow_->Label3 == QLatin1String("Insert");
  {
    // The entry and its details are stored together or not at all.
    Database::Transaction change(db);
    Label4[2] = inserting ? insertd() : updated();
    saveDetails();
    change.commit();
  }
  // Closed first: should the refresh fail, the stored entry cannot be registered a second time.
  close();
  refreshMainWindow(!inserting);
}

// The five columns both writes store, in the order name, address, reading, apostrophe record,
// key.
QVariantList Form2::entryValues() {
  QStringList groups;
  for (int row = 0; row < MSFlexGrid2->Rows(); ++row) groups << MSFlexGrid2->TextMatrix(row, 0);
  QString& record = Module1::apinfo;
  record.clear();
  QVariantList values;
  for (int i = 0; i < 3; ++i)
    values << apostrophe::apchk(orBlank(Text1[i]->text()), QChar(apostrophe::kFieldLetters[i]), record);
  if (record.isEmpty()) record = kBlank;
  values << record << membership_key::build(groups);
  return values;
}

// The engine numbers the row inside the register's transaction, so no marker row is needed to
// find it again, and none can be left behind or taken by another program on a shared book.
QString Form2::insertd() {
  db.execute(QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,予備２,キー) VALUES (?,?,?,?,?)"), entryValues());
  return QString::number(db.lastInsertRowId());
}

QString Form2::updated() {
  db.execute(QStringLiteral("UPDATE メール SET 名前 = ?,アドレス = ?,ふりがな = ?,予備２ = ?,キー = ? WHERE ID = ?"),
             entryValues() << Label3);
  return Label3;
}

void Form2::refreshMainWindow(bool keepRow) {
  Form1* main = mainWindow_;
  const int row = main->MSFlexGrid1->Row();
  main->datdisp();
  if (keepRow) main->celset(row);
  // The choice is found again by its name: a group added in the editor moves the entries after
  // it ("未グループ", "重複チェック") down the list.
  const bool chosen = main->Combo1->currentIndex() >= 0;
  const QString choice = main->Combo1->currentText();
  main->groupset();
  const int index = chosen ? main->Combo1->findText(choice) : -1;
  main->Combo1->setCurrentIndex(index);
  // Choosing the group again counts as the user's choice: the list is filtered by it.
  if (index >= 0) main->Combo1_Click();
}

// "削除"
void Form2::Command2_Click() {
  const QString question = Text1[0]->text() + QStringLiteral(" <") + Text1[1]->text() +
                           QStringLiteral(">\nデータを１件削除します。よろしいですか。");
  if (!seams::messages().ask(this, question)) return;
  Form1* main = mainWindow_;
  const int row = main->MSFlexGrid1->Row();
  // The roster row stays: it may hold a person's details for other entries too.
  db.execute(QStringLiteral("DELETE FROM メール WHERE ID = ?"), {Label3});
  close();
  main->groupset();
  main->datdisp();
  main->celset(row);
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
      db.execute(QStringLiteral("UPDATE メール SET 予備１ = ' ' WHERE ID = ?"), {entry});
      return;
    }
    meiboset(Label4[0]);
    db.execute(QStringLiteral("UPDATE メール SET 予備１ = ? WHERE ID = ?"), {Label4[0], entry});
  } else if (!Label4[1].isEmpty()) {
    if (details) {
      meiboset(Label4[1]);
      return;
    }
    // The roster row names the entry: cut that name, through メール when it is there.
    const Recordset links =
        db.openRecordset(QStringLiteral("SELECT メール,携帯メール FROM 名簿 WHERE ID = ?"), {Label4[1]});
    const bool throughMail = !links.Eof() && links.text(0) == entry;
    db.execute(throughMail ? QStringLiteral("UPDATE 名簿 SET メール = ' ' WHERE ID = ?")
                           : QStringLiteral("UPDATE 名簿 SET 携帯メール = ' ' WHERE ID = ?"),
               {Label4[1]});
  } else if (details) {
    db.execute(QStringLiteral("UPDATE メール SET 予備１ = ? WHERE ID = ?"), {meiboinst(), entry});
  }
}

// A new roster row from the detail boxes; its ID as text. Numbered by the engine, as insertd.
QString Form2::meiboinst() {
  db.execute(QStringLiteral("INSERT INTO 名簿 (姓,名,携帯電話,サークルネーム,郵便番号,ＴＥＬ,ＦＡＸ,住所１,住所２) "
                            "VALUES (?,?,?,?,?,?,?,?,?)"),
             detailValues());
  return QString::number(db.lastInsertRowId());
}

void Form2::meiboset(const QString& rosterId) {
  db.execute(QStringLiteral("UPDATE 名簿 SET 姓 = ?,名 = ?,携帯電話 = ?,サークルネーム = ?,郵便番号 = ?,"
                            "ＴＥＬ = ?,ＦＡＸ = ?,住所１ = ?,住所２ = ? WHERE ID = ?"),
             detailValues() << rosterId);
}
