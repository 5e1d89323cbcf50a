#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

#include "main_window/main_window.h"
#include "platform/look.h"
#include "platform/program_folder.h"
#include "platform/secrets.h"
#include "platform/ui_seams.h"
#include "startup/closing_backup.h"
#include "startup/password_prompt.h"
#include "startup/program_folder_setup.h"
#include "store/book.h"
#include "store/settings.h"
#include "book_rows.h"
#include "damaged_book.h"
#include "file_size_limit.h"
#include "store/presented_passwords.h"
#include "store/backup.h"
#include "shown_window.h"
#include "test_home.h"

namespace {

// Reads a setting from the local book as it is on disk.
std::optional<QString> stored(const QString& code) {
  Database db;
  if (db.open(program_folder::dataFile(), bookFilePassword()) != Database::OpenError::None) return std::nullopt;
  return settings::read(db, code);
}

void withBook(const std::function<void(Database&)>& change) {
  Database db;
  QCOMPARE(db.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
  change(db);
}

PasswordPrompt* openPrompt() { return shown<PasswordPrompt>(); }

// Another installation's book with entries, which this installation opens with its update
// password; its path.
QString useSharedBook(int entries) {
  const QString path = QFileInfo(program_folder::dataFile()).absolutePath() + QStringLiteral("/shared.mdb");
  book::create(path, bookFilePassword());
  addEntries(path, entries);
  Database other;
  if (other.open(path, bookFilePassword()) == Database::OpenError::None)
    settings::insert(other, settings::kUpdatePassword, secrets::hashPassword(QStringLiteral("upd")));
  withBook([&](Database& local) {
    settings::insert(local, settings::kSharedPath, path);
    settings::insert(local, settings::kSharedUpdatePassword, presented_passwords::sealed(QStringLiteral("upd")));
  });
  return path;
}

}  // namespace

class TestStartup : public QObject {
  Q_OBJECT

  std::unique_ptr<TestHome> home;
  std::unique_ptr<seams::TestSeams> ui;

  // Exactly one message was shown, and it starts so.
  void toldOnce(const QString& start) {
    QCOMPARE(ui->told.size(), 1);
    QVERIFY2(ui->told[0].startsWith(start), qPrintable(ui->told[0]));
  }

 private slots:
  void init() {
    home = std::make_unique<TestHome>();
    ui = std::make_unique<seams::TestSeams>();
    book::create(program_folder::dataFile(), bookFilePassword());
  }
  void cleanup() {
    ui.reset();
    home.reset();
  }

  void firstStartAddsTheDefaults() {
    MainWindow form;
    QVERIFY(form.load());
    QVERIFY(form.isVisible());
    QCOMPARE(form.windowTitle(), QStringLiteral("Nubrelo Ver2.00"));
    QCOMPARE(form.separatorChoice->currentText(), QString());
    QVERIFY(!form.withNamesBox->isChecked());
    QVERIFY(!form.withNamesBox->isEnabled());
    QCOMPARE(form.handOffMode->currentText(), QStringLiteral("新規メッセージ"));
    QCOMPARE(form.modeIndicator->text(), QStringLiteral("ローカルモード"));
    QVERIFY(form.localBookButton->isHidden());
    QCOMPARE(form.handOffButton->geometry(), look::rect(5040, 4680, 2655, 375));
    QCOMPARE(form.groupFilter->count(), 3);  // empty, 未グループ, 重複チェック
    QCOMPARE(*stored(settings::kSeparator), QStringLiteral(" "));
    QCOMPARE(*stored(settings::kCopyWithNames), QStringLiteral("0"));
    QCOMPARE(*stored(settings::kHandOffMode), QStringLiteral("新規メッセージ"));
    QVERIFY(ui->told.isEmpty());
  }

