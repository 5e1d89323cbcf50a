#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

#include "main_window/main_window.h"
#include "platform/program_folder.h"
#include "platform/ui_seams.h"
#include "startup/closing_backup.h"
#include "startup/single_instance.h"
#include "store/backup.h"
#include "store/book.h"
#include "book_rows.h"
#include "damaged_book.h"
#include "test_home.h"

namespace {

bool hasSocket(const QString& folder) {
  return !QDir(folder).entryList({QStringLiteral("nubrelo-*")}, QDir::System).isEmpty();
}

}  // namespace

// The program closing here is wired as main() wires it; the second start is the real program.
class TestStartWhileClosing : public QObject {
  Q_OBJECT

 private slots:
  void aStartDuringTheBackupWaitsAndThenStarts() {
    TestHome home;
    seams::TestSeams ui;
    QVERIFY(QDir().mkdir(home.file(QStringLiteral("run"))));
    QVERIFY(QFile::setPermissions(home.file(QStringLiteral("run")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", home.file(QStringLiteral("run")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.file(QStringLiteral("cache")).toUtf8());
    book::create(program_folder::dataFile(), bookFilePassword());
    addEntries(program_folder::dataFile(), 3);

    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    const auto stopSecond = qScopeGuard([&second] {
      second.kill();
      second.waitForFinished();
    });
    QByteArray said;
    auto first = std::make_unique<startup::SingleInstance>(program_folder::path());
    QVERIFY(!first->claim());
    {
      MainWindow form;
      first->onRaise([&form] { startup::bringToFront(&form); });
      connect(&form, &MainWindow::closing, first.get(), &startup::SingleInstance::closing);
      QVERIFY(form.load());
      // The backup is held here until the second start says it waits.
      const auto forget = qScopeGuard([] { startup::ClosingBackup::onStart(nullptr); });
      startup::ClosingBackup::onStart([&] {
        second.start(QStringLiteral(NUBRELO_BINARY));
        while (!said.contains("waiting") && second.waitForReadyRead(-1)) said += second.readAll();
      });
      QVERIFY(form.close());
      QVERIFY(!hasSocket(home.file(QStringLiteral("run"))));
      QVERIFY2(said.contains("waiting"), said.constData());
      QCOMPARE(second.state(), QProcess::Running);
    }
    QCOMPARE(bookRows(program_folder::backupFile()), bookRows(program_folder::dataFile()));
    QVERIFY(ui.told.isEmpty());
    first.reset();

    // The second takes the folder and starts as any start does.
    QTRY_VERIFY_WITH_TIMEOUT(hasSocket(home.file(QStringLiteral("run"))), 120000);
    QCOMPARE(second.state(), QProcess::Running);
  }
};

QTEST_MAIN(TestStartWhileClosing)
#include "tst_start_while_closing.moc"
