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
    // No runtime folder: the lock goes into the temporary folder, the test's own.
    qunsetenv("XDG_RUNTIME_DIR");
    QVERIFY(QDir().mkpath(home->file(QStringLiteral("tmp"))));
    qputenv("TMPDIR", home->file(QStringLiteral("tmp")).toUtf8());
    qputenv("XDG_CACHE_HOME", home->file(QStringLiteral("cache")).toUtf8());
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
    QCOMPARE(::lstat(QFile::encodeName(first.lockFile()).constData(), &lock), 0);
    QCOMPARE(lock.st_mode & 07777, mode_t(0600));
  }

  // A program that holds the lock but does not answer (stopped, or an older version).
  void aHolderThatDoesNotAnswerIsReported() {
    startup::SingleInstance second(folder());
    const int fd = ::open(QFile::encodeName(second.lockFile()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    QCOMPARE(second.claim(), std::optional<int>(1));
    ::close(fd);
    QCOMPARE(ui->told, QStringList{kAlreadyOpen});
  }

  // A program killed while running or while closing: the next start takes the folder, and the
  // start after that asks it to come to the front.
  void aKilledProgramLeavesTheFolderFree_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("running") << "--hold";
    QTest::newRow("closing") << "--close";
  }
  void aKilledProgramLeavesTheFolderFree() {
    QFETCH(QString, mode);
    QProcess holder;
    holder.start(self(), {mode, folder()});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readAll(), QByteArray("held\n"));
    holder.kill();
    QVERIFY(holder.waitForFinished(30000));

    startup::SingleInstance next(folder());
    QVERIFY(QFileInfo::exists(next.lockFile()));
    QVERIFY(!next.claim());
    int raised = 0;
    next.onRaise([&raised] { ++raised; });
    QProcess after;
    after.start(self(), {QStringLiteral("--start"), folder()});
    QTRY_VERIFY_WITH_TIMEOUT(after.state() == QProcess::NotRunning, 30000);
    QCOMPARE(after.exitCode(), 0);
    QCOMPARE(raised, 1);
    QVERIFY(ui->told.isEmpty());
  }

  // A start while the first is closing (its backup still being made) neither raises its gone
  // window nor fails: it waits for the first to end and takes the folder.
  void aSecondStartWaitsWhileTheFirstCloses() {
    auto first = std::make_unique<startup::SingleInstance>(folder());
    QVERIFY(!first->claim());
    int raised = 0;
    first->onRaise([&raised] { ++raised; });
    first->closing();

    QProcess second;
    second.start(self(), {QStringLiteral("--start"), folder()});
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardError()).contains("waiting"), 30000);
    QCOMPARE(second.state(), QProcess::Running);
    first.reset();
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), kTookTheFolder);
    QCOMPARE(raised, 0);
    QVERIFY(ui->told.isEmpty());
  }

  void aLockThatCannotBeTakenIsReported() {
    startup::SingleInstance start(folder());
    QVERIFY(QDir().mkdir(start.lockFile()));
    QCOMPARE(start.claim(), std::optional<int>(1));
    QCOMPARE(ui->told.size(), 1);
    QVERIFY(ui->told[0].startsWith(QStringLiteral("ロックファイル（")));
  }

  // A lock file put in a book folder that others can write to never keeps its owner from
  // starting, not even one that another user holds.
  void aLockFilePlantedInTheBookFolderNeverBlocks_data() {
    QTest::addColumn<QString>("planted");
    QTest::newRow("another user's file, held") << "foreign";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a link to a file elsewhere") << "link";
  }
  void aLockFilePlantedInTheBookFolderNeverBlocks() {
    QFETCH(QString, planted);
    const QString path = home->file(QStringLiteral(".nubrelo.lock"));
    int held = -1;
    if (planted == QLatin1String("foreign")) {
      if (::geteuid() != 0) QSKIP("only root can give a file to another user");
      held = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      QVERIFY(held >= 0);
      QCOMPARE(::fchown(held, 65534, 65534), 0);
      QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    } else if (planted == QLatin1String("folder")) {
      QVERIFY(QDir().mkdir(path));
    } else {
      QVERIFY(QFile::link(home->file(QStringLiteral("elsewhere")), path));
    }
    startup::SingleInstance start(folder());
    const std::optional<int> refused = start.claim();
    if (held >= 0) ::close(held);
    QCOMPARE(refused, std::nullopt);
    QVERIFY(ui->told.isEmpty());
    QVERIFY(!QFileInfo::exists(home->file(QStringLiteral("elsewhere"))));
  }

  // Without a runtime folder the lock and the socket go into a folder of the user's own in the
  // temporary folder; one found there under its name that is not that is never used.
  void theLockAndSocketLiveInAFolderOnlyTheUserEnters_data() {
    QTest::addColumn<QString>("planted");  // what was under the name in the temporary folder
    QTest::newRow("nothing") << "";
    QTest::newRow("another user's folder") << "foreign";
    QTest::newRow("a folder open to all") << "open";
    QTest::newRow("a link to a folder") << "link";
  }
  void theLockAndSocketLiveInAFolderOnlyTheUserEnters() {
    QFETCH(QString, planted);
    const QString temporary = home->file(QStringLiteral("tmp/nubrelo-%1").arg(::geteuid()));
    const QString elsewhere = home->file(QStringLiteral("elsewhere"));
    const QByteArray native = QFile::encodeName(temporary);
    if (planted == QLatin1String("foreign")) {
      if (::geteuid() != 0) QSKIP("only root can give a folder to another user");
      QCOMPARE(::mkdir(native.constData(), 0700), 0);
      QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    } else if (planted == QLatin1String("open")) {
      QCOMPARE(::mkdir(native.constData(), 0700), 0);
      QCOMPARE(::chmod(native.constData(), 0777), 0);
    } else if (planted == QLatin1String("link")) {
      QCOMPARE(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
      QVERIFY(QFile::link(elsewhere, temporary));
    }
    startup::SingleInstance first(folder());
    QVERIFY(!first.claim());
    const QString used = QFileInfo(first.lockFile()).path();
    QCOMPARE(used, planted.isEmpty() ? temporary : home->file(QStringLiteral("cache/nubrelo")));
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(used).constData(), &status), 0);
    QVERIFY(S_ISDIR(status.st_mode));
    QCOMPARE(status.st_uid, ::geteuid());
    QCOMPARE(status.st_mode & 07777, mode_t(0700));
    // The lock and the socket, and nothing in what was planted.
    QCOMPARE(QDir(used).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 2);
    if (!planted.isEmpty()) QVERIFY(QDir(QFileInfo(temporary).canonicalFilePath()).isEmpty());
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
  const QByteArray mode = argc == 3 ? QByteArray(argv[1]) : QByteArray();
  if (mode == "--start" || mode == "--hold" || mode == "--close") {
    seams::TestSeams ui;
    startup::SingleInstance instance(QString::fromLocal8Bit(argv[2]));
    if (const std::optional<int> exitCode = instance.claim()) return *exitCode;
    if (mode == "--start") return kTookTheFolder;
    if (mode == "--close") instance.closing();
    std::puts("held");
    std::fflush(stdout);
    return app.exec();
  }
  TestSingleInstance test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