  void storedSettingsAreRestored() {
    withBook([](Database& db) {
      settings::update(db, settings::kTopX, QStringLiteral("3000"));
      settings::update(db, settings::kTopY, QStringLiteral("1500"));
      settings::insert(db, settings::kSeparator, QStringLiteral(";"));
      settings::insert(db, settings::kCopyWithNames, QStringLiteral("1"));
      settings::insert(db, settings::kHandOffMode, QStringLiteral("クリップボード"));
    });
    MainWindow form;
    QVERIFY(form.load());
    QCOMPARE(form.pos(), QPoint(200, 100));
    QCOMPARE(form.separatorChoice->currentText(), QStringLiteral(";"));
    QVERIFY(form.withNamesBox->isChecked());
    QVERIFY(form.withNamesBox->isEnabled());
    QCOMPARE(form.handOffMode->currentIndex(), 2);
  }

  void unloadWritesTheSettings_data() {
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    const QString oldLeft = QString::number(book::kFirstLeft);
    const QString oldTop = QString::number(book::kFirstTop);
    QTest::newRow("moved") << QPoint(100, 60) << QStringLiteral(",") << QStringLiteral("1500") << QStringLiteral("900");
    QTest::newRow("left at 0 keeps") << QPoint(0, 60) << QStringLiteral(",") << oldLeft << QStringLiteral("900");
    QTest::newRow("top below 0 keeps") << QPoint(100, -5) << QStringLiteral(",") << QStringLiteral("1500") << oldTop;
    QTest::newRow("empty separator") << QPoint(100, 60) << QString() << QStringLiteral("1500") << QStringLiteral("900");
    QTest::newRow("apostrophe separator")
        << QPoint(100, 60) << QStringLiteral("'") << QStringLiteral("1500") << QStringLiteral("900");
  }
  void unloadWritesTheSettings() {
    QFETCH(QPoint, position);
    QFETCH(QString, separator);
    QFETCH(QString, left);
    QFETCH(QString, top);
    {
      MainWindow form;
      QVERIFY(form.load());
      form.move(position);
      form.separatorChoice->setEditText(separator);
      form.handOffMode->setCurrentIndex(2);
      form.withNamesBox->setChecked(true);
      form.close();
      QVERIFY(!form.book().isOpen());
    }
    QCOMPARE(*stored(settings::kTopX), left);
    QCOMPARE(*stored(settings::kTopY), top);
    QCOMPARE(*stored(settings::kSeparator), separator);
    QCOMPARE(*stored(settings::kCopyWithNames), QStringLiteral("1"));
    QCOMPARE(*stored(settings::kHandOffMode), QStringLiteral("クリップボード"));
    QVERIFY(ui->told.isEmpty());
  }

  void backupOnlyOfABookWithEntries() {
    const QString backup = program_folder::backupFile();
    {
      QFile old(backup);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write("older backup");
    }
    {
      MainWindow form;
      QVERIFY(form.load());
      form.close();
    }
    QCOMPARE(fileBytes(backup), QByteArray("older backup"));

    withBook([](Database& db) {
      db.execute(
          QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES ('a','a@example.jp','a',' ')"));
    });
    {
      MainWindow form;
      QVERIFY(form.load());
      form.close();
    }
    QCOMPARE(bookRows(backup), bookRows(program_folder::dataFile()));
  }

  // The window is gone before the backup starts; the backup is made and checked all the same,
  // done once the window is destroyed (the program's end waits for it), and a failure is told.
  void closeHidesTheWindowBeforeTheBackup_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("made") << false;
    QTest::newRow("failed") << true;
  }
  void closeHidesTheWindowBeforeTheBackup() {
    QFETCH(bool, fails);
    const QString backup = program_folder::backupFile();
    addEntries(program_folder::dataFile(), 3);
    // A folder under the backup's name cannot be replaced by a file.
    if (fails) QVERIFY(QDir().mkdir(backup));
    bool shownAtStart = true;
    int closingAtStart = 0;
    const auto forget = qScopeGuard([] { startup::ClosingBackup::onStart(nullptr); });
    {
      MainWindow form;
      QVERIFY(form.load());
      QVERIFY(form.isVisible());
      QSignalSpy closing(&form, &MainWindow::closing);
      startup::ClosingBackup::onStart([&] {
        shownAtStart = form.isVisible();
        closingAtStart = int(closing.count());
      });
      QVERIFY(form.close());
      QVERIFY(!shownAtStart);
      QCOMPARE(closingAtStart, 1);
    }
    if (fails) {
      toldOnce(QStringLiteral("バックアップを作成できませんでした。\n"));
      return;
    }
    QVERIFY2(ui->told.isEmpty(), qPrintable(ui->told.join('\n')));
    QCOMPARE(backup::problem(backup, bookFilePassword()), QString());
    QCOMPARE(bookRows(backup), bookRows(program_folder::dataFile()));
    QVERIFY(QFileInfo::exists(backup::generationFile(backup, QDate::currentDate())));
  }

