// Undo and redo from the main window's keyboard.
#include <QtTest>

#include "editor/editor_fixture.h"

class TestUndoKeys : public QObject {
  Q_OBJECT

  EditorFixture f;

  QString deleteInTheEditor() {
    const QString id = f.addEntry(QStringLiteral("山田"), QStringLiteral("y@x.jp"), QStringLiteral("友人/"));
    f.addEntry(QStringLiteral("佐藤"), QStringLiteral("s@x.jp"));
    EntryEditor* editor = f.openEdit(id);
    f.ui->answers = {true};
    editor->deleteButton->click();
    return id;
  }
  // The keys reach the window where the user types: its list has the focus.
  void pressOnTheList(const QKeySequence& key) {
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
    f.main->addressList->setFocus();
    QTest::keySequence(QApplication::focusWidget(), key);
  }

 private slots:
  void init() { f.setUp(); }
  void cleanup() { f.tearDown(); }

  void keysTakeBackAndMakeAgain_data() {
    QTest::addColumn<QKeySequence>("redo");
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
  }
  // An entry deleted in the editor comes back with Ctrl+Z, the lists filled anew, and goes again
  // with the redo key.
  void keysTakeBackAndMakeAgain() {
    QFETCH(QKeySequence, redo);
    const QString id = deleteInTheEditor();
    const QVariantList stored = {
        QStringLiteral("山田"), QStringLiteral("y@x.jp"), QStringLiteral(" "), QStringLiteral("友人/"), QVariant(),
        QStringLiteral(" ")};
    QCOMPARE(list_cells::column(f.main->addressList, 0), QStringList{"佐藤"});
    pressOnTheList(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(f.entry(id), stored);
    QCOMPARE(list_cells::column(f.main->addressList, 0).size(), 2);
    pressOnTheList(redo);
    QVERIFY(f.entry(id).isEmpty());
    QCOMPARE(list_cells::column(f.main->addressList, 0), QStringList{"佐藤"});
    QCOMPARE(f.ui->told.size(), 1);  // the delete's question only
  }

  // A book open read-only takes nothing back.
  void readOnlyBookTakesNothingBack() {
    const QString id = deleteInTheEditor();
    f.main->access_ = BookAccess::ReadOnly;
    pressOnTheList(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(f.entry(id).isEmpty());
  }
};

QTEST_MAIN(TestUndoKeys)
#include "tst_undo_keys.moc"
