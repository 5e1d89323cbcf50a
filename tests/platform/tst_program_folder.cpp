#include <QtTest>

#include "platform/program_folder.h"

class TestProgramFolder : public QObject {
  Q_OBJECT

 private slots:
  // An installed binary's folder is every user's: a data.mdb there must never become the book.
  void portableBookOnlyBesideAPrivateBinary_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("portable");
    QTest::newRow("installed") << "/usr/bin" << false;
    QTest::newRow("installed by hand") << "/usr/local/bin" << false;
    QTest::newRow("a library folder") << "/usr/lib/nubrelo" << false;
    QTest::newRow("/usr itself") << "/usr" << false;
    QTest::newRow("unmerged /bin") << "/bin" << false;
    QTest::newRow("/sbin") << "/sbin" << false;
    QTest::newRow("trailing slash") << "/usr/bin/" << false;
    QTest::newRow("dots into /usr") << "/home/u/../../usr/bin" << false;
    QTest::newRow("a home folder") << "/home/u/nubrelo" << true;
    QTest::newRow("a name that starts like /usr") << "/usr2/nubrelo" << true;
    QTest::newRow("a stick") << "/media/u/STICK/nubrelo" << true;
    QTest::newRow("/opt") << "/opt/nubrelo" << true;
    QTest::newRow("unknown") << "" << false;
  }
  void portableBookOnlyBesideAPrivateBinary() {
    QFETCH(QString, folder);
    QFETCH(bool, portable);
    QCOMPARE(program_folder::mayHoldPortableBook(folder), portable);
  }
};

QTEST_APPLESS_MAIN(TestProgramFolder)
#include "tst_program_folder.moc"
