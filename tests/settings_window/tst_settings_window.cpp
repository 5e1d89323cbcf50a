#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>
#include <sqlite3.h>

#include "main_window/main_window.h"
#include "platform/flex_grid.h"
#include "platform/program_folder.h"
#include "platform/secrets.h"
#include "platform/text_codec.h"
#include "settings_window/settings_window.h"
#include "startup/shared_book.h"
#include "store/presented_passwords.h"
#include "store/settings.h"
#include "shown_window.h"
#include "test_home.h"
#include "window_fixture.h"

namespace {

QStringList gridNames(FlexGrid* grid) {
  QStringList names;
  for (int row = 0; row < grid->Rows(); ++row) names << grid->TextMatrix(row, 0);
  return names;
}

QStringList storedGroups(Database& book) {
  QStringList names;
  for (Recordset rs = book.openRecordset(QStringLiteral("SELECT キー FROM コード WHERE 区分 = 'メール' ORDER BY ID"));
       !rs.Eof(); rs.MoveNext())
    names << rs.text(0);
  return names;
}

QString keyOf(Database& book, const QString& name) {
  return book.openRecordset(QStringLiteral("SELECT キー FROM メール WHERE 名前 = ?"), {name}).text(0);
}

// Text that reaches the boxes when the engine begins the first transaction.
struct LateTyping {
  std::vector<QLineEdit*> boxes;
  bool typed = false;
};

int typeOnBegin(unsigned, void* context, void*, void* sql) {
  auto& late = *static_cast<LateTyping*>(context);
  if (late.typed || !QByteArray(static_cast<const char*>(sql)).startsWith("BEGIN")) return 0;
  for (QLineEdit* box : late.boxes) box->setText(QStringLiteral("late"));
  late.typed = true;
  return 0;
}

}  // namespace

class TestSettingsWindow : public QObject, WindowFixture {
  Q_OBJECT

  QPointer<SettingsWindow> form;

  void open() {
    main->settingsButton->click();
    form = shown<SettingsWindow>();
    QVERIFY(form);
    QVERIFY(!main->isEnabled());
  }
  void addEntry(const QString& name, const QString& key) {
    book().execute(QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES (?,?,' ',?)"),
                   {name, name + QStringLiteral("@x.jp"), key});
  }
  void addGroups(const QStringList& names) {
    for (const QString& name : names)
      book().execute(QStringLiteral("INSERT INTO コード (キー,区分) VALUES (?,'メール')"), {name});
  }
  void typeAndClick(const QString& text, QPushButton* button) {
    form->groupNameBox->setText(text);
    button->click();
  }
  void select(int row) { form->selectGroupRow(row); }

 private slots:
  void init() {
    makeBook();
    QVERIFY(loadMainWindow());
  }
  void cleanup() {
    delete form;
    tearDown();
  }

  void opensOnThePasswordPage() {
    addGroups({"友人", "仕事"});
    open();
    QCOMPARE(form->tabs->count(), 5);
    QCOMPARE(form->tabs->tabText(3), QStringLiteral("Ｉ／Ｅ"));
    QVERIFY(form->startPasswordBox->isVisible());
    QVERIFY(!form->groupList->isVisible());
    form->tabs->setCurrentIndex(2);
    QVERIFY(form->groupList->isVisible());
    QVERIFY(form->recoverGroupsButton->isVisible());
    QVERIFY(!form->startPasswordBox->isVisible());
    form->tabs->setCurrentIndex(4);
    QVERIFY(!form->groupList->isVisible());
    QVERIFY(form->sharedPathBox->isVisible());
    QCOMPARE(gridNames(form->groupList), QStringList({"友人", "仕事"}));
    QCOMPARE(form->exportChoice->itemText(0), QStringLiteral("全件エクスポート"));
    QCOMPARE(form->exportChoice->count(), 3);
  }