  void promptGuardsTheStart() {
    withBook([](Database& db) {
      settings::insert(db, settings::kStartPassword, secrets::hashPassword(QStringLiteral("Abc'1")));
    });
    MainWindow form;
    QVERIFY(form.load());
    QVERIFY(!form.isVisible());
    PasswordPrompt* prompt = openPrompt();
    QVERIFY(prompt);
    QCOMPARE(prompt->pos(), form.pos());

    prompt->okButton->click();
    QCOMPARE(ui->told.takeLast(), QStringLiteral("パスワードが入力されていません。"));
    QTest::keyClicks(prompt->passwordBox, QStringLiteral("abc'1"));
    QCOMPARE(prompt->passwordBox->displayText(), QStringLiteral("*****"));
    prompt->okButton->click();
    QCOMPARE(ui->told.takeLast(), QStringLiteral("パスワードが誤っています。"));
    QCOMPARE(prompt->passwordBox->text(), QStringLiteral("abc'1"));
    QVERIFY(!form.isVisible());

    prompt->passwordBox->setText(QStringLiteral("Abc'1"));
    prompt->okButton->click();
    QVERIFY(form.isVisible());
    QTRY_VERIFY(!openPrompt());
    QCOMPARE(ui->exits, 0);
  }

  void cancellingThePromptEndsWithoutSaving() {
    withBook([](Database& db) {
      settings::insert(db, settings::kStartPassword, secrets::hashPassword(QStringLiteral("pw")));
      settings::insert(db, settings::kSeparator, QStringLiteral(";"));
    });
    MainWindow form;
    QVERIFY(form.load());
    form.separatorChoice->setEditText(QStringLiteral(","));
    openPrompt()->cancelButton->click();
    QCOMPARE(ui->exits, 1);
    QCOMPARE(*stored(settings::kSeparator), QStringLiteral(";"));
    QVERIFY(!QFile::exists(program_folder::backupFile()));
  }

  // A book that does not open or fails the check is never used: the backup is offered and the
  // file is moved aside, never deleted; without a usable backup the program ends, file untouched.
  void unusableBookOffersTheBackup_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("backupUsable");
    QTest::addColumn<bool>("restore");
    QTest::newRow("not a book, no backup") << "not a book" << describe(Database::OpenError::NotABook) << false << false;
    QTest::newRow("pages zeroed, restored") << "zeroed"
                                            << "ファイルが壊れています" << true << true;
    QTest::newRow("pages zeroed, declined") << "zeroed"
                                            << "ファイルが壊れています" << true << false;
    QTest::newRow("table missing, restored") << "no table"
                                             << "表「名簿」がありません。" << true << true;
    QTest::newRow("column missing, no backup") << "no column"
                                               << "表「メール」に列「ふりがな」がありません。" << false << false;
  }
  void unusableBookOffersTheBackup() {
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    QFETCH(bool, backupUsable);
    QFETCH(bool, restore);
    const QString data = program_folder::dataFile();
    addEntries(data, 2000);
    if (backupUsable) QVERIFY(QFile::copy(data, program_folder::backupFile()));
    const QStringList goodRows = bookRows(data);
    if (damage == "not a book") {
      QVERIFY(QFile::remove(data));
      QFile f(data);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("not a book");
    } else if (damage == "zeroed") {
      zeroMiddlePages(data);
    } else {
      withBook([&](Database& db) {
        db.execute(damage == "no table" ? QStringLiteral("DROP TABLE 名簿")
                                        : QStringLiteral("ALTER TABLE メール DROP COLUMN ふりがな"));
      });
    }
    const QByteArray damaged = fileBytes(data);
    ui->answers.push_back(restore);

    QCOMPARE(startup::prepareLocalBook(nullptr), restore);
    toldOnce(QStringLiteral("アドレス帳（data.mdb）を使えません。\n") + reason);
    const QStringList aside = QDir(home->dir.path()).entryList({QStringLiteral("data-damaged-*.mdb")});
    if (restore) {
      QCOMPARE(bookRows(data), goodRows);
      QCOMPARE(aside.size(), 1);
      QCOMPARE(fileBytes(home->file(aside[0])), damaged);
      MainWindow form;
      QVERIFY(form.load());
    } else {
      QCOMPARE(fileBytes(data), damaged);
      QVERIFY(aside.isEmpty());
    }
  }

