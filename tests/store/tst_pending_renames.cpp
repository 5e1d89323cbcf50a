#include <QtTest>

#include "platform/database.h"
#include "store/book.h"
#include "store/pending_renames.h"
#include "test_home.h"

using pending_renames::kLeaseSeconds;

namespace {

constexpr qint64 kOpened = 1'800'000'000;  // when the first window opened

QStringList pairs(const std::optional<std::vector<pending_renames::Rename>>& renames) {
  QStringList result;
  for (const auto& [oldName, newName] : renames.value()) result << oldName + QStringLiteral("→") + newName;
  return result;
}

}  // namespace

class TestPendingRenames : public QObject {
  Q_OBJECT

  TestHome home;
  Database db;

  void insert(const QString& kind, const QVariant& tag) {
    db.execute(QStringLiteral("INSERT INTO コード (区分,キー,予備１,予備２) VALUES (?,?,'a','b')"), {kind, tag});
  }
  int rows() { return db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM コード")).Fields(0).toInt(); }

 private slots:
  void init() {
    db.close();
    const QString path = home.file(QStringLiteral("data.mdb"));
    QFile::remove(path);
    book::create(path, bookFilePassword());
    QCOMPARE(db.open(path, bookFilePassword()), Database::OpenError::None);
  }

  // Rows as another program's window, a killed one or an older program left them.
  void abandonedRowsGo_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("tag");
    QTest::addColumn<bool>("kept");
    const QString renamed = QStringLiteral("変換");
    const auto leaseEnding = [](qint64 end) { return QVariant(QStringLiteral("w %1").arg(end)); };
    QTest::newRow("lease ended") << renamed << leaseEnding(kOpened - 1) << false;
    QTest::newRow("lease ends now") << renamed << leaseEnding(kOpened) << true;
    QTest::newRow("lease running") << renamed << leaseEnding(kOpened + kLeaseSeconds) << true;
    QTest::newRow("untagged") << renamed << QVariant() << false;
    QTest::newRow("tag without a lease") << renamed << QVariant(QStringLiteral("w")) << true;
    QTest::newRow("group named like a tag") << QStringLiteral("メール") << leaseEnding(1) << true;
  }
  void abandonedRowsGo() {
    QFETCH(QString, kind);
    QFETCH(QVariant, tag);
    QFETCH(bool, kept);
    insert(kind, tag);
    pending_renames::removeAbandoned(db, kOpened);
    QCOMPARE(rows(), kept ? 1 : 0);
  }

  // A window that renews keeps its rows past its first lease; one that stopped notices that
  // they are gone.
  void renewingKeepsTheRows() {
    pending_renames::Owner renewing;
    pending_renames::Owner stopped;
    renewing.record(db, QStringLiteral("A"), QStringLiteral("B"), kOpened);
    stopped.record(db, QStringLiteral("X"), QString(), kOpened);
    renewing.record(db, QStringLiteral("B"), QStringLiteral("C"), kOpened + 60);
    renewing.renew(db, kOpened + kLeaseSeconds);
    pending_renames::removeAbandoned(db, kOpened + kLeaseSeconds + 61);
    QCOMPARE(pairs(renewing.renames(db)), QStringList({"A→B", "B→C"}));
    QVERIFY(!stopped.renames(db));
    renewing.removeAll(db);
    QCOMPARE(rows(), 0);
  }

  void windowsSeeOnlyTheirOwnRows() {
    pending_renames::Owner first;
    pending_renames::Owner second;
    QCOMPARE(pairs(first.renames(db)), QStringList());
    first.record(db, QStringLiteral("A"), QStringLiteral("A"), kOpened);
    second.record(db, QStringLiteral("B"), QStringLiteral("B2"), kOpened);
    first.removeAll(db);
    QCOMPARE(pairs(first.renames(db)), QStringList());
    QCOMPARE(pairs(second.renames(db)), QStringList({"B→B2"}));
  }
};

QTEST_MAIN(TestPendingRenames)
#include "tst_pending_renames.moc"