  // Typed passwords show as "*"; a stored one shows as "********"; the path shows as typed.
  void passwordsShowStars() {
    settings::insert(book(), settings::kStartPassword, secrets::hashPassword(QStringLiteral("pw")));
    open();
    QCOMPARE(form->startPasswordBox->displayText(), QStringLiteral("********"));
    form->shareBox->setChecked(true);
    form->useSharedBox->setChecked(true);
    const std::pair<int, QLineEdit*> boxes[] = {{0, form->startPasswordBox},
                                                {0, form->accessPasswordBox},
                                                {0, form->updatePasswordBox},
                                                {4, form->presentedAccessBox},
                                                {4, form->presentedUpdateBox}};
    for (const auto& [tab, box] : boxes) {
      form->tabs->setCurrentIndex(tab);
      box->clear();
      QTest::keyClicks(box, QStringLiteral("a'b"));
      QCOMPARE(box->displayText(), QStringLiteral("***"));
    }
    QTest::keyClicks(form->sharedPathBox, QStringLiteral("/x"));
    QCOMPARE(form->sharedPathBox->displayText(), QStringLiteral("/x"));
  }

  void emptyListStoresNoGroup() {
    open();
    QCOMPARE(gridNames(form->groupList), QStringList({""}));
    form->okButton->click();
    QVERIFY(storedGroups(book()).isEmpty());
    QVERIFY(main->isEnabled());
  }

