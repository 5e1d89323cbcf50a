#include <QClipboard>
#include <QtTest>

#include "editor_fixture.h"

namespace {

const QString kQuoteRefused = QStringLiteral("名前、アドレス、ふりがなに「\"」は入力できません。");
const QString kDetailRefused =
    QStringLiteral("詳細情報に入力不可文字「'」or「\"」が入力されています。全角文字等に変換ください。");
const QString kNoAddress = QStringLiteral("アドレスが入力されていません。");

}  // namespace

class TestEditor : public QObject {
  Q_OBJECT

  EditorFixture f;

  QString newestEntry() { return f.row("SELECT MAX(ID) FROM メール", {}, 1).value(0).toString(); }
  void choose(const QString& group) {
    f.main->groupFilter->setCurrentIndex(f.main->groupFilter->findText(group));
    f.main->groupChosen();
  }

 private slots:
  void init() { f.setUp(); }
  void cleanup() { f.tearDown(); }

  void newEditorStartsEmptyAndClosingEnablesTheMainWindow() {
    EntryEditor* editor = f.openNew();
    QVERIFY(editor);
    QVERIFY(!f.main->isEnabled());
    QVERIFY(editor->deleteButton->isHidden());
    QCOMPARE(f.listed(editor->allGroups), QStringList({"友人", "仕事", "家族"}));
    QCOMPARE(f.listed(editor->entryGroups), QStringList{""});
    for (QLineEdit* box : editor->entryBoxes) QVERIFY(box->text().isEmpty());
    QVERIFY(editor->entryId_.isEmpty());
    editor->close();
    QVERIFY(f.main->isEnabled());
  }

