#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "main_window/main_window.h"
#include "platform/program_folder.h"
#include "platform/sealing_key.h"
#include "platform/secrets.h"
#include "platform/ui_seams.h"
#include "startup/shared_book.h"
#include "store/book.h"
#include "store/presented_passwords.h"
#include "store/settings.h"
#include "book_rows.h"
#include "test_home.h"

namespace {

constexpr int kWrites = 150;

int countIn(const QString& path, const QString& sql) {
  Database other;
  if (other.open(path, bookFilePassword()) != Database::OpenError::None) return -1;
  return other.openRecordset(sql).Fields(0).toInt();
}

// A second program on the same book: one entry and one pick per statement.
int runWriter(const QString& path, const QString& tag) {
  Database book;
  if (book.open(path, bookFilePassword()) != Database::OpenError::None) return 2;
  for (int i = 0; i < kWrites; ++i) {
    book.execute(QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES (?,?,' ',' ')"),
                 {tag, QStringLiteral("%1.%2@x.jp").arg(tag).arg(i)});
    book.execute(QStringLiteral("UPDATE パラメータ SET 値 = ? WHERE コード = 'ＴＯＰx'"), {QString::number(i)});
  }
  return 0;
}

}  // namespace

class TestSharedBook : public QObject {
  Q_OBJECT

  std::unique_ptr<TestHome> home;
  std::unique_ptr<seams::TestSeams> ui;
  QString shared;