  void passwordRule_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");  // "kept", "none", or the new password
    for (const QString& code : {settings::kStartPassword, settings::kAccessPassword, settings::kSharedAccessPassword}) {
      QTest::addRow("%s unchanged mark keeps", qPrintable(code)) << code << true << "********"
                                                                 << "kept";
      QTest::addRow("%s emptied removes", qPrintable(code)) << code << true << ""
                                                            << "none";
      QTest::addRow("%s new text replaces", qPrintable(code)) << code << true << "n'ew \"pw\""
                                                              << "n'ew \"pw\"";
      QTest::addRow("%s empty stores nothing", qPrintable(code)) << code << false << ""
                                                                 << "none";
    }
  }
  void passwordRule() {
    QFETCH(QString, code);
    QFETCH(bool, storedBefore);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const bool presented = code == settings::kSharedAccessPassword;
    if (storedBefore)
      settings::insert(book(), code,
                       presented ? presented_passwords::sealed(QStringLiteral("old"))
                                 : secrets::hashPassword(QStringLiteral("old")));
    const QString before = settings::read(book(), code).value_or(QString());
    // A stored shared password restarts the window into the shared book; keep the test local.
    if (presented) settings::insert(book(), settings::kSharedPath, program_folder::dataFile());
    open();
    QLineEdit* box = code == settings::kStartPassword    ? form->startPasswordBox
                     : code == settings::kAccessPassword ? form->accessPasswordBox
                                                         : form->presentedAccessBox;
    QCOMPARE(box->text(), storedBefore ? QStringLiteral("********") : QString());
    if (code == settings::kAccessPassword) form->shareBox->setChecked(true);
    box->setText(typed);
    form->okButton->click();
    if (presented) ui->told.clear();
    const std::optional<QString> after = settings::read(book(), code);
    if (expected == QLatin1String("kept")) {
      QCOMPARE(after.value_or(QString()), before);
    } else if (expected == QLatin1String("none")) {
      QVERIFY(!after);
    } else {
      QVERIFY(after);
      QVERIFY2(!after->contains(expected), "never stored in the clear");
      QVERIFY(presented ? presented_passwords::read(book(), code) == expected
                        : secrets::verifyPassword(*after, expected));
    }
  }

  // Hashing and sealing take a moment, and other programs on a shared book wait while "Ｏ Ｋ" holds
  // the write lock: every stored form is made before the transaction begins. Text that reaches
  // the boxes once it has begun comes too late to be stored.
  void passwordsAreHashedAndSealedBeforeTheBookIsLocked() {
    // A stored shared password restarts the window into the shared book; keep the test local.
    settings::insert(book(), settings::kSharedPath, program_folder::dataFile());
    open();
    form->shareBox->setChecked(true);
    form->useSharedBox->setChecked(true);
    const std::vector<std::pair<QLineEdit*, QString>> boxes = {
        {form->startPasswordBox, settings::kStartPassword},
        {form->accessPasswordBox, settings::kAccessPassword},
        {form->updatePasswordBox, settings::kUpdatePassword},
        {form->presentedAccessBox, settings::kSharedAccessPassword},
        {form->presentedUpdateBox, settings::kSharedUpdatePassword}};
    LateTyping late;
    for (const auto& [box, code] : boxes) {
      box->setText(code + QStringLiteral("-pw"));
      late.boxes.push_back(box);
    }
    sqlite3_trace_v2(book().handle(), SQLITE_TRACE_STMT, typeOnBegin, &late);
    form->okButton->click();
    QVERIFY(late.typed);
    for (const auto& [box, code] : boxes) {
      const QString typed = code + QStringLiteral("-pw");
      const QString stored = settings::read(book(), code).value_or(QString());
      if (code == settings::kSharedAccessPassword || code == settings::kSharedUpdatePassword)
        QCOMPARE(presented_passwords::read(book(), code), std::optional<QString>(typed));
      else
        QVERIFY2(secrets::verifyPassword(stored, typed), qPrintable(code));
    }
  }

  void untickingSharingDeletesBothPasswords() {
    settings::insert(book(), settings::kAccessPassword, secrets::hashPassword(QStringLiteral("a")));
    settings::insert(book(), settings::kUpdatePassword, secrets::hashPassword(QStringLiteral("u")));
    open();
    QVERIFY(form->shareBox->isChecked());
    QVERIFY(form->accessPasswordBox->isEnabled());
    form->shareBox->setChecked(false);
    QVERIFY(!form->accessPasswordBox->isEnabled());
    QCOMPARE(form->accessPasswordBox->text(), QStringLiteral("********"));
    form->okButton->click();
    QVERIFY(!settings::read(book(), settings::kAccessPassword));
    QVERIFY(!settings::read(book(), settings::kUpdatePassword));
  }

  void renamesFollowIntoTheKeys() {
    addGroups({"X", "XY", "B"});
    addEntry(QStringLiteral("x"), QStringLiteral("X/B/"));
    addEntry(QStringLiteral("xy"), QStringLiteral("XY/"));
    addEntry(QStringLiteral("b"), QStringLiteral("B/X/"));
    open();
    select(0);
    ui->answers = {true, true};
    typeAndClick(QStringLiteral("Y"), form->renameGroupButton);
    typeAndClick(QStringLiteral("Z"), form->renameGroupButton);
    QCOMPARE(gridNames(form->groupList), QStringList({"Z", "XY", "B"}));
    QCOMPARE(keyOf(book(), QStringLiteral("x")), QStringLiteral("X/B/"));
    form->okButton->click();
    QCOMPARE(keyOf(book(), QStringLiteral("x")), QStringLiteral("Z/B/"));
    QCOMPARE(keyOf(book(), QStringLiteral("b")), QStringLiteral("B/Z/"));
    QCOMPARE(keyOf(book(), QStringLiteral("xy")), QStringLiteral("XY/"));
    QCOMPARE(storedGroups(book()), QStringList({"Z", "XY", "B"}));
  }

  void deletingAGroup() {
    addGroups({"A", "[B]"});
    addEntry(QStringLiteral("a"), QStringLiteral("A/"));
    addEntry(QStringLiteral("ab"), QStringLiteral("[B]/A/"));
    open();
    select(0);
    form->deleteGroupButton->click();
    QCOMPARE(ui->told.takeLast(), QStringLiteral("'A'を削除します。よろしいですか。"));
    QCOMPARE(gridNames(form->groupList).size(), 2);  // answered No
    ui->answers = {true, true};
    form->deleteGroupButton->click();
    form->deleteGroupButton->click();
    QCOMPARE(gridNames(form->groupList), QStringList({""}));
    typeAndClick(QStringLiteral("A"), form->addGroupButton);  // the same name back, with no members
    form->okButton->click();
    QCOMPARE(keyOf(book(), QStringLiteral("a")), QStringLiteral(" "));
    QCOMPARE(keyOf(book(), QStringLiteral("ab")), QStringLiteral(" "));
    QCOMPARE(storedGroups(book()), QStringList({"A"}));
  }

  // Assistive technology presses buttons that the open question blocks for the mouse: they do
  // nothing, and the window neither closes under its question nor acts twice.
  void buttonsWaitWhileAQuestionIsOpen_data() {
    QTest::addColumn<QString>("asking");   // the button whose question is open
    QTest::addColumn<QString>("pressed");  // pressed meanwhile
    for (const char* asking : {"Command6", "Command7"})
      for (const char* pressed : {"Command3", "Command4", "Command5", asking})
        QTest::addRow("%s, then %s", asking, pressed) << asking << pressed;
  }
  void buttonsWaitWhileAQuestionIsOpen() {
    QFETCH(QString, asking);
    QFETCH(QString, pressed);
    addGroups({"A", "B"});
    addEntry(QStringLiteral("a"), QStringLiteral("A/"));
    open();
    select(0);
    form->groupNameBox->setText(QStringLiteral("C"));
    ui->answers = {true, true};
    ui->whileOpen = [this, pressed] {
      form->findChild<QPushButton*>(pressed)->click();
      // The question's own event loop would delete a window closed meanwhile.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    form->findChild<QPushButton*>(asking)->click();
    QVERIFY(form && form->isVisible());
    QCOMPARE(ui->told.size(), 1);
    form->okButton->click();
    const bool renamed = asking == QLatin1String("Command6");
    QCOMPARE(keyOf(book(), QStringLiteral("a")), renamed ? QStringLiteral("C/") : QStringLiteral(" "));
    QCOMPARE(storedGroups(book()), renamed ? QStringList({"C", "B"}) : QStringList({"B"}));
    QVERIFY(book().openRecordset(QStringLiteral("SELECT * FROM コード WHERE 区分 = '変換'")).Eof());
  }

  void cancelDropsPendingRenames() {
    addGroups({"A"});
    addEntry(QStringLiteral("a"), QStringLiteral("A/"));
    open();
    ui->answers = {true};
    typeAndClick(QStringLiteral("C"), form->renameGroupButton);
    form->cancelButton->click();
    QVERIFY(main->isEnabled());
    QCOMPARE(keyOf(book(), QStringLiteral("a")), QStringLiteral("A/"));
    open();
    form->okButton->click();
    QCOMPARE(keyOf(book(), QStringLiteral("a")), QStringLiteral("A/"));
    QCOMPARE(storedGroups(book()), QStringList({"A"}));
  }

  // The group the user chooses to rename, by the keys or the mouse, shows its name in the box.
  void choosingAGroupShowsItsName() {
    addGroups({"A", "B"});
    open();
    form->tabs->setCurrentIndex(1);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->groupList->setFocus();
    QTest::keyClick(form->groupList, Qt::Key_Down);
    QCOMPARE(form->groupNameBox->text(), QStringLiteral("B"));
    const QRect first = form->groupList->visualRect(form->groupList->model()->index(0, 0));
    QTest::mouseClick(form->groupList->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(form->groupNameBox->text(), QStringLiteral("A"));
  }

  void editingOnTheEmptyListAndAtTheEnds() {
    open();
    form->renameGroupButton->click();
    form->deleteGroupButton->click();
    QVERIFY(ui->told.isEmpty());
    form->addGroupButton->click();  // empty text
    typeAndClick(QStringLiteral("A"), form->addGroupButton);
    typeAndClick(QStringLiteral("B"), form->addGroupButton);
    QCOMPARE(gridNames(form->groupList), QStringList({"A", "B"}));
    QVERIFY(form->groupNameBox->text().isEmpty());
    select(0);
    form->moveUpButton->click();
    QCOMPARE(gridNames(form->groupList), QStringList({"A", "B"}));
    form->moveDownButton->click();
    QCOMPARE(gridNames(form->groupList), QStringList({"B", "A"}));
    QCOMPARE(form->groupList->Row(), 1);
    form->moveDownButton->click();
    QCOMPARE(gridNames(form->groupList), QStringList({"B", "A"}));
    form->okButton->click();
    QCOMPARE(storedGroups(book()), QStringList({"B", "A"}));
  }

  void recoveryAppendsMissingNamesOnce() {
    addGroups({"b"});
    addEntry(QStringLiteral("1"), QStringLiteral("a/b/"));
    addEntry(QStringLiteral("2"), QStringLiteral("A/a/"));
    addEntry(QStringLiteral("3"), QStringLiteral(" "));
    open();
    form->tabs->setCurrentIndex(2);
    form->recoverGroupsButton->click();
    QCOMPARE(gridNames(form->groupList), QStringList({"b", "a", "A"}));
    QCOMPARE(form->groupList->Row(), 2);
    QVERIFY(!form->recoverGroupsButton->isEnabled());
    form->okButton->click();
    QCOMPARE(storedGroups(book()), QStringList({"b", "a", "A"}));
  }

  // Two settings windows on one book (as two programs on a shared book): neither drops or
  // applies the other's pending renames, and neither overwrites the other's list.
  void twoWindowsKeepEachOthersEdits() {
    addGroups({"X", "Y"});
    addEntry(QStringLiteral("x"), QStringLiteral("X/"));
    addEntry(QStringLiteral("y"), QStringLiteral("Y/"));
    auto* first = new SettingsWindow(main.get());
    auto* second = new SettingsWindow(main.get());
    ui->answers = {true, true};
    first->selectGroupRow(0);
    first->groupNameBox->setText(QStringLiteral("X2"));
    first->renameGroupClicked();
    second->selectGroupRow(1);
    second->groupNameBox->setText(QStringLiteral("Y2"));
    second->renameGroupClicked();
    second->groupNameBox->setText(QStringLiteral("N"));
    second->addGroupClicked();
    first->okClicked();
    second->okClicked();
    QCOMPARE(keyOf(book(), QStringLiteral("x")), QStringLiteral("X2/"));
    QCOMPARE(keyOf(book(), QStringLiteral("y")), QStringLiteral("Y2/"));
    QCOMPARE(storedGroups(book()), QStringList({"X2", "Y2", "N"}));
    QVERIFY(book().openRecordset(QStringLiteral("SELECT * FROM コード WHERE 区分 = '変換'")).Eof());
  }

  // A program killed with its settings window open leaves that window's rows behind; the next
  // window removes them once their lease has ended, and never a live window's.
  void abandonedRenamesGoWhenAWindowOpens() {
    addGroups({"A"});
    addEntry(QStringLiteral("a"), QStringLiteral("A/"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const qint64 leaseEnd : {now - 1, now + 600})
      book().execute(QStringLiteral("INSERT INTO コード (予備１,予備２,区分,キー) VALUES ('A','Z','変換',?)"),
                     {QStringLiteral("killed %1").arg(leaseEnd)});
    auto* live = new SettingsWindow(main.get());
    live->selectGroupRow(0);
    live->groupNameBox->setText(QStringLiteral("B"));
    ui->answers = {true};
    live->renameGroupClicked();
    open();
    const auto leases = [this] {
      QStringList tags;
      Recordset rs = book().openRecordset(QStringLiteral("SELECT キー FROM コード WHERE 区分 = '変換' ORDER BY ID"));
      for (; !rs.Eof(); rs.MoveNext()) tags << rs.text(0).section(QLatin1Char(' '), 0, 0);
      return tags;
    };
    QCOMPARE(leases().size(), 2);
    QCOMPARE(leases().first(), QStringLiteral("killed"));
    form->cancelButton->click();
    live->okClicked();
    QCOMPARE(keyOf(book(), QStringLiteral("a")), QStringLiteral("B/"));
    QCOMPARE(leases(), QStringList{"killed"});
  }

  // Rows removed behind a live window's back (its lease ran out while the computer slept): its
  // OK saves none of its edits rather than half of them.
  void renamesLostWhileOpenAreNotHalfSaved() {
    addGroups({"A", "B"});
    addEntry(QStringLiteral("a"), QStringLiteral("A/B/"));
    open();
    ui->answers = {true, true};
    select(0);
    typeAndClick(QStringLiteral("C"), form->renameGroupButton);
    select(1);
    typeAndClick(QStringLiteral("D"), form->renameGroupButton);
    book().execute(QStringLiteral("DELETE FROM コード WHERE ID = (SELECT MIN(ID) FROM コード WHERE 区分 = '変換')"));
    form->okButton->click();
    QCOMPARE(ui->told.last(), QStringLiteral("この画面を開いている間に、グループの変更の記録が削除されました。\n"
                                             "変更は保存しません。もう一度設定してください。"));
    QCOMPARE(keyOf(book(), QStringLiteral("a")), QStringLiteral("A/B/"));
    QCOMPARE(storedGroups(book()), QStringList({"A", "B"}));
    QVERIFY(main->isEnabled());
  }

  void exportAndImportStartFromTheirPage() {
    addGroups({"友人"});
    addEntry(QStringLiteral("x"), QStringLiteral("友人/"));
    open();
    form->exportChoice->setCurrentIndex(1);
    ui->paths.push_back(home->file(QStringLiteral("out")));
    form->exportButton->click();
    QCOMPARE(ui->filters.last(), QStringLiteral("ＣＳＶファイル(*.csv)|*.csv|vCardファイル(*.vcf)|*.vcf"));
    QCOMPARE(fileBytes(home->file(QStringLiteral("out.csv"))),
             text_codec::encodeCp932(QStringLiteral("x,x@x.jp, ,友人\r\n")));
    QTRY_VERIFY(!form);
    QVERIFY(main->isEnabled());

    open();
    form->importButton->click();  // cancelled: nothing happens
    QVERIFY(form->isEnabled());
    ui->paths.push_back(home->file(QStringLiteral("out.csv")));
    form->importButton->click();
    QCOMPARE(form->importPath_, home->file(QStringLiteral("out.csv")));
    QVERIFY(!form->isEnabled());
  }

  void okWithSharedAccessRestartsTheMainWindow() {
    settings::insert(book(), settings::kStartPassword, secrets::hashPassword(QStringLiteral("pw")));
    open();
    form->useSharedBox->setChecked(true);
    QVERIFY(form->browseButton->isEnabled());
    ui->paths.push_back(QStringLiteral("/nowhere/book.mdb"));
    form->browseButton->click();
    QCOMPARE(form->sharedPathBox->text(), QStringLiteral("/nowhere/book.mdb"));
    QCOMPARE(ui->filters.last(), QStringLiteral("ｍｄｂファイル(*.mdb)|*.mdb"));
    form->okButton->click();
    QCOMPARE(ui->told.last(), QStringLiteral("共有パス名に誤りがあるため、共有データにアクセスできませんでした。"));
    QVERIFY(!main->isVisible());  // the start-up password is asked again
    QCOMPARE(*settings::read(book(), settings::kSharedPath), QStringLiteral("/nowhere/book.mdb"));
  }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"