  void showsStoredEntry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("record");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("apostrophe put back") << "ONeil" << QVariant("N2") << "友人/仕事/"
                                         << "O'Neil" << QStringList{"友人", "仕事"};
    QTest::newRow("imported: Null record, key without last slash") << "ONeil" << QVariant() << "仕事"
                                                                   << "ONeil" << QStringList{"仕事"};
    QTest::newRow("blank name, no group") << " " << QVariant(" ") << " "
                                          << "" << QStringList{""};
  }
  void showsStoredEntry() {
    QFETCH(QString, name);
    QFETCH(QVariant, record);
    QFETCH(QString, key);
    QFETCH(QString, shownName);
    QFETCH(QStringList, groups);
    const QString id = f.addEntry(name, QStringLiteral("a@x.jp"), key, record);
    EntryEditor* editor = f.openEdit(id);
    QVERIFY(editor);
    QCOMPARE(editor->entryBoxes[0]->text(), shownName);
    QCOMPARE(editor->entryBoxes[1]->text(), QStringLiteral("a@x.jp"));
    QVERIFY(editor->entryBoxes[2]->text().isEmpty());
    QCOMPARE(f.listed(editor->entryGroups), groups);
    QCOMPARE(editor->entryId_, id);
    QVERIFY(!editor->deleteButton->isHidden());
  }

  void registerRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("message");
    QTest::newRow("quote in the name comes first") << "a\"b"
                                                   << ""
                                                   << "03'1" << kQuoteRefused;
    QTest::newRow("quote in the address") << "山田"
                                          << "\"y\"@x.jp"
                                          << "" << kQuoteRefused;
    QTest::newRow("apostrophe in a detail") << "山田"
                                            << ""
                                            << "03'1" << kDetailRefused;
    QTest::newRow("quote in a detail") << "山田"
                                       << "y@x.jp"
                                       << "03\"1" << kDetailRefused;
    QTest::newRow("empty address") << "山田"
                                   << ""
                                   << "031" << kNoAddress;
  }
  void registerRefusals() {
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, tel);
    QFETCH(QString, message);
    EntryEditor* editor = f.openNew();
    editor->entryBoxes[0]->setText(name);
    editor->entryBoxes[1]->setText(address);
    editor->detailBoxes[5]->setText(tel);
    editor->registerButton->click();
    QCOMPARE(f.ui->told, QStringList{message});
    QCOMPARE(f.shown<EntryEditor>(), editor);
    QCOMPARE(editor->entryBoxes[0]->text(), name);
    QCOMPARE(f.count("メール"), 0);
    QCOMPARE(f.count("名簿"), 0);
  }

  void newEntryWithOnlyAnAddress() {
    EntryEditor* editor = f.openNew();
    editor->entryBoxes[1]->setText(QStringLiteral("solo@x.jp"));
    editor->registerButton->click();
    QVERIFY(!f.shown<EntryEditor>());
    QVERIFY(f.main->isEnabled());
    QCOMPARE(f.entry(newestEntry()), QVariantList({" ", "solo@x.jp", " ", " ", QVariant(), " "}));
    QCOMPARE(list_cells::text(f.main->addressList, 0, 1), QStringLiteral("solo@x.jp"));
    QCOMPARE(f.count("名簿"), 0);
    // No row was ever written with the marker of twenty plus signs.
    QVERIFY(f.row("SELECT ID FROM メール WHERE 名前 LIKE '%++++%'", {}, 1).isEmpty());
  }

  void apostrophesStoredStrippedAndShownWhole() {
    EntryEditor* editor = f.openNew();
    editor->entryBoxes[0]->setText(QStringLiteral("O'Neil's"));
    editor->entryBoxes[1]->setText(QStringLiteral("o'n@x.jp"));
    editor->entryBoxes[2]->setText(QStringLiteral("おにーる"));
    editor->registerButton->click();
    const QString id = newestEntry();
    QCOMPARE(f.entry(id), QVariantList({"ONeils", "on@x.jp", "おにーる", " ", QVariant(), "N2N7A2"}));
    QCOMPARE(list_cells::text(f.main->addressList, 0, 0), QStringLiteral("O'Neil's"));
    editor = f.openEdit(id);
    QCOMPARE(editor->entryBoxes[0]->text(), QStringLiteral("O'Neil's"));
    QCOMPARE(editor->entryBoxes[1]->text(), QStringLiteral("o'n@x.jp"));
  }

  void assignAndUnassign() {
    EntryEditor* editor = f.openNew();
    for (const char* group : {"友人", "仕事", "家族", "仕事"}) f.assign(editor, QString::fromUtf8(group));
    QCOMPARE(f.listed(editor->entryGroups), QStringList({"友人", "仕事", "家族"}));
    editor->entryGroups->setRow(1);
    editor->unassignButton->click();
    QCOMPARE(f.listed(editor->entryGroups), QStringList({"友人", "家族"}));
    editor->entryGroups->setRow(1);
    editor->unassignButton->click();
    QCOMPARE(f.listed(editor->entryGroups), QStringList{"友人"});
    editor->unassignButton->click();
    editor->unassignButton->click();
    QCOMPARE(f.listed(editor->entryGroups), QStringList{""});

    // The key keeps the order of assignment, not the order of the group list.
    f.assign(editor, QStringLiteral("家族"));
    f.assign(editor, QStringLiteral("友人"));
    editor->entryBoxes[1]->setText(QStringLiteral("g@x.jp"));
    editor->registerButton->click();
    const QString id = newestEntry();
    QCOMPARE(f.entry(id).value(3), QVariant("家族/友人/"));
    QCOMPARE(f.listed(f.openEdit(id)->entryGroups), QStringList({"家族", "友人"}));
  }

  void updateKeepsTheRowAndTheGroupChoice() {
    const QString id = f.addEntry(QStringLiteral("山田"), QStringLiteral("y@x.jp"), QStringLiteral("友人/"));
    f.addEntry(QStringLiteral("佐藤"), QStringLiteral("s@x.jp"), QStringLiteral("友人/"));
    choose(QStringLiteral("友人"));
    EntryEditor* editor = f.openEdit(id);
    editor->entryBoxes[0]->setText(QStringLiteral("山田花子"));
    editor->entryGroups->setRow(0);
    editor->unassignButton->click();
    editor->registerButton->click();
    QCOMPARE(f.count("メール"), 2);
    QCOMPARE(f.entry(id), QVariantList({"山田花子", "y@x.jp", " ", " ", QVariant(), " "}));
    QCOMPARE(f.main->groupFilter->currentText(), QStringLiteral("友人"));
    QCOMPARE(list_cells::column(f.main->addressList, 0), QStringList{"佐藤"});
  }

  void deleteAsksFirst() {
    const QString id = f.addEntry(QStringLiteral("ONeil"), QStringLiteral("o@x.jp"), QStringLiteral("友人/"),
                                  QStringLiteral("N2"), f.addRoster({"O'Neil"}));
    f.addEntry(QStringLiteral("佐藤"), QStringLiteral("s@x.jp"));
    choose(QStringLiteral("友人"));
    EntryEditor* editor = f.openEdit(id);
    editor->deleteButton->click();
    QCOMPARE(f.ui->told, QStringList{"O'Neil <o@x.jp>\nデータを１件削除します。よろしいですか。"});
    QCOMPARE(f.entry(id).size(), 6);
    QCOMPARE(f.shown<EntryEditor>(), editor);

    f.ui->answers = {true};
    editor->deleteButton->click();
    QVERIFY(f.entry(id).isEmpty());
    QCOMPARE(f.count("名簿"), 1);
    QVERIFY(!f.shown<EntryEditor>());
    QVERIFY(f.main->isEnabled());
    // The group choice is not restored: the list shows every entry left.
    QCOMPARE(f.main->groupFilter->currentIndex(), -1);
    QCOMPARE(list_cells::column(f.main->addressList, 0), QStringList{"佐藤"});
  }

  // Buttons pressed (by assistive technology) while the delete question is open do nothing.
  void buttonsWaitWhileTheDeleteQuestionIsOpen_data() {
    QTest::addColumn<QString>("pressed");
    QTest::newRow("登録") << QStringLiteral("Command1");
    QTest::newRow("削除") << QStringLiteral("Command2");
  }
  void buttonsWaitWhileTheDeleteQuestionIsOpen() {
    QFETCH(QString, pressed);
    const QString id = f.addEntry(QStringLiteral("佐藤"), QStringLiteral("s@x.jp"));
    EntryEditor* editor = f.openEdit(id);
    editor->entryBoxes[0]->setText(QStringLiteral("佐藤二郎"));
    f.ui->answers = {true, true};
    f.ui->whileOpen = [editor, pressed] {
      editor->findChild<QPushButton*>(pressed)->click();
      // The question's own event loop would delete a window closed meanwhile.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    editor->deleteButton->click();
    QCOMPARE(f.ui->told.size(), 1);
    QCOMPARE(f.count("メール"), 0);
    QVERIFY(!f.shown<EntryEditor>());
    QVERIFY(f.main->isEnabled());
  }

  void addGroupRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "グループ名が未入力です。";
    QTest::newRow("slash") << "a/b"
                           << "グループ名に'/'は入力できません。";
    QTest::newRow("existing") << "仕事"
                              << "グループ名は、既に登録済みです。";
  }
  void addGroupRefusals() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    EntryEditor* editor = f.openNew();
    editor->addGroupButton->click();
    GroupAdd* adder = f.shown<GroupAdd>();
    QVERIFY(adder);
    QVERIFY(!editor->isEnabled());
    adder->nameBox->setText(name);
    adder->addButton->click();
    QCOMPARE(f.ui->told, QStringList{message});
    QCOMPARE(f.shown<GroupAdd>(), adder);
    QCOMPARE(adder->nameBox->text(), name);
    QCOMPARE(f.count("コード"), 3);
  }

  void addedGroupsComeLastAndStoreAsTyped() {
    EntryEditor* editor = f.openNew();
    for (const char* name : {"Ａ／Ｂ", "it's"}) {
      editor->addGroupButton->click();
      GroupAdd* adder = f.shown<GroupAdd>();
      adder->nameBox->setText(QString::fromUtf8(name));
      QTest::keyClick(adder->nameBox, Qt::Key_Return);
      QVERIFY(!f.shown<GroupAdd>());
      QVERIFY(editor->isEnabled());
    }
    QVERIFY(f.ui->told.isEmpty());
    QCOMPARE(f.listed(editor->allGroups), QStringList({"友人", "仕事", "家族", "Ａ／Ｂ", "it's"}));
    f.assign(editor, QStringLiteral("it's"));
    editor->entryBoxes[1]->setText(QStringLiteral("g@x.jp"));
    editor->registerButton->click();
    QCOMPARE(f.entry(newestEntry()).value(3), QVariant("it's/"));
    QCOMPARE(f.main->groupFilter->itemText(5), QStringLiteral("it's"));
  }

  void mainWindowStaysWhileTheEditorIsOpen() {
    EntryEditor* editor = f.openNew();
    QVERIFY(!f.main->close());
    QVERIFY(f.main->book().isOpen());
    editor->close();
    QVERIFY(f.main->isEnabled());
  }

  void groupChoiceSurvivesAGroupAddedInTheEditor() {
    f.main->groupFilter->setCurrentIndex(f.main->groupFilter->findText(QStringLiteral("未グループ")));
    f.main->groupChosen();
    EntryEditor* editor = f.openNew();
    editor->addGroupButton->click();
    f.shown<GroupAdd>()->nameBox->setText(QStringLiteral("新"));
    f.shown<GroupAdd>()->addButton->click();
    editor->entryBoxes[1]->setText(QStringLiteral("n@x.jp"));
    editor->registerButton->click();
    QCOMPARE(f.main->groupFilter->currentText(), QStringLiteral("未グループ"));
    QCOMPARE(f.main->groupFilter->itemText(f.main->groupFilter->count() - 3), QStringLiteral("新"));
  }

  void firstGroupFillsTheEmptyList() {
    f.run("DELETE FROM コード");
    EntryEditor* editor = f.openNew();
    QCOMPARE(f.listed(editor->allGroups), QStringList{""});
    editor->addGroupButton->click();
    f.shown<GroupAdd>()->nameBox->setText(QStringLiteral("新"));
    f.shown<GroupAdd>()->addButton->click();
    QCOMPARE(f.listed(editor->allGroups), QStringList{"新"});
  }

  void readOnlyDisablesEveryBoxAndButton() {
    const QString id = f.addEntry(QStringLiteral("山田"), QStringLiteral("y@x.jp"));
    f.main->access_ = BookAccess::ReadOnly;
    EntryEditor* editor = f.openEdit(id);
    QCOMPARE(editor->entryBoxes[0]->text(), QStringLiteral("山田"));
    const auto buttons = editor->findChildren<QPushButton*>();
    const auto boxes = editor->findChildren<QLineEdit*>();
    QCOMPARE(buttons.size() + boxes.size(), 8 + 12);
    for (QWidget* w : buttons) QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    for (QWidget* w : boxes) QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(editor->allGroups->isEnabled());
    QVERIFY(editor->entryGroups->isEnabled());
  }

  void entryDeletedMeanwhileIsReported() {
    const QString id = f.addEntry(QStringLiteral("山田"), QStringLiteral("y@x.jp"));
    const QString other = f.addEntry(QStringLiteral("佐藤"), QStringLiteral("s@x.jp"));
    // Another program on the shared book deletes it; this list still shows it.
    f.run("DELETE FROM メール WHERE ID = ?", {id});
    QVERIFY(!f.openEdit(id));
    QCOMPARE(f.ui->told, QStringList{"このアドレスは既に削除されています。\n一覧を更新します。"});
    QVERIFY(f.main->isEnabled());
    QCOMPARE(list_cells::rows(f.main->addressList), 1);
    QCOMPARE(list_cells::text(f.main->addressList, 0, 2), other);
  }

  void failedRegisterStoresNothing() {
    f.run("CREATE TRIGGER refuse BEFORE INSERT ON 名簿 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EntryEditor* editor = f.openNew();
    editor->entryBoxes[1]->setText(QStringLiteral("y@x.jp"));
    editor->detailBoxes[0]->setText(QStringLiteral("山田"));
    editor->registerButton->click();
    QCOMPARE(f.ui->told.size(), 1);
    QVERIFY(f.ui->told[0].startsWith(QStringLiteral("アドレス帳の読み書きに失敗しました。")));
    QCOMPARE(f.count("メール"), 0);
    QCOMPARE(f.shown<EntryEditor>(), editor);
    QVERIFY(!f.main->isEnabled());
  }

  void pasteFillsNameAndAddressOnly() {
    EntryEditor* editor = f.openNew();
    editor->entryBoxes[2]->setText(QStringLiteral("やまだ"));
    QApplication::clipboard()->setText(QStringLiteral("山田 <y@x.jp> (営業部)"));
    editor->pasteButton->click();
    QCOMPARE(editor->entryBoxes[0]->text(), QStringLiteral("山田"));
    QCOMPARE(editor->entryBoxes[1]->text(), QStringLiteral("y@x.jp"));
    QCOMPARE(editor->entryBoxes[2]->text(), QStringLiteral("やまだ"));
    QApplication::clipboard()->clear();
    editor->pasteButton->click();
    QCOMPARE(editor->entryBoxes[0]->text(), QStringLiteral("山田"));
  }
};

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
