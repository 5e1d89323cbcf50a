// The backup: a consistent, checked snapshot that never replaces a good backup with a bad book.
#include <QDir>
#include <QtTest>
#include <sys/stat.h>
#include <thread>

#include "book_rows.h"
#include "damaged_book.h"
#include "file_size_limit.h"
#include "platform/database.h"
#include "store/backup.h"
#include "store/book.h"
#include "test_home.h"
#include "writer_marks.h"

namespace {

constexpr int kSnapshotsUnderWriter = 20;

}  // namespace

class TestBackup : public QObject {
  Q_OBJECT

  std::unique_ptr<TestHome> home;
  QString data;
  QString bkup;

 private slots:
  void init() {
    home = std::make_unique<TestHome>();
    data = home->file(QStringLiteral("data.mdb"));
    bkup = home->file(QStringLiteral("bkup.mdb"));
    book::create(data, bookFilePassword());
    addEntries(data, 2000);
  }

  void snapshotHoldsTheBookPrivately() {
    QCOMPARE(backup::take(data, bkup, bookFilePassword()), QString());
    QCOMPARE(bookRows(bkup), bookRows(data));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(bkup).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, 0600u);
    QCOMPARE(QDir(home->dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
  }

  void damagedBookNeverReplacesTheBackup_data() {
    QTest::addColumn<bool>("zeroPages");
    QTest::newRow("pages zeroed") << true;
    QTest::newRow("table missing") << false;
  }
  void damagedBookNeverReplacesTheBackup() {
    QFETCH(bool, zeroPages);
    QCOMPARE(backup::take(data, bkup, bookFilePassword()), QString());
    const QByteArray good = fileBytes(bkup);
    if (zeroPages) {
      zeroMiddlePages(data);
    } else {
      Database db;
      QCOMPARE(db.open(data, bookFilePassword()), Database::OpenError::None);
      db.execute(QStringLiteral("DROP TABLE 名簿"));
    }
    const QString failure = backup::take(data, bkup, bookFilePassword());
    QVERIFY2(failure.startsWith(QStringLiteral("アドレス帳に問題があるため、以前のバックアップを残しました。")) ||
                 failure.contains(QStringLiteral("malformed")),
             qPrintable(failure));
    QCOMPARE(fileBytes(bkup), good);
  }

  void fullDiskIsNamedAndKeepsTheBackup() {
    QCOMPARE(backup::take(data, bkup, bookFilePassword()), QString());
    const QByteArray good = fileBytes(bkup);
    addEntries(data, 2000);
    QString failure;
    {
      FileSizeLimit limit(100000);
      failure = backup::take(data, bkup, bookFilePassword());
    }
    QCOMPARE(failure, QStringLiteral("ディスクの空き容量が足りません。"));
    QCOMPARE(fileBytes(bkup), good);
    QCOMPARE(QDir(home->dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
  }

  void bookWithoutEntriesKeepsTheBackup() {
    QCOMPARE(backup::take(data, bkup, bookFilePassword()), QString());
    const QByteArray good = fileBytes(bkup);
    {
      Database db;
      QCOMPARE(db.open(data, bookFilePassword()), Database::OpenError::None);
      db.execute(QStringLiteral("DELETE FROM メール"));
    }
    QCOMPARE(backup::take(data, bkup, bookFilePassword()), QString());
    QCOMPARE(fileBytes(bkup), good);
  }

  void noTornSnapshotUnderAWriter() {
    std::atomic<bool> stop = false;
    addEntries(data, 60000);
    std::thread writer(markUntil, data, std::cref(stop));
    QStringList failures;
    for (int i = 0; i < kSnapshotsUnderWriter; ++i) {
      if (const QString failure = backup::take(data, bkup, bookFilePassword()); !failure.isEmpty()) failures << failure;
      if (backup::problem(bkup, bookFilePassword()) != QString() || !marksAgree(bkup))
        failures << QStringLiteral("snapshot %1 torn").arg(i);
    }
    stop = true;
    writer.join();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
  }

  void plantedLinkIsNotWrittenThrough() {
    const QString victim = home->file(QStringLiteral("victim"));
    {
      QFile f(victim);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("precious");
    }
    QVERIFY(QFile::link(victim, bkup));
    QCOMPARE(backup::take(data, bkup, bookFilePassword()), QString());
    QCOMPARE(fileBytes(victim), QByteArray("precious"));
    QVERIFY(!QFileInfo(bkup).isSymLink());
    QCOMPARE(bookRows(bkup), bookRows(data));
  }

  void keepsOneCopyADayForAWeek() {
    QCOMPARE(backup::take(data, bkup, bookFilePassword()), QString());
    const QDate today(2026, 12, 13);
    for (int day = 9; day >= 0; --day) QCOMPARE(backup::keepGeneration(bkup, today.addDays(-day)), QString());
    addEntries(data, 1);
    QCOMPARE(backup::take(data, bkup, bookFilePassword()), QString());
    QCOMPARE(backup::keepGeneration(bkup, today), QString());
    QStringList expected;
    for (int day = 0; day < backup::kGenerations; ++day)
      expected << QFileInfo(backup::generationFile(bkup, today.addDays(-day))).fileName();
    const QStringList kept =
        QDir(home->dir.path()).entryList({QStringLiteral("bkup-*.mdb")}, QDir::Files, QDir::Name | QDir::Reversed);
    QCOMPARE(kept, expected);
    // The day's copy is the day's last backup; an earlier day's copy is unchanged.
    QCOMPARE(bookRows(backup::generationFile(bkup, today)), bookRows(data));
    QCOMPARE(bookRows(backup::generationFile(bkup, today.addDays(-1))).size(), bookRows(data).size() - 1);
  }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
