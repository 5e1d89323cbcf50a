#include <QApplication>
#include <QProcess>
#include <QWidget>
#include <QtTest>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ui_seams.h"
#include "startup/single_instance.h"
#include "test_home.h"

namespace {

const QString kAlreadyOpen = QStringLiteral("この住所録は既に別のNubreloで開かれています。");
// What a helper start returns when it took the folder itself.
constexpr int kTookTheFolder = 2;

QString self() { return QCoreApplication::applicationFilePath(); }

}  // namespace

class TestSingleInstance : public QObject {
  Q_OBJECT

  std::unique_ptr<TestHome> home;
  std::unique_ptr<seams::TestSeams> ui;

  QString folder() const { return home->dir.path(); }

 private slots:
  void init() {
    home = std::make_unique<TestHome>();
    ui = std::make_unique<seams::TestSeams>();
  }
  void cleanup() {
    ui.reset();
    home.reset();
  }

  void aSecondStartRaisesTheFirstAndEnds_data() {
    QTest::addColumn<QString>("name");  // how the second start names the folder
    QTest::newRow("same path") << QString();
    QTest::newRow("through a link") << QStringLiteral("link");
    QTest::newRow("with dots") << QStringLiteral("sub/..");
  }
  void aSecondStartRaisesTheFirstAndEnds() {
    QFETCH(QString, name);
    QVERIFY(QDir(folder()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(folder(), home->file(QStringLiteral("link"))));
    startup::SingleInstance first(folder());
    QVERIFY(!first.claim());
    int raised = 0;
    first.onRaise([&raised] { ++raised; });
    // Another folder is another program's: it must not answer for this one.
    QTemporaryDir otherFolder;
    startup::SingleInstance other(otherFolder.path());
    QVERIFY(!other.claim());
    int otherRaised = 0;
    other.onRaise([&otherRaised] { ++otherRaised; });

    QProcess second;
    second.start(self(), {QStringLiteral("--start"), name.isEmpty() ? folder() : home->file(name)});
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(raised, 1);
    QCOMPARE(otherRaised, 0);
    QVERIFY(ui->told.isEmpty());

    struct stat lock {};
    QCOMPARE(::stat(QFile::encodeName(home->file(QStringLiteral(".nubrelo.lock"))).constData(), &lock), 0);
    QCOMPARE(lock.st_mode & 07777, mode_t(0600));
  }

  // A program that holds the lock but does not answer (stopped, or an older version).
  void aHolderThatDoesNotAnswerIsReported() {
    const int fd = ::open(QFile::encodeName(home->file(QStringLiteral(".nubrelo.lock"))).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    startup::SingleInstance second(folder());
    QCOMPARE(second.claim(), std::optional<int>(1));
    ::close(fd);
    QCOMPARE(ui->told, QStringList{kAlreadyOpen});
  }

  void aKilledProgramLeavesTheFolderFree() {
    QProcess holder;
    holder.start(self(), {QStringLiteral("--hold"), folder()});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readAll(), QByteArray("held\n"));
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    QVERIFY(QFileInfo::exists(home->file(QStringLiteral(".nubrelo.lock"))));

    startup::SingleInstance next(folder());
    QVERIFY(!next.claim());
    QVERIFY(ui->told.isEmpty());
  }

  void aLockThatCannotBeTakenIsReported() {
    QVERIFY(QDir(folder()).mkdir(QStringLiteral(".nubrelo.lock")));
    startup::SingleInstance start(folder());
    QCOMPARE(start.claim(), std::optional<int>(1));
    QCOMPARE(ui->told.size(), 1);
    QVERIFY(ui->told[0].startsWith(QStringLiteral("ロックファイル（")));
  }

  void bringsForwardTheWindowTakingInput_data() {
    QTest::addColumn<int>("mainState");  // 0 shown, 1 minimized, 2 hidden behind the password prompt
    QTest::addColumn<bool>("withChild");
    QTest::newRow("main window") << 0 << false;
    QTest::newRow("minimized main window") << 1 << false;
    QTest::newRow("the window it opened") << 0 << true;
    QTest::newRow("password prompt") << 2 << true;
  }
  void bringsForwardTheWindowTakingInput() {
    QFETCH(int, mainState);
    QFETCH(bool, withChild);
    QWidget main;
    QWidget child;
    if (mainState == 1) main.setWindowState(Qt::WindowMinimized);
    if (mainState != 2) main.show();
    if (withChild) {
      // The main window's children disable it while they are open.
      main.setEnabled(mainState == 2);
      child.show();
    }
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
    elsewhere.hide();

    startup::bringToFront(&main);
    QWidget* front = withChild ? &child : &main;
    QTRY_COMPARE(QApplication::activeWindow(), front);
    QCOMPARE(main.isVisible(), mainState != 2);
    QVERIFY(!main.isMinimized());
  }
};

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc == 3 && (QByteArray(argv[1]) == "--start" || QByteArray(argv[1]) == "--hold")) {
    seams::TestSeams ui;
    startup::SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    if (const std::optional<int> exitCode = instance.claim()) return *exitCode;
    if (QByteArray(argv[1]) == "--start") return kTookTheFolder;
    std::puts("held");
    std::fflush(stdout);
    return app.exec();
  }
  TestSingleInstance test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
