#include <QtTest>

#include "platform/database.h"
#include "store/book.h"
#include "store/entries.h"
#include "store/settings.h"
#include "store/undo_journal.h"
#include "test_home.h"
#include "undo_changes.h"

using undo_changes::bookRows;
using undo_changes::Change;

namespace {

const QString kMe = QStringLiteral("this-installation");
const QString kRefusedUndo = QStringLiteral("ほかのプログラムがこの内容を変更したため、元に戻せません。");
const QString kRefusedRedo = QStringLiteral("ほかのプログラムがこの内容を変更したため、やり直せません。");

qint64 steps(Database& db) {
  return db.openRecordset(QStringLiteral("SELECT count(*) FROM 取消手順")).Fields(0).toLongLong();
}

}  // namespace

class TestUndoJournal : public QObject {
  Q_OBJECT

  TestHome home;
  QString path;
  Database db;

 private slots:
  void initTestCase() { undo_journal::setAuthor(kMe); }

  void init() {
    db.close();
    path = home.file(QStringLiteral("data.mdb"));
    QFile::remove(path);
    book::create(path, bookFilePassword());
    QCOMPARE(db.open(path, bookFilePassword()), Database::OpenError::None);
    undo_changes::fill(db);
  }

  void undoAndRedoRestoreTheRows_data() { undo_changes::addKinds(); }
  void undoAndRedoRestoreTheRows() {
    QFETCH(Change, change);
    QFETCH(QString, what);
    undo_changes::undoAndRedoRestore(db, change, what);
  }

  // A rename over more entries than one statement looks up, members and others interleaved.
  void largeGroupRenameRoundTrips() {
    {
      Database::Transaction transaction(db);
      for (int i = 0; i < 1200; ++i)
        entries::insert(db,
                        entries::edited(QStringLiteral("名前%1").arg(i), QStringLiteral("a%1@example.jp").arg(i),
                                        QStringLiteral(" "), i % 2 ? QStringLiteral("友人/") : QStringLiteral("仕事/"),
                                        QStringLiteral(" ")));
      transaction.commit();
    }
    undo_changes::undoAndRedoRestore(db, undo_changes::renameGroup, QStringLiteral("グループの変更"));
    // The 600 keys it rewrote are kept many to a line, not a line each.
    QVERIFY(db.openRecordset(QStringLiteral("SELECT count(*) FROM 取消行")).Fields(0).toLongLong() < 10);
  }

  // The journal is in the book: a later run takes the change back.
  void undoAfterReopening_data() { undo_changes::addKinds(); }
  void undoAfterReopening() {
    QFETCH(Change, change);
    const QStringList before = bookRows(db);
    change(db);
    db.close();
    QCOMPARE(db.open(path, bookFilePassword()), Database::OpenError::None);
    QVERIFY(!undo_journal::undo(db).done.isEmpty());
    QCOMPARE(bookRows(db), before);
  }

  // Another program (a second connection to the file) changed a row of the step since: nothing
  // is taken back, and the user is told why.
  void refusedWhenAnotherProgramChangedARow_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("otherChange");
    QTest::newRow("edited entry changed")
        << Change([](Database& db) { undo_changes::editEntry(db); }) << "UPDATE メール SET 名前 = 'X' WHERE ID = 1";
    QTest::newRow("edited details changed")
        << Change([](Database& db) { undo_changes::editEntry(db); }) << "UPDATE 名簿 SET 姓 = 'X'";
    QTest::newRow("registered entry deleted")
        << Change(undo_changes::registerEntry) << "DELETE FROM メール WHERE ID = 4";
    QTest::newRow("deleted entry back") << Change(undo_changes::deleteEntry)
                                        << "INSERT INTO メール (ID, 名前) VALUES (1, 'X')";
    QTest::newRow("renamed key changed") << Change(undo_changes::renameGroup)
                                         << "UPDATE メール SET キー = '親友/家族/' WHERE ID = 2";
    QTest::newRow("imported entry changed")
        << Change(undo_changes::importEntries) << "UPDATE メール SET ふりがな = 'x' WHERE ID = 6";
    QTest::newRow("imported entry deleted") << Change(undo_changes::importEntries) << "DELETE FROM メール WHERE ID = 8";
  }
  void refusedWhenAnotherProgramChangedARow() {
    QFETCH(Change, change);
    QFETCH(QString, otherChange);
    change(db);
    Database other;
    QCOMPARE(other.open(path, bookFilePassword()), Database::OpenError::None);
    other.execute(otherChange);
    const QStringList changed = bookRows(db);
    const undo_journal::Outcome refused = undo_journal::undo(db);
    QCOMPARE(refused.refusal, kRefusedUndo);
    QCOMPARE(refused.done, QString());
    QCOMPARE(bookRows(db), changed);
  }

  void redoRefusedWhenAnotherProgramChangedARow() {
    undo_changes::editEntry(db);
    QVERIFY(!undo_journal::undo(db).done.isEmpty());
    Database other;
    QCOMPARE(other.open(path, bookFilePassword()), Database::OpenError::None);
    other.execute(QStringLiteral("UPDATE メール SET アドレス = 'x@example.jp' WHERE ID = 1"));
    const QStringList changed = bookRows(db);
    QCOMPARE(undo_journal::redo(db).refusal, kRefusedRedo);
    QCOMPARE(bookRows(db), changed);
  }

  // Of many changes at least the last kKept are kept, and taken back newest first.
  void keepsTheLastSteps() {
    constexpr int kChanges = undo_journal::kKept + 10;
    std::vector<QStringList> states{bookRows(db)};
    for (int i = 0; i < kChanges; ++i) {
      undo_changes::editEntry(db, QStringLiteral("名前%1").arg(i));
      states.push_back(bookRows(db));
    }
    QCOMPARE(steps(db), qint64(undo_journal::kKept));
    for (int i = 0; i < undo_journal::kKept; ++i) {
      QCOMPARE(undo_journal::undo(db).done, QStringLiteral("編集"));
      QCOMPARE(bookRows(db), states[size_t(kChanges - 1 - i)]);
    }
  }

  void newChangeDropsTheRedoSteps() {
    undo_changes::deleteEntry(db);
    QVERIFY(!undo_journal::undo(db).done.isEmpty());
    undo_changes::renameGroup(db);
    const QStringList renamed = bookRows(db);
    QCOMPARE(undo_journal::redo(db).done, QString());
    QCOMPARE(bookRows(db), renamed);
  }

  // On a shared book each installation takes back its own steps only.
  void takesBackOnlyItsOwnSteps() {
    const QStringList before = bookRows(db);
    undo_changes::deleteEntry(db);
    undo_journal::setAuthor(QStringLiteral("another-installation"));
    undo_changes::renameGroup(db);
    const QStringList renamed = bookRows(db);
    undo_journal::setAuthor(kMe);
    QCOMPARE(undo_journal::undo(db).done, QStringLiteral("削除"));
    QCOMPARE(bookRows(db).filter(QStringLiteral("親友")), renamed.filter(QStringLiteral("親友")));
    QCOMPARE(bookRows(db).size(), before.size());
    QCOMPARE(undo_journal::undo(db).done, QString());
  }

  // Made once, kept in the installation's own book, never copied to a shared one.
  void installationIdIsMadeOnce() {
    const QString id = undo_journal::installationId(db);
    QVERIFY(!id.isEmpty());
    QCOMPARE(undo_journal::installationId(db), id);
    QCOMPARE(settings::read(db, settings::kInstallationId), std::optional<QString>(id));
  }
};

QTEST_GUILESS_MAIN(TestUndoJournal)
#include "tst_undo_journal.moc"