  // The other installation's book, with the passwords it demands.
  void makeShared(const QString& access, const QString& update) {
    shared = home->file(QStringLiteral("shared.mdb"));
    QFile::remove(shared);
    book::create(shared, bookFilePassword());
    Database other;
    QCOMPARE(other.open(shared, bookFilePassword()), Database::OpenError::None);
    if (!access.isEmpty()) settings::insert(other, settings::kAccessPassword, secrets::hashPassword(access));
    if (!update.isEmpty()) settings::insert(other, settings::kUpdatePassword, secrets::hashPassword(update));
  }
  // What this installation presents, stored as the settings window stores it.
  void present(const QString& path, const QString& access, const QString& update) {
    Database local;
    QCOMPARE(local.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
    if (!path.isEmpty()) settings::insert(local, settings::kSharedPath, path);
    using presented_passwords::sealed;
    if (!access.isEmpty()) settings::insert(local, settings::kSharedAccessPassword, sealed(access));
    if (!update.isEmpty()) settings::insert(local, settings::kSharedUpdatePassword, sealed(update));
  }

 private slots:
  void init() {
    home = std::make_unique<TestHome>();
    ui = std::make_unique<seams::TestSeams>();
    book::create(program_folder::dataFile(), bookFilePassword());
    makeShared(QStringLiteral("acc"), QStringLiteral("upd"));
  }
  void cleanup() {
    ui.reset();
    home.reset();
  }

  void shrsetStatuses_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("status");
    QTest::newRow("right access, wrong update") << "shared"
                                                << "acc"
                                                << "x"
                                                << "p1 OK";
    QTest::newRow("wrong access, right update") << "shared"
                                                << "x"
                                                << "upd"
                                                << "p2 OK";
    QTest::newRow("no passwords") << "shared"
                                  << ""
                                  << ""
                                  << "p1 error";
    QTest::newRow("access in the wrong case") << "shared"
                                              << "ACC"
                                              << ""
                                              << "p1 error";
    QTest::newRow("passwords without a path") << ""
                                              << "acc"
                                              << "upd"
                                              << "error";
    QTest::newRow("missing file") << "missing"
                                  << "acc"
                                  << "upd"
                                  << "error";
    QTest::newRow("not a book") << "text"
                                << "acc"
                                << "upd"
                                << "error";
  }
  void shrsetStatuses() {
    Database db;
    QFETCH(QString, path);
    QFETCH(QString, access);
    QFETCH(QString, update);
    QFETCH(QString, status);
    const QString text = home->file(QStringLiteral("text.mdb"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a book");
    f.close();
    const QString file = path == QLatin1String("shared") ? shared
                         : path.isEmpty()                ? QString()
                                                         : home->file(path + QStringLiteral(".mdb"));
    QCOMPARE(shared_book::shrset(db, file, access, update), status);
  }

  void readOnlyModeRefusesChangesAtTheDataLayer() {
    present(shared, QStringLiteral("acc"), QString());
    MainWindow form;
    QVERIFY(form.load());
    QCOMPARE(form.modeIndicator->text(), QStringLiteral("共有モード"));
    QCOMPARE(form.access_, BookAccess::ReadOnly);
    QVERIFY(!form.newButton->isEnabled());
    QVERIFY(!form.settingsButton->isEnabled());
    QVERIFY(form.localBookButton->isVisibleTo(&form));
    QVERIFY_THROWS_EXCEPTION(DbError, form.book().execute(QStringLiteral("INSERT INTO メール (名前) VALUES ('x')")));
    QVERIFY_THROWS_EXCEPTION(DbError, form.book().execute(QStringLiteral("INSERT INTO 名簿 (姓) VALUES ('x')")));
    QVERIFY_THROWS_EXCEPTION(DbError, settings::replace(form.book(), settings::kAccessPassword, QString()));
    settings::update(form.book(), settings::kSeparator, QStringLiteral(";"));  // the window's own settings still work
    settings::insert(form.book(), settings::kSizeX, QStringLiteral("9000"));
    form.book().execute(QStringLiteral("INSERT INTO クローン (ID,ID2,名前,アドレス) VALUES (0,1,' ',' ')"));

    form.localBookButton->click();
    QCOMPARE(form.modeIndicator->text(), QStringLiteral("ローカルモード"));
    QCOMPARE(form.access_, BookAccess::Full);
    QVERIFY(form.newButton->isEnabled());
    QVERIFY(form.settingsButton->isEnabled());
    QVERIFY(form.localBookButton->isHidden());
    QCOMPARE(form.book().path(), QFileInfo(program_folder::dataFile()).absoluteFilePath());
    form.book().execute(QStringLiteral("INSERT INTO メール (名前) VALUES ('x')"));
  }

  void updateModeWritesTheSharedFileOnly() {
    present(shared, QString(), QStringLiteral("upd"));
    {
      Database local;
      QCOMPARE(local.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
      local.execute(QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES ('l','l@x.jp','l',' ')"));
    }
    QByteArray localBefore;
    {
      MainWindow form;
      QVERIFY(form.load());
      // The load itself adds the window's default settings to the local book, before it leaves it.
      localBefore = fileBytes(program_folder::dataFile());
      QVERIFY(ui->told.isEmpty());
      QCOMPARE(form.access_, BookAccess::Full);
      QVERIFY(form.newButton->isEnabled());
      form.book().execute(
          QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES ('n','n@x.jp','n',' ')"));
      form.showAddresses();
      form.addAllButton->click();
      form.move(100, 60);
      form.close();
    }
    QCOMPARE(countIn(shared, QStringLiteral("SELECT COUNT(*) FROM メール")), 1);
    QCOMPARE(countIn(shared, QStringLiteral("SELECT 値 FROM パラメータ WHERE コード = 'ＴＯＰx'")), 1500);
    QCOMPARE(fileBytes(program_folder::dataFile()), localBefore);
    // The backup is always of the local book.
    QCOMPARE(bookRows(program_folder::backupFile()), bookRows(program_folder::dataFile()));
  }

  void failedTriesFallBackToTheLocalBook_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong access") << "shared"
                                  << "nope"
                                  << "アクセスパスワードに誤りがあるため、共有データにアクセスできませんでした。";
    QTest::newRow("missing file") << "missing"
                                  << "acc"
                                  << "共有パス名に誤りがあるため、共有データにアクセスできませんでした。";
    QTest::newRow("missing table") << "no roster"
                                   << "acc"
                                   << "共有パス名に誤りがあるため、共有データにアクセスできませんでした。";
  }
  void failedTriesFallBackToTheLocalBook() {
    QFETCH(QString, path);
    QFETCH(QString, access);
    QFETCH(QString, message);
    if (path == QLatin1String("no roster")) {
      Database other;
      QCOMPARE(other.open(shared, bookFilePassword()), Database::OpenError::None);
      other.execute(QStringLiteral("DROP TABLE 名簿"));
    }
    present(path == QLatin1String("missing") ? home->file(QStringLiteral("missing.mdb")) : shared, access, QString());
    MainWindow form;
    QVERIFY(form.load());
    QCOMPARE(ui->told, QStringList{message});
    QCOMPARE(form.modeIndicator->text(), QStringLiteral("ローカルモード"));
    QCOMPARE(form.book().path(), QFileInfo(program_folder::dataFile()).absoluteFilePath());
  }

  // Earlier versions sealed presented passwords under the built-in file password, which anyone
  // can know. Such a value still opens the shared book, and the start seals it anew.
  void oldSealedPasswordIsSealedAnewAtStart() {
    const QString sealedOld = QStringLiteral("sealed1:BkM7aBee/gkvIQd8rNsSEJm6GrHzWz3TY3wMlGSwQKf6p+t5/IN4WCOFLQ==");
    present(shared, QString(), QString());
    {
      Database local;
      QCOMPARE(local.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
      settings::insert(local, settings::kSharedAccessPassword, sealedOld);  // "acc"
    }
    MainWindow form;
    QVERIFY(form.load());
    QCOMPARE(form.access_, BookAccess::ReadOnly);
    Database local;
    QCOMPARE(local.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
    const QString stored = settings::read(local, settings::kSharedAccessPassword).value_or(QString());
    QVERIFY(stored.startsWith(QLatin1String("sealed2:")));
    const std::optional<QString> acc = QStringLiteral("acc");
    QCOMPARE(secrets::unseal(stored, sealing_key::obtain()), acc);
    // Read again, it is left as it is.
    QCOMPARE(presented_passwords::read(local, settings::kSharedAccessPassword), acc);
    QCOMPARE(settings::read(local, settings::kSharedAccessPassword), std::optional<QString>(stored));
  }

  // A password typed while the secret store was away is sealed under the key file's key. With the
  // store back it still opens the shared book, and is sealed anew under the store's key; one that
  // no key of the user opens is told as such, never as a wrong password.
  void presentedPasswordsOpenWithEveryKeyOfTheUser_data() {
    QTest::addColumn<bool>("fileKeyKept");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("the file's key is there") << true << QStringList();
    QTest::newRow("the file's key is gone")
        << false
        << QStringList{QStringLiteral("保存されている共有パスワードの暗号鍵が見つからないため、共有データにアクセスでき"
                                      "ませんでした。「共有設定」でパスワードを入力し直してください。")};
  }
  void presentedPasswordsOpenWithEveryKeyOfTheUser() {
    QFETCH(bool, fileKeyKept);
    QFETCH(QStringList, told);
    sealing_key::SecretStoreDouble store;
    const QByteArray storeKey = sealing_key::obtain();
    store.running = false;
    present(shared, QStringLiteral("acc"), QString());
    QVERIFY(QFileInfo::exists(sealing_key::keyFile()));
    if (!fileKeyKept) QVERIFY(QFile::remove(sealing_key::keyFile()));
    store.running = true;
    MainWindow form;
    QVERIFY(form.load());
    QCOMPARE(ui->told, told);
    Database local;
    QCOMPARE(local.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
    const QString stored = settings::read(local, settings::kSharedAccessPassword).value_or(QString());
    if (fileKeyKept) {
      QCOMPARE(form.access_, BookAccess::ReadOnly);
      QCOMPARE(secrets::unseal(stored, storeKey), std::optional<QString>(QStringLiteral("acc")));
    } else {
      QCOMPARE(form.modeIndicator->text(), QStringLiteral("ローカルモード"));
      QCOMPARE(form.book().path(), QFileInfo(program_folder::dataFile()).absoluteFilePath());
    }
  }

  void twoProgramsWritingAtOnceLoseNothing() {
    QProcess first, second;
    const QString self = QCoreApplication::applicationFilePath();
    first.start(self, {QStringLiteral("--writer"), shared, QStringLiteral("a")});
    second.start(self, {QStringLiteral("--writer"), shared, QStringLiteral("b")});
    QVERIFY(first.waitForFinished(120000));
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(countIn(shared, QStringLiteral("SELECT COUNT(*) FROM メール")), 2 * kWrites);
  }
};

int main(int argc, char* argv[]) {
  if (argc == 4 && QByteArray(argv[1]) == "--writer") {
    QCoreApplication app(argc, argv);
    return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  }
  QApplication app(argc, argv);
  TestSharedBook test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_shared_book.moc"
