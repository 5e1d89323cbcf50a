// Files written through a private temporary file: never through a planted link, never half.
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include "file_size_limit.h"
#include "platform/safe_file.h"
#include "test_home.h"

namespace {

mode_t modeOf(const QString& path) {
  struct stat status {};
  ::lstat(QFile::encodeName(path).constData(), &status);
  return status.st_mode & 0777;
}

}  // namespace

class TstSafeFile : public QObject {
  Q_OBJECT

 private slots:
  void newFileIsPrivate() {
    QTemporaryDir dir;
    const QString target = dir.filePath("page");
    QVERIFY(safe_file::replace(target, "abc", false).isEmpty());
    QCOMPARE(fileBytes(target), QByteArray("abc"));
    QCOMPARE(modeOf(target), mode_t(0600));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  void plantedLinkIsReplacedNotFollowed() {
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim");
    QFile v(victim);
    QVERIFY(v.open(QIODevice::WriteOnly));
    v.write("precious");
    v.close();
    const QString target = dir.filePath("bkup.mdb");
    QVERIFY(QFile::link(victim, target));
    QVERIFY(safe_file::replace(target, "new", true).isEmpty());
    QCOMPARE(fileBytes(victim), QByteArray("precious"));
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(fileBytes(target), QByteArray("new"));
  }

  void fullDiskIsNamedAndTargetKept() {
    QTemporaryDir dir;
    const QString target = dir.filePath("bkup.mdb");
    QVERIFY(safe_file::replace(target, "old", true).isEmpty());
    QString failure;
    {
      FileSizeLimit limit(1024);
      failure = safe_file::replace(target, QByteArray(4096, 'x'), true);
    }
    QCOMPARE(failure, QStringLiteral("ディスクの空き容量が足りません。"));
    QCOMPARE(fileBytes(target), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  void foldersArePrivateAndFilesTightened() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("a/b");
    QVERIFY(safe_file::makePrivateFolder(folder));
    QCOMPARE(modeOf(folder), mode_t(0700));
    const QString file = folder + "/data.mdb";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    ::chmod(QFile::encodeName(file).constData(), 0644);
    safe_file::tighten(file);
    QCOMPARE(modeOf(file), mode_t(0600));
  }
};

QTEST_GUILESS_MAIN(TstSafeFile)
#include "tst_safe_file.moc"