  // Files of the program are private; books of earlier versions and their folder are tightened
  // at start.
  void filesArePrivate() {
    const QString data = program_folder::dataFile();
    addEntries(data, 1);
    ::chmod(QFile::encodeName(data).constData(), 0644);
    ::chmod(QFile::encodeName(home->dir.path()).constData(), 0755);
    QVERIFY(startup::prepareLocalBook(nullptr));
    QCOMPARE(QFileInfo(home->dir.path()).permissions() & (QFile::ReadGroup | QFile::ExeOther), QFile::Permissions());
    {
      MainWindow form;
      QVERIFY(form.load());
      form.close();
    }
    for (const QString& file : {data, program_folder::backupFile(),
                                backup::generationFile(program_folder::backupFile(), QDate::currentDate())})
      QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
               QFile::Permissions());
    QVERIFY(QFile::remove(data));
    QVERIFY(QFile::remove(program_folder::backupFile()));
    QVERIFY(startup::prepareLocalBook(nullptr));
    QCOMPARE(QFileInfo(data).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  }

  // A book of an earlier version gets the index the duplicate check runs on; its rows stay.
  void earlierBookGetsTheMissingIndex() {
    addEntries(program_folder::dataFile(), 3);
    const QString indexes = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'メール_小文字アドレス'");
    withBook([&](Database& db) { db.execute(QStringLiteral("DROP INDEX メール_小文字アドレス")); });
    QVERIFY(startup::prepareLocalBook(nullptr));
    withBook([&](Database& db) {
      QCOMPARE(db.openRecordset(indexes).Fields(0).toInt(), 1);
      QCOMPARE(db.openRecordset(QStringLiteral("SELECT count(*) FROM メール")).Fields(0).toInt(), 3);
    });
  }

  // Damage in an index that a close found is mended at the next start, without a question.
  void indexDamageFoundAtCloseIsMendedAtStart() {
    const QString data = program_folder::dataFile();
    addEntries(data, 20);
    damageAddressIndex(data);
    const QStringList rows = bookRows(data);
    QVERIFY(QFile(backup::checkRequestFile(data)).open(QIODevice::WriteOnly));
    QVERIFY(startup::prepareLocalBook(nullptr));
    QVERIFY(ui->told.isEmpty());
    QCOMPARE(backup::problem(data, bookFilePassword()), QString());
    QCOMPARE(bookRows(data), rows);
    QVERIFY(!QFileInfo::exists(backup::checkRequestFile(data)));
  }

  // A book that cannot take a change (here a full disk) is still listed, read-only, and said so.
  void unwritableBookIsListedReadOnly() {
    addEntries(program_folder::dataFile(), 2000);
    MainWindow form;
    {
      FileSizeLimit full(1024);
      QVERIFY(form.load());
    }
    QCOMPARE(ui->told.size(), 1);
    QCOMPARE(
        ui->told[0],
        QStringLiteral("アドレス帳に書き込めないため、読み取り専用で開きます。\nディスクの空き容量が足りません。"));
    QCOMPARE(form.rowCount->text(), QStringLiteral("2000件"));
    QCOMPARE(form.access(), BookAccess::ReadOnly);
    QVERIFY(!form.newButton->isEnabled());
    QVERIFY(!form.settingsButton->isEnabled());
  }

