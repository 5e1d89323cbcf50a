#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/program_folder.h"
#include "platform/sealing_key.h"
#include "platform/secrets.h"
#include "test_home.h"

namespace {

mode_t modeOf(const QString& path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Another run of the program: seals text and prints the sealed form.
int sealInAnotherRun(const QString& text) {
  std::printf("%s", qPrintable(secrets::seal(text, sealing_key::obtain())));
  return 0;
}

}  // namespace

class TestSealingKey : public QObject {
  Q_OBJECT

  std::unique_ptr<TestHome> home;

  QString keyFolder() const { return home->file(QStringLiteral("config/nubrelo")); }

 private slots:
  void init() { home = std::make_unique<TestHome>(); }
  void cleanup() { home.reset(); }

  void madeOnceInAPrivateFileAwayFromTheBook() {
    QVERIFY(!sealing_key::existing());
    QVERIFY2(!QFileInfo::exists(keyFolder()), "looking makes nothing");
    const QByteArray key = sealing_key::obtain();
    QCOMPARE(key.size(), 32);
    QCOMPARE(sealing_key::keyFile(), keyFolder() + QStringLiteral("/sealing-key"));
    QCOMPARE(modeOf(sealing_key::keyFile()), mode_t(0600));
    QCOMPARE(modeOf(keyFolder()), mode_t(0700));
    QCOMPARE(fileBytes(sealing_key::keyFile()), key);
    const QString bookFolder = QFileInfo(program_folder::path()).canonicalFilePath();
    QVERIFY(QFileInfo(keyFolder()).canonicalFilePath() != bookFolder);
    QCOMPARE(sealing_key::obtain(), key);
    QCOMPARE(sealing_key::existing(), std::optional<QByteArray>(key));
  }

  void aValueSealedInOneRunOpensInTheNext() {
    QProcess run;
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--seal"), QStringLiteral("共有の合言葉")});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    const QString sealed = QString::fromUtf8(run.readAllStandardOutput());
    QVERIFY(!sealed.contains(QStringLiteral("共有の合言葉")));
    const std::optional<QString> typed = QStringLiteral("共有の合言葉");
    QCOMPARE(secrets::unseal(sealed, sealing_key::obtain()), typed);
  }

  // Without a secret store the key file serves; a bus that is not there is no store.
  void theFileServesWithoutASecretStore_data() {
    QTest::addColumn<QString>("busAddress");
    QTest::newRow("no session bus") << QString();
    QTest::newRow("a bus address that leads nowhere") << QStringLiteral("unix:path=%1/no-bus");
  }
  void theFileServesWithoutASecretStore() {
    QFETCH(QString, busAddress);
    if (!busAddress.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress.arg(home->dir.path()).toUtf8());
    const QByteArray key = sealing_key::obtain();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCOMPARE(fileBytes(sealing_key::keyFile()), key);
  }

  // A key file that is not exactly a key of ours is refused, and never replaced: values stored
  // under the key it once held would be lost.
  void refusesWhatIsNotAKeyOfOurs_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("too short") << "short"
                               << "鍵の長さが正しくありません。";
    QTest::newRow("too long") << "long"
                              << "鍵の長さが正しくありません。";
    QTest::newRow("a link to a key") << "link"
                                     << "リンクになっています。";
    QTest::newRow("a folder") << "folder"
                              << "通常のファイルではありません。";
    QTest::newRow("a pipe") << "pipe"
                            << "通常のファイルではありません。";
    QTest::newRow("another user's key") << "foreign"
                                        << "別のユーザーのファイルです。";
  }
  void refusesWhatIsNotAKeyOfOurs() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = sealing_key::keyFile();
    const QByteArray native = QFile::encodeName(path);
    QDir().mkpath(keyFolder());
    if (kind == QLatin1String("short") || kind == QLatin1String("long")) {
      writeFile(path, QByteArray(kind == QLatin1String("short") ? 31 : 33, 'k'));
    } else if (kind == QLatin1String("link")) {
      writeFile(home->file(QStringLiteral("elsewhere")), QByteArray(32, 'k'));
      QVERIFY(QFile::link(home->file(QStringLiteral("elsewhere")), path));
    } else if (kind == QLatin1String("folder")) {
      QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("pipe")) {
      QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else {
      if (::geteuid() != 0) QSKIP("only root can give a file to another user");
      writeFile(path, QByteArray(32, 'k'));
      QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    }
    struct stat before {};
    QCOMPARE(::lstat(native.constData(), &before), 0);
    for (const auto& use : {+[] { sealing_key::existing(); }, +[] { sealing_key::obtain(); }}) {
      try {
        use();
        QFAIL("accepted");
      } catch (const std::runtime_error& error) {
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.contains(path) && message.contains(reason), qPrintable(message));
      }
    }
    struct stat after {};
    QCOMPARE(::lstat(native.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  }

  void aKeyOthersCouldReadIsMadePrivate() {
    const QByteArray key(32, 'k');
    writeFile(sealing_key::keyFile(), key);
    QVERIFY(QFile::setPermissions(sealing_key::keyFile(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    QCOMPARE(sealing_key::obtain(), key);
    QCOMPARE(modeOf(sealing_key::keyFile()), mode_t(0600));
  }
};

int main(int argc, char* argv[]) {
  if (argc == 3 && QByteArray(argv[1]) == "--seal") {
    QCoreApplication app(argc, argv);
    return sealInAnotherRun(QString::fromUtf8(argv[2]));
  }
  QCoreApplication app(argc, argv);
  TestSealingKey test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_sealing_key.moc"
