// The backup: a consistent, checked snapshot that never replaces a good backup with a bad book.
#include <QDir>
#include <QtTest>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

void stamp(const QString& path, const QDateTime& time) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

nlink_t names(const QString& path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_nlink : 0;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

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
    QVERIFY(backup::take(data, bkup, bookFilePassword()).made);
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
    QVERIFY(backup::take(data, bkup, bookFilePassword()).made);
    const QByteArray good = fileBytes(bkup);
    if (zeroPages) {
      zeroMiddlePages(data);
    } else {
      Database db;
      QCOMPARE(db.open(data, bookFilePassword()), Database::OpenError::None);
      db.execute(QStringLiteral("DROP TABLE 名簿"));
    }
    const backup::Outcome outcome = backup::take(data, bkup, bookFilePassword());
    const QString& failure = outcome.failure;
    QVERIFY(!outcome.made);
    QVERIFY2(failure.startsWith(QStringLiteral("アドレス帳に問題があるため、以前のバックアップを残しました。")) ||
                 failure.contains(QStringLiteral("malformed")),
             qPrintable(failure));
    QCOMPARE(fileBytes(bkup), good);
  }

  void fullDiskIsNamedAndKeepsTheBackup() {
    QVERIFY(backup::take(data, bkup, bookFilePassword()).made);
    const QByteArray good = fileBytes(bkup);
    addEntries(data, 2000);
    QString failure;
    {
      FileSizeLimit limit(100000);
      failure = backup::take(data, bkup, bookFilePassword()).failure;
    }
    QCOMPARE(failure, QStringLiteral("ディスクの空き容量が足りません。"));
    QCOMPARE(fileBytes(bkup), good);
    QCOMPARE(QDir(home->dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
  }

  void bookWithoutEntriesKeepsTheBackup() {
    QVERIFY(backup::take(data, bkup, bookFilePassword()).made);
    const QByteArray good = fileBytes(bkup);
    {
      Database db;
      QCOMPARE(db.open(data, bookFilePassword()), Database::OpenError::None);
      db.execute(QStringLiteral("DELETE FROM メール"));
    }
    // Nothing to keep is no failure, and no copy of the day either.
    const backup::Outcome outcome = backup::atClose(data, bkup, bookFilePassword(), QDate(2026, 12, 13));
    QVERIFY(!outcome.made);
    QCOMPARE(outcome.failure, QString());
    QCOMPARE(fileBytes(bkup), good);
    QCOMPARE(QDir(home->dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
  }

  void noTornSnapshotUnderAWriter() {
    std::atomic<bool> stop = false;
    addEntries(data, 60000);
    std::thread writer(markUntil, data, std::cref(stop));
    QStringList failures;
    for (int i = 0; i < kSnapshotsUnderWriter; ++i) {
      if (const QString failure = backup::take(data, bkup, bookFilePassword()).failure; !failure.isEmpty())
        failures << failure;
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
    QVERIFY(backup::take(data, bkup, bookFilePassword()).made);
    QCOMPARE(fileBytes(victim), QByteArray("precious"));
    QVERIFY(!QFileInfo(bkup).isSymLink());
    QCOMPARE(bookRows(bkup), bookRows(data));
  }

  void keepsOneCopyADayForAWeek() {
    QVERIFY(backup::take(data, bkup, bookFilePassword()).made);
    const QDate today(2026, 12, 13);
    for (int day = 9; day >= 0; --day) QCOMPARE(backup::keepGeneration(bkup, today.addDays(-day)), QString());
    addEntries(data, 1);
    QVERIFY(backup::take(data, bkup, bookFilePassword()).made);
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

  // Copying a day's copy over bkup.mdb by hand, as a restore does, must not change another copy.
  void dayCopyIsAFileOfItsOwn() {
    const QDate today(2026, 12, 13);
    QVERIFY(backup::atClose(data, bkup, bookFilePassword(), today).made);
    const QString todays = backup::generationFile(bkup, today);
    QCOMPARE(names(todays), nlink_t(1));
    const QByteArray kept = fileBytes(todays);
    writeFile(bkup, "an older book");
    QCOMPARE(fileBytes(todays), kept);
  }

  // After a close with the clock far ahead, every later close keeps the copy it made, and the
  // oldest copies go first.
  void clockThatRanAheadCostsNoLaterCopy() {
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();
    QVERIFY(backup::take(data, bkup, bookFilePassword()).made);
    for (int day = 6; day >= 1; --day) {
      QCOMPARE(backup::keepGeneration(bkup, today.addDays(-day)), QString());
      stamp(backup::generationFile(bkup, today.addDays(-day)), now.addDays(-day));
    }
    const QString ahead = backup::generationFile(bkup, QDate(2099, 1, 1));
    QCOMPARE(backup::keepGeneration(bkup, QDate(2099, 1, 1)), QString());
    stamp(ahead, QDateTime(QDate(2099, 1, 1), QTime(12, 0)));
    for (int day = 0; day < 3; ++day) {
      QCOMPARE(backup::keepGeneration(bkup, today.addDays(day)), QString());
      QVERIFY(QFileInfo::exists(backup::generationFile(bkup, today.addDays(day))));
      QCOMPARE(QDir(home->dir.path()).entryList({QStringLiteral("bkup-*.mdb")}).size(), backup::kGenerations);
    }
    QVERIFY(QFileInfo(ahead).lastModified() <= QDateTime::currentDateTime());
    for (int day = 4; day <= 6; ++day) QVERIFY(!QFileInfo::exists(backup::generationFile(bkup, today.addDays(-day))));
    QVERIFY(QFileInfo::exists(backup::generationFile(bkup, today.addDays(-3))));
  }

  // An index that disagrees with its table is made anew at close; the rows stay as they were.
  void indexDamageIsMendedAtClose() {
    damageAddressIndex(data);
    {
      Database db;
      QCOMPARE(db.open(data, bookFilePassword()), Database::OpenError::None);
      QCOMPARE(book::problem(db, book::Check::Quick), QString());
      QVERIFY(!book::problem(db, book::Check::Thorough).isEmpty());
    }
    const QStringList rows = bookRows(data);
    const backup::Outcome outcome = backup::atClose(data, bkup, bookFilePassword(), QDate(2026, 12, 13));
    QVERIFY2(outcome.made, qPrintable(outcome.failure));
    QCOMPARE(backup::problem(data, bookFilePassword()), QString());
    QCOMPARE(bookRows(data), rows);
    QCOMPARE(bookRows(bkup), rows);
    QVERIFY(!QFileInfo::exists(backup::checkRequestFile(data)));
  }

  // Damage in the rows keeps the backup and asks the next start for the thorough check.
  void rowDamageAsksForACheckAtStart() {
    QVERIFY(backup::take(data, bkup, bookFilePassword()).made);
    zeroMiddlePages(data);
    const backup::Outcome outcome = backup::atClose(data, bkup, bookFilePassword(), QDate(2026, 12, 13));
    QVERIFY(outcome.damaged);
    QVERIFY(outcome.failure.startsWith(QStringLiteral("バックアップを作成できませんでした。\n")));
    QVERIFY(QFileInfo::exists(backup::checkRequestFile(data)));
  }

  // What killed closes and restores and earlier versions left: our temporary copies go, another user's file
  // stays, and a day copy linked to bkup.mdb gets a file of its own with the same bytes.
  void tidyPutsLeftoversRight() {
    QVERIFY(backup::take(data, bkup, bookFilePassword()).made);
    const QString linked = backup::generationFile(bkup, QDate(2026, 12, 10));
    QVERIFY(::link(QFile::encodeName(bkup).constData(), QFile::encodeName(linked).constData()) == 0);
    const QStringList ours = {QStringLiteral(".bkup.mdb.Ab12Cd"), QStringLiteral(".bkup-2026-12-11.mdb.x9Y8z7"),
                              QStringLiteral("bkup-2026-12-12.mdb.link"), QStringLiteral(".data.mdb.Qw3Er4"),
                              QStringLiteral("..data.mdb.check.Ty5Ui6")};
    for (const QString& name : ours) writeFile(home->file(name), "half a copy");
    const QString foreign = home->file(QStringLiteral(".bkup.mdb.Zz99Zz"));
    writeFile(foreign, "someone else's");
    QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);

    backup::tidy(data, bkup);
    for (const QString& name : ours) QVERIFY2(!QFileInfo::exists(home->file(name)), qPrintable(name));
    QVERIFY(QFileInfo::exists(foreign));
    QCOMPARE(names(linked), nlink_t(1));
    QCOMPARE(names(bkup), nlink_t(1));
    QCOMPARE(fileBytes(linked), fileBytes(bkup));
  }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