  // Another program's write to the shared book keeps the start waiting for the selection only:
  // the wait is told as it lasts, ends with a message, and the list is filled all the same.
  void startBesideAWriterListsTheBook() {
    Database writer;
    QCOMPARE(writer.open(useSharedBook(30), bookFilePassword()), Database::OpenError::None);
    Database::Transaction held(writer);
    writer.execute(QStringLiteral("UPDATE パラメータ SET 値 = '1' WHERE コード = 'ＴＯＰx'"));
    int longestWait = 0;
    Database::setWaitObserver([&longestWait](int waitedMs) { longestWait = std::max(longestWait, waitedMs); });
    MainWindow form;
    QVERIFY(form.load());
    Database::setWaitObserver(nullptr);
    QCOMPARE(form.modeIndicator->text(), QStringLiteral("共有モード"));
    QCOMPARE(form.rowCount->text(), QStringLiteral("30件"));
    QVERIFY(longestWait >= 500);
    toldOnce(
        QStringLiteral("アドレス帳の読み書きに失敗しました。\nほかのプログラムがアドレス帳に"
                       "書き込んでいるため"));
  }

  // The backup at close is of the own book whatever the shared one holds; a book without entries
  // keeps the old backup without a word.
  void closeInSharedModeBacksUpTheOwnBook_data() {
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("shared");
    QTest::newRow("own book empty") << 0 << 3;
    QTest::newRow("shared book empty") << 3 << 0;
  }
  void closeInSharedModeBacksUpTheOwnBook() {
    QFETCH(int, own);
    QFETCH(int, shared);
    useSharedBook(shared);
    addEntries(program_folder::dataFile(), own);
    for (int close = 0; close < 2; ++close) {
      MainWindow form;
      QVERIFY(form.load());
      QCOMPARE(form.modeIndicator->text(), QStringLiteral("共有モード"));
      form.close();
    }
    QVERIFY2(ui->told.isEmpty(), qPrintable(ui->told.join('\n')));
    const QString backupFile = program_folder::backupFile();
    QCOMPARE(QFileInfo::exists(backupFile), own > 0);
    if (own > 0) QCOMPARE(bookRows(backupFile), bookRows(program_folder::dataFile()));
    QCOMPARE(QDir(home->dir.path()).entryList({QStringLiteral("bkup*")}, QDir::Files | QDir::Hidden).size(),
             own > 0 ? 2 : 0);
  }

  // The restore steps of the README, and the older step that copied a day over bkup.mdb: no
  // backup changes but the one written to, and the start lists the day's book.
  void restoreStepsChangeNoOtherBackup() {
    const QString data = program_folder::dataFile();
    const QString backupFile = program_folder::backupFile();
    const QString older = backup::generationFile(backupFile, QDate(2026, 12, 10));
    const QString newer = backup::generationFile(backupFile, QDate(2026, 12, 13));
    addEntries(data, 2);
    QVERIFY(backup::atClose(data, backupFile, bookFilePassword(), QDate(2026, 12, 10)).made);
    addEntries(data, 2998);
    QVERIFY(backup::atClose(data, backupFile, bookFilePassword(), QDate(2026, 12, 13)).made);
    const QByteArray olderBytes = fileBytes(older);
    const QByteArray newerBytes = fileBytes(newer);

    {
      QFile over(backupFile);  // cp into an existing file writes into it
      QVERIFY(over.open(QIODevice::WriteOnly | QIODevice::Truncate));
      over.write(olderBytes);
    }
    QVERIFY(QFile::rename(data, home->file(QStringLiteral("data-old.mdb"))));
    QVERIFY(QFile::copy(older, data));
    QCOMPARE(fileBytes(older), olderBytes);
    QCOMPARE(fileBytes(newer), newerBytes);

    QVERIFY(startup::prepareLocalBook(nullptr));
    MainWindow form;
    QVERIFY(form.load());
    QCOMPARE(form.rowCount->text(), QStringLiteral("2件"));
    QVERIFY(ui->told.isEmpty());
  }

  // A book of an earlier version is upgraded in place after a checked backup; one of a later
  // version is never changed, never moved aside and never replaced by the backup: the program
  // says why and ends.
  void bookVersions_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("opens");
    QTest::newRow("earlier") << 0 << true;
    QTest::newRow("current") << book::kVersion << true;
    QTest::newRow("later") << book::kVersion + 1 << false;
  }
  void bookVersions() {
    QFETCH(int, version);
    QFETCH(bool, opens);
    const QString data = program_folder::dataFile();
    addEntries(data, 3);
    QVERIFY(QFile::copy(data, program_folder::backupFile()));
    withBook([&](Database& db) { db.execute(QStringLiteral("PRAGMA user_version = %1").arg(version)); });
    const QStringList rows = bookRows(data);
    const QByteArray before = fileBytes(data);

    QCOMPARE(startup::prepareLocalBook(nullptr), opens);
    QCOMPARE(bookRows(data), rows);
    const QString versionRead = QStringLiteral("PRAGMA user_version");
    withBook([&](Database& db) {
      QCOMPARE(db.openRecordset(versionRead).Fields(0).toInt(), opens ? book::kVersion : version);
    });
    if (opens) {
      QVERIFY(ui->told.isEmpty());
      // An upgrade comes after a checked backup of the book as it was.
      Database saved;
      QCOMPARE(saved.open(program_folder::backupFile(), bookFilePassword()), Database::OpenError::None);
      QCOMPARE(saved.openRecordset(versionRead).Fields(0).toInt(), version);
      QCOMPARE(bookRows(program_folder::backupFile()), rows);
      return;
    }
    QCOMPARE(fileBytes(data), before);
    toldOnce(QStringLiteral("アドレス帳（data.mdb）を開けません。\nこのアドレス帳は、新しい版の"));
    QVERIFY(QDir(home->dir.path()).entryList({QStringLiteral("data-damaged-*")}).isEmpty());
  }

  // A shared book of a later version is not used, and the message says why.
  void sharedBookOfALaterVersionIsNotUsed() {
    const QString shared = useSharedBook(3);
    {
      Database other;
      QCOMPARE(other.open(shared, bookFilePassword()), Database::OpenError::None);
      other.execute(QStringLiteral("PRAGMA user_version = %1").arg(book::kVersion + 1));
    }
    MainWindow form;
    QVERIFY(form.load());
    QCOMPARE(form.modeIndicator->text(), QStringLiteral("ローカルモード"));
    toldOnce(
        QStringLiteral("共有パス名に誤りがあるため、共有データにアクセスできませんでした。\n"
                       "このアドレス帳は、新しい版の"));
  }

  void firstRun_data() {
    QTest::addColumn<bool>("hasBackup");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("restored");
    QTest::newRow("nothing there: new book") << false << false << false;
    QTest::newRow("backup restored") << true << true << true;
    QTest::newRow("backup declined: new book") << true << false << false;
  }
  void firstRun() {
    QFETCH(bool, hasBackup);
    QFETCH(bool, restore);
    QFETCH(bool, restored);
    const QString data = program_folder::dataFile();
    const QString backup = program_folder::backupFile();
    if (hasBackup) {
      withBook([](Database& db) { settings::insert(db, settings::kSeparator, QStringLiteral("#")); });
      QVERIFY(QFile::rename(data, backup));
      ui->answers.push_back(restore);
    } else {
      QFile::remove(data);
    }
    QVERIFY(startup::prepareLocalBook(nullptr));
    QCOMPARE(ui->told.size(), hasBackup ? 1 : 0);
    MainWindow form;
    QVERIFY(form.load());
    QCOMPARE(form.separatorChoice->currentText(), restored ? QStringLiteral("#") : QString());
    if (hasBackup) QVERIFY(QFile::exists(backup));
  }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
