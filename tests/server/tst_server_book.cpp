#include <QtTest>
#include <functional>
#include <memory>

#include "platform/database.h"
#include "platform/pg_connection.h"
#include "platform/pg_engine.h"
#include "platform/secrets.h"
#include "startup/shared_book.h"
#include "store/book.h"
#include "store/server_book.h"
#include "store/settings.h"
#include "store/undo_journal.h"
#include "test_home.h"
#include "throwaway_cluster.h"

// Runs under tests/server/with_server.sh, which starts a throwaway cluster and sets PGHOST, PGPORT,
// PGUSER and PGPASSWORD for its administrator.
namespace {

const QString kDatabase = QStringLiteral("addresses");
const QString kReaderPassword = QStringLiteral("読む'pass\"1");
const QString kWriterPassword = QStringLiteral("書く pass\\2");

QString cellText(const QVariant& cell) { return cell.isNull() ? QStringLiteral("NULL") : cell.toString(); }

QStringList rows(Recordset rs) {
  QStringList result;
  for (; !rs.Eof(); rs.MoveNext()) {
    QStringList cells;
    for (int i = 0; i < rs.FieldCount(); ++i) cells << cellText(rs.Fields(i));
    result << cells.join(QLatin1Char('|'));
  }
  return result;
}

// The same rows in the same order from either engine (the selection has no key of its own).
QString tableQuery(const book::Table& table, const QString& order) {
  QStringList columns;
  for (const char* column : table.columns) columns << book::columnName(column);
  return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
      .arg(columns.join(QLatin1Char(',')), QString::fromUtf8(table.name), order);
}

// The server's refusal of what action asks, or nothing when it is done.
QString refusalOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const DbError& error) {
    return error.message();
  }
  return QString();
}

}  // namespace

class TestServerBook : public QObject {
  Q_OBJECT

  TestHome home;
  Database local;
  std::unique_ptr<pg::Connection> admin;

  std::unique_ptr<pg::Connection> as(const QString& role, const QString& password) {
    return std::make_unique<pg::Connection>(clusterAddress(kDatabase), role, password);
  }
  std::unique_ptr<pg::Connection> reader() { return as(server_book::roles(kDatabase).reader, kReaderPassword); }
  std::unique_ptr<pg::Connection> writer() { return as(server_book::roles(kDatabase).writer, kWriterPassword); }

  // A small book with what a copy can get wrong: apostrophes, Nulls, the spouse flag, a counter
  // past its highest row, a selection, and the settings that must stay local.
  // A new book in a database of its own, and its owner's connection.
  std::unique_ptr<pg::Connection> newBook(const QString& database) {
    pg::Connection cluster(clusterAddress(QStringLiteral("postgres")), QString(), QString());
    cluster.execute(QStringLiteral("CREATE DATABASE ") + cluster.identifier(database));
    auto owner = std::make_unique<pg::Connection>(clusterAddress(database), QString(), QString());
    server_book::create(*owner, local, kReaderPassword, kWriterPassword);
    return owner;
  }

  // The undo journal, which books of the first server version lack.
  static void dropUndoJournal(pg::Connection& owner) {
    owner.execute(QStringLiteral("DROP TABLE 取消手順, 取消行"));
    owner.execute(QStringLiteral("DELETE FROM nubrelo_changes WHERE name IN ('取消手順', '取消行')"));
  }

  // A book as the version before the writers' lock table made it: no such table nor one of its
  // version, the database open to every role, a nubrelo_set_password that takes any text
  // starting as a stored form, and readers allowed only the window settings there were then.
  std::unique_ptr<pg::Connection> earlierBook(const QString& database) {
    auto owner = newBook(database);
    owner->execute(QStringLiteral("DROP TABLE nubrelo_write_lock, nubrelo_schema"));
    dropUndoJournal(*owner);
    owner->execute(
        QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO PUBLIC").arg(owner->identifier(database)));
    owner->execute(QStringLiteral(
        "CREATE OR REPLACE FUNCTION nubrelo_set_password(which text, stored text) RETURNS void LANGUAGE plpgsql "
        "SECURITY DEFINER SET search_path = pg_catalog, public AS $body$ BEGIN "
        "IF stored NOT LIKE 'SCRAM-SHA-256$%' AND stored NOT LIKE 'md5%' THEN "
        "RAISE EXCEPTION 'only the stored form of a password is taken'; END IF; "
        "EXECUTE format('ALTER ROLE %I PASSWORD %L', current_database() || '_' || which, stored); "
        "UPDATE public.nubrelo_passwords SET given = stored IS NOT NULL WHERE role = which; END $body$"));
    const QString reader = owner->identifier(server_book::roles(database).reader);
    const QString earlierSettings = QStringLiteral("コード IN ('ＴＯＰx', 'ＴＯＰy', 'char', 'chk', 'cmod')");
    owner->execute(QStringLiteral("DROP POLICY reader_adds_window_setting ON パラメータ"));
    owner->execute(QStringLiteral("DROP POLICY reader_changes_window_setting ON パラメータ"));
    owner->execute(
        QStringLiteral("CREATE POLICY reader_adds_window_setting ON パラメータ FOR INSERT TO %1 WITH CHECK (%2)")
            .arg(reader, earlierSettings));
    owner->execute(QStringLiteral("CREATE POLICY reader_changes_window_setting ON パラメータ FOR UPDATE TO %1 "
                                  "USING (true) WITH CHECK (%2)")
                       .arg(reader, earlierSettings));
    return owner;
  }

  void fillLocalBook() {
    const QString path = home.file(QStringLiteral("data.mdb"));
    book::create(path, bookFilePassword());
    QCOMPARE(local.open(path, bookFilePassword()), Database::OpenError::None);
    const char* const statements[] = {
        "INSERT INTO メール (名前,アドレス,ふりがな,キー,予備１,予備２) VALUES ('山田 "
        "太郎','taro@example.jp','やまだ','友人/',' ',' ')",
        "INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES "
        "('Obrien','o@example.com','おぶらいえん','仕事/友人/')",
        "INSERT INTO メール (名前,アドレス,ふりがな,キー,予備１,予備２) VALUES ('消える','gone@x.jp',' ',' ',' ',' ')",
        "DELETE FROM メール WHERE 名前 = '消える'",
        "INSERT INTO クローン (ID,ID2,名前,アドレス) VALUES (1,2,' ',' ')",
        "INSERT INTO コード (区分,キー) VALUES ('メール','友人')",
        "INSERT INTO コード (区分,予備１,予備２) VALUES ('変換','仕事','職場')",
        "INSERT INTO 名簿 (姓,名,配偶者フラグ,メール,携帯メール) VALUES ('山田','花子',1,'1',' ')",
        "INSERT INTO パラメータ (コード,値) VALUES ('char',','), ('chk','1'), ('cmod','新規メッセージ')",
    };
    for (const char* sql : statements) local.execute(QString::fromUtf8(sql));
    local.execute(QStringLiteral("UPDATE メール SET 予備２ = ? WHERE ID = 2"), {QStringLiteral("1,1")});
    settings::insert(local, settings::kAccessPassword, secrets::hashPassword(kReaderPassword));
    settings::insert(local, settings::kUpdatePassword, secrets::hashPassword(kWriterPassword));
    settings::insert(local, settings::kStartPassword, secrets::hashPassword(QStringLiteral("start")));
    settings::insert(local, settings::kSharedPath, QStringLiteral("/elsewhere/data.mdb"));
  }

 private slots:
  void initTestCase() {
    if (qEnvironmentVariable("PGHOST").isEmpty())
      QSKIP("no PostgreSQL server: run it through tests/server/with_server.sh");
    fillLocalBook();
    pg::Connection cluster(clusterAddress(QStringLiteral("postgres")), QString(), QString());
    cluster.execute(QStringLiteral("CREATE DATABASE ") + cluster.identifier(kDatabase));
    admin = std::make_unique<pg::Connection>(clusterAddress(kDatabase), QString(), QString());
    server_book::create(*admin, local, kReaderPassword, kWriterPassword);
  }

  void holdsTheLocalRows() {
    for (const book::Table& table : book::tables()) {
      const QString name = QString::fromUtf8(table.name);
      if (!table.essential) {
        // The undo journal's steps are the local book's own: the server's starts empty.
        QCOMPARE(rows(admin->openRecordset(QStringLiteral("SELECT * FROM ") + name)), QStringList());
        continue;
      }
      const bool settingsTable = name == QStringLiteral("パラメータ");
      // The engines order codes differently; the settings have no order of their own.
      const QString order = settingsTable ? QStringLiteral("コード") : QStringLiteral("ID");
      QStringList expected = rows(local.openRecordset(tableQuery(table, order)));
      QStringList copied = rows(admin->openRecordset(tableQuery(table, order)));
      if (settingsTable) {
        // The passwords and the way to another shared book stay on this computer.
        expected = expected.filter(QRegularExpression(QStringLiteral("^(ＴＯＰx|ＴＯＰy|char|chk|cmod)\\|")));
        QCOMPARE(expected.size(), 5);
        expected.sort();
        copied.sort();
      }
      QCOMPARE(copied, expected);
    }
    // A failed copy leaves nothing: the same book cannot be made twice, and the first stays whole.
    QVERIFY_THROWS_EXCEPTION(DbError, server_book::create(*admin, local, kReaderPassword, kWriterPassword));
    QCOMPARE(admin->openRecordset(QStringLiteral("SELECT count(*) FROM メール")).Fields(0).toInt(), 2);
  }

  void statusFollowsTheAcceptedLogin_data() {
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("reason");
    const QString wrong = QStringLiteral("wrong");
    QTest::newRow("no passwords") << ""
                                  << "" << shared_book::kError << "パスワード";
    QTest::newRow("both wrong") << wrong << wrong << shared_book::kError << "password authentication failed";
    QTest::newRow("access only") << kReaderPassword << "" << shared_book::kReadOnly << "";
    QTest::newRow("access, wrong update") << kReaderPassword << wrong << shared_book::kReadOnly << "";
    QTest::newRow("update only") << "" << kWriterPassword << shared_book::kUpdates << "";
    QTest::newRow("wrong access, right update") << wrong << kWriterPassword << shared_book::kUpdates << "";
    QTest::newRow("passwords swapped") << kWriterPassword << kReaderPassword << shared_book::kError
                                       << "password authentication failed";
  }
  void statusFollowsTheAcceptedLogin() {
    QFETCH(QString, access);
    QFETCH(QString, update);
    QFETCH(QString, status);
    QFETCH(QString, reason);
    const shared_book::ServerAttempt attempt = shared_book::tryServer(clusterUrl(kDatabase), QString(), access, update);
    QCOMPARE(attempt.status, status);
    QVERIFY2(attempt.reason.contains(reason), qPrintable(attempt.reason));
    QCOMPARE(attempt.connection != nullptr, status != shared_book::kError);
    if (attempt.connection) {
      const server_book::Roles roles = server_book::roles(kDatabase);
      QCOMPARE(attempt.connection->user(), status == shared_book::kUpdates ? roles.writer : roles.reader);
    }
  }

  void statusOfWhatIsNoServerBook_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a user in the URL") << QStringLiteral("postgresql://me@localhost/addresses") << "利用者名";
    QTest::newRow("a database without a book")
        << QStringLiteral("postgresql://localhost/postgres") << "postgres_reader";
  }
  void statusOfWhatIsNoServerBook() {
    QFETCH(QString, url);
    QFETCH(QString, reason);
    const shared_book::ServerAttempt attempt = shared_book::tryServer(url, QString(), kReaderPassword, kWriterPassword);
    QCOMPARE(attempt.status, shared_book::kError);
    QVERIFY2(attempt.reason.contains(reason), qPrintable(attempt.reason));
  }

  // A URL that asks for a checked certificate logs in over TLS with one or not at all: nothing
  // this computer trusts signs the throwaway cluster's (if it has one).
  void checkedCertificateOrNoLogin() {
    qputenv("PGSSLROOTCERT", home.file(QStringLiteral("no-root.crt")).toUtf8());
    const shared_book::ServerAttempt attempt = shared_book::tryServer(
        clusterUrl(kDatabase) + QStringLiteral("?sslmode=verify-full"), QString(), kReaderPassword, QString());
    qunsetenv("PGSSLROOTCERT");
    QCOMPARE(attempt.status, shared_book::kError);
    QVERIFY2(attempt.reason.contains(QStringLiteral("ssl"), Qt::CaseInsensitive), qPrintable(attempt.reason));
  }

  void readerIsRefusedWhatReadOnlyForbids_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    const QString denied = QStringLiteral("permission denied");
    for (const book::Table& table : book::tables()) {
      const QString name = QString::fromUtf8(table.name);
      if (name == QStringLiteral("クローン") || name == QStringLiteral("パラメータ")) continue;
      const QString column = book::columnName(table.columns[1]);
      QTest::addRow("insert into %s", table.name)
          << QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name) << denied;
      QTest::addRow("update %s", table.name) << QStringLiteral("UPDATE %1 SET %2 = %2").arg(name, column) << denied;
      QTest::addRow("delete from %s", table.name) << QStringLiteral("DELETE FROM %1").arg(name) << denied;
    }
    const QString policy = QStringLiteral("row-level security policy");
    QTest::newRow("another setting's value")
        << "UPDATE パラメータ SET 値 = 'x' WHERE コード = 'ｓｈｒｐａｔｈ'" << policy;
    QTest::newRow("a new setting of another code")
        << "INSERT INTO パラメータ (コード,値) VALUES ('パスワード','x')" << policy;
    QTest::newRow("a window setting's code")
        << "UPDATE パラメータ SET コード = 'パスワード' WHERE コード = 'chk'" << denied;
    QTest::newRow("a window setting deleted") << "DELETE FROM パラメータ WHERE コード = 'chk'" << denied;
    QTest::newRow("a table dropped") << "DROP TABLE クローン"
                                     << "must be owner";
  }
  void readerIsRefusedWhatReadOnlyForbids() {
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    // A row of another code, as a writer may store it.
    writer()->execute(
        QStringLiteral("INSERT INTO パラメータ (コード,値) VALUES ('ｓｈｒｐａｔｈ','/x') ON CONFLICT DO NOTHING"));
    try {
      reader()->execute(sql);
      QFAIL("the server took it");
    } catch (const DbError& error) {
      QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
    }
  }

  void readerChangesSelectionAndWindowSettings() {
    auto connection = reader();
    connection->execute(QStringLiteral("INSERT INTO クローン (ID,ID2,名前,アドレス) VALUES ($1,$2,' ',' ')"), {2, 1});
    connection->execute(QStringLiteral("DELETE FROM クローン WHERE ID2 = $1"), {2});
    QCOMPARE(rows(connection->openRecordset(QStringLiteral("SELECT ID, ID2 FROM クローン"))), QStringList{"2|1"});
    for (const QString& code : {settings::kTopX, settings::kTopY, settings::kSeparator, settings::kCopyWithNames})
      connection->execute(QStringLiteral("UPDATE パラメータ SET 値 = $1 WHERE コード = $2"),
                          {QStringLiteral("7"), code});
    // A window setting the book lacks is added at the next start.
    writer()->execute(QStringLiteral("DELETE FROM パラメータ WHERE コード = $1"), {settings::kHandOffMode});
    connection->execute(QStringLiteral("INSERT INTO パラメータ (コード,値) VALUES ($1,$2)"),
                        {settings::kHandOffMode, QStringLiteral("クリップボード")});
    QCOMPARE(rows(admin->openRecordset(
                 QStringLiteral("SELECT 値 FROM パラメータ WHERE コード IN ($1,$2,$3,$4,$5) ORDER BY 値"),
                 {settings::kTopX, settings::kTopY, settings::kSeparator, settings::kCopyWithNames,
                  settings::kHandOffMode})),
             (QStringList{"7", "7", "7", "7", "クリップボード"}));
    // The window's size, which has a row only once a user changes it.
    for (const QString& code : {settings::kSizeX, settings::kSizeY})
      connection->execute(QStringLiteral("INSERT INTO パラメータ (コード,値) VALUES ($1,$2)"),
                          {code, QStringLiteral("9000")});
  }

  // The writers' lock is one the reading role has no right to take, and the lock writers took
  // before, open to every role, holds nobody up.
  void readerCannotHoldWritersUp() {
    const auto reading = reader();
    reading->execute(QStringLiteral("BEGIN"));
    try {
      reading->execute(QStringLiteral("LOCK TABLE nubrelo_write_lock IN EXCLUSIVE MODE"));
      QFAIL("the reading role took the writers' lock");
    } catch (const DbError& error) {
      QVERIFY2(error.message().contains(QStringLiteral("permission denied")), qPrintable(error.message()));
    }
    reading->execute(QStringLiteral("ROLLBACK"));
    reading->execute(QStringLiteral("SELECT pg_advisory_lock($1)"), {0x4E42524C});
    Database book;
    book.openServer(writer());
    Database::Transaction transaction(book);
    book.execute(QStringLiteral("UPDATE メール SET 予備１ = 予備１ WHERE ID = 2"));
    transaction.commit();
  }

  // Every connection, made again after a cut too, waits for a lock and runs a statement only so
  // long.
  void timeLimitsHoldOnEveryConnection() {
    const auto connection = reader();
    const auto limits = [&] {
      const Recordset shown = connection->openRecordset(
          QStringLiteral("SELECT current_setting('lock_timeout'), current_setting('statement_timeout')"));
      return QStringList{shown.text(0), shown.text(1)};
    };
    const QStringList expected = {QStringLiteral("%1s").arg(pg::kLockTimeoutSeconds),
                                  QStringLiteral("%1s").arg(pg::kStatementTimeoutSeconds)};
    QCOMPARE(limits(), expected);
    admin->execute(QStringLiteral("SELECT pg_terminate_backend($1, 60000)"),
                   {connection->openRecordset(QStringLiteral("SELECT pg_backend_pid()")).Fields(0)});
    QVERIFY_THROWS_EXCEPTION(DbError, limits());  // the statement that meets the cut
    QCOMPARE(limits(), expected);
  }

  // What a reader may lock (the selection, a window setting's row) or a statement that runs on
  // ends at the limit with a message, and the program goes on. The limit is shortened here; a
  // lock held until the end of the row, or a sleep of a minute, always outlasts it.
  void timeLimitsEndInAMessage_data() {
    QTest::addColumn<QString>("held");  // by the reading role, in an open transaction
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("sql");  // of the writing program
    QTest::addColumn<QString>("message");
    const QString waited = QStringLiteral("ほかのプログラムが使っていて");
    QTest::newRow("the selection locked") << "LOCK TABLE クローン IN ACCESS EXCLUSIVE MODE"
                                          << "lock_timeout"
                                          << "SELECT count(*) FROM クローン" << waited;
    QTest::newRow("a window setting's row locked") << "SELECT 値 FROM パラメータ WHERE コード = 'chk' FOR UPDATE"
                                                   << "lock_timeout"
                                                   << "UPDATE パラメータ SET 値 = 値 WHERE コード = 'chk'" << waited;
    QTest::newRow("a statement that runs on") << ""
                                              << "statement_timeout"
                                              << "SELECT pg_sleep(60)"
                                              << "サーバーでの処理が";
  }
  void timeLimitsEndInAMessage() {
    QFETCH(QString, held);
    QFETCH(QString, limit);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    const auto holder = reader();
    holder->execute(QStringLiteral("BEGIN"));
    if (!held.isEmpty()) holder->execute(held);
    Database book;
    book.openServer(writer());
    try {
      Database::Transaction transaction(book);
      book.execute(QStringLiteral("SET LOCAL %1 = '50ms'").arg(limit));
      book.execute(sql);
      QFAIL("the statement did not end at the limit");
    } catch (const DbError& error) {
      QVERIFY2(error.message().contains(message), qPrintable(error.message()));
      QVERIFY2(error.message().contains(QStringLiteral("保存されていません")), qPrintable(error.message()));
    }
    // What was locked is the program's again.
    holder->execute(QStringLiteral("ROLLBACK"));
    Database::Transaction transaction(book);
    book.execute(QStringLiteral("UPDATE パラメータ SET 値 = 値 WHERE コード = 'chk'"));
    QVERIFY(!book.openRecordset(QStringLiteral("SELECT count(*) FROM クローン")).Eof());
    transaction.commit();
  }

  void writerChangesEntries() {
    auto connection = writer();
    const Recordset added = connection->openRecordset(
        QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES ($1,$2,$3,$4) RETURNING ID"),
        {QStringLiteral("新人"), QStringLiteral("new@x.jp"), QStringLiteral("しんじん"), QStringLiteral(" ")});
    // The local book had already given 3 to an entry it deleted.
    QCOMPARE(added.Fields(0).toInt(), 4);
    connection->execute(QStringLiteral("UPDATE メール SET キー = $1 WHERE ID = $2"), {QStringLiteral("友人/"), 4});
    connection->execute(QStringLiteral("DELETE FROM メール WHERE ID = $1"), {1});
    QCOMPARE(rows(connection->openRecordset(QStringLiteral("SELECT ID, キー FROM メール ORDER BY ID"))),
             (QStringList{"2|仕事/友人/", "4|友人/"}));
    QCOMPARE(connection->openRecordset(QStringLiteral("SELECT instr(キー, '友人/') FROM メール WHERE ID = 2"))
                 .Fields(0)
                 .toInt(),
             4);
  }

  // A clear password dressed as a stored form would reach the server (and its log) in the clear.
  void setPasswordTakesOnlyStoredForms_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("taken");
    const QString reader = server_book::roles(kDatabase).reader;
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash((QStringLiteral("pw") + reader).toUtf8(), QCryptographicHash::Md5).toHex());
    const QString key = QString(43, QLatin1Char('A')) + QLatin1Char('=');
    const QString scram = QStringLiteral("SCRAM-SHA-256$4096:c2FsdHNhbHRzYWx0c2FsdA==$%1:%1").arg(key);
    QTest::newRow("clear text") << "clear text" << false;
    QTest::newRow("md5 and clear text") << "md5-Clear-Text-Pw" << false;
    QTest::newRow("md5 digest") << QStringLiteral("md5") + md5 << true;
    QTest::newRow("md5 digest too short") << QStringLiteral("md5") + md5.left(31) << false;
    QTest::newRow("md5 digest in capitals") << QStringLiteral("md5") + md5.toUpper() << false;
    QTest::newRow("md5 digest and more") << QStringLiteral("md5") + md5 + QStringLiteral("\nx") << false;
    QTest::newRow("SCRAM secret") << scram << true;
    QTest::newRow("SCRAM and clear text") << "SCRAM-SHA-256$clear text" << false;
    QTest::newRow("SCRAM key too short") << QString(scram).remove(scram.size() - 3, 1) << false;
    QTest::newRow("SCRAM without iterations") << QString(scram).replace(QStringLiteral("4096"), QString()) << false;
  }
  void setPasswordTakesOnlyStoredForms() {
    QFETCH(QString, form);
    QFETCH(bool, taken);
    Database book;
    book.openServer(writer());
    const QString role = server_book::roles(kDatabase).reader;
    const auto stored = [&] {
      return admin->openRecordset(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = $1"), {role})
          .text(0);
    };
    const QString before = stored();
    try {
      server_book::setRolePassword(book, settings::kAccessPassword, form);
      QVERIFY2(taken, "a clear password was taken");
      QCOMPARE(stored(), form);
      server_book::setRolePassword(book, settings::kAccessPassword, before);
    } catch (const DbError& error) {
      QVERIFY2(!taken, qPrintable(error.message()));
      QVERIFY2(error.message().contains(QStringLiteral("only the stored form")), qPrintable(error.message()));
      QCOMPARE(stored(), before);
    }
  }

  // A person's own login in the book's reading or writing group works as that role would, the
  // server's rights deciding the mode whichever box holds the password; a login in neither group
  // may not even connect to the book's database.
  void namedLoginsTakeTheirGroupsRights() {
    const QString user = QStringLiteral("佐藤 '花子'");
    const QString password = QStringLiteral("佐藤の pw");
    const auto attempt = [&](const QString& access, const QString& update) {
      return shared_book::tryServer(clusterUrl(kDatabase), user, access, update);
    };
    server_book::addUser(*admin, user, server_book::Group::Reader, password);
    for (const auto& [access, update] : {std::pair{password, QString()}, std::pair{QString(), password}}) {
      const shared_book::ServerAttempt reading = attempt(access, update);
      QCOMPARE(reading.status, shared_book::kReadOnly);
      QCOMPARE(reading.connection->user(), user);
      QVERIFY_THROWS_EXCEPTION(DbError, reading.connection->execute(QStringLiteral("DELETE FROM メール")));
      QVERIFY_THROWS_EXCEPTION(
          DbError, reading.connection->execute(QStringLiteral("ALTER ROLE %1 PASSWORD NULL")
                                                   .arg(admin->identifier(server_book::roles(kDatabase).reader))));
    }
    QCOMPARE(attempt(QStringLiteral("wrong"), QString()).status, shared_book::kError);

    // Made a writer, no longer a reader; an existing login needs no new password.
    server_book::addUser(*admin, user, server_book::Group::Writer, QString());
    shared_book::ServerAttempt writing = attempt(password, QString());
    QCOMPARE(writing.status, shared_book::kUpdates);
    QVERIFY(!admin
                 ->openRecordset(QStringLiteral("SELECT pg_has_role($1, $2, 'MEMBER')"),
                                 {user, server_book::roles(kDatabase).reader})
                 .Fields(0)
                 .toBool());
    Database book;
    book.openServer(std::move(writing.connection));
    Database::Transaction transaction(book);
    book.execute(QStringLiteral("UPDATE メール SET 予備１ = 予備１ WHERE ID = 2"));
    transaction.commit();

    const QString outsider = QStringLiteral("outsider");
    admin->execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2")
                       .arg(outsider, admin->literal(admin->encryptedPassword(password, outsider))));
    const shared_book::ServerAttempt refused = shared_book::tryServer(clusterUrl(kDatabase), outsider, password, {});
    QCOMPARE(refused.status, shared_book::kError);
    QVERIFY2(refused.reason.contains(QStringLiteral("permission denied for database")), qPrintable(refused.reason));
  }

  void addUserRefusesWhatIsNoPersonsLogin_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the shared reading role") << server_book::roles(kDatabase).reader << "pw"
                                             << "共用のロール";
    QTest::newRow("the shared writing role") << server_book::roles(kDatabase).writer << "pw"
                                             << "共用のロール";
    QTest::newRow("no name") << ""
                             << "pw"
                             << "共用のロール";
    QTest::newRow("a new login without a password") << "新人"
                                                    << ""
                                                    << "パスワードが空";
    QTest::newRow("a name the server would cut") << QString(22, QChar(u'長')) << "pw"
                                                 << "63バイト";
  }
  void addUserRefusesWhatIsNoPersonsLogin() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    try {
      server_book::addUser(*admin, user, server_book::Group::Writer, password);
      QFAIL("the login was added");
    } catch (const DbError& error) {
      QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    QVERIFY(user.isEmpty() || user.startsWith(kDatabase) || !server_book::roleExists(*admin, user));
  }

  // Programs refuse a book of an earlier version, saying what to do, until the administrator
  // upgrades it; then it is as safe as a new one, however often it was upgraded.
  void upgradeBringsAnEarlierBookUp_data() {
    QTest::addColumn<int>("upgrades");
    QTest::newRow("once") << 1;
    QTest::newRow("twice") << 2;
  }
  void upgradeBringsAnEarlierBookUp() {
    QFETCH(int, upgrades);
    const QString database = QStringLiteral("earlier_%1").arg(upgrades);
    const server_book::Roles roles = server_book::roles(database);
    const auto owner = earlierBook(database);
    const auto attempt = [&] {
      return shared_book::tryServer(clusterUrl(database), QString(), QString(), kWriterPassword);
    };
    const shared_book::ServerAttempt refused = attempt();
    QCOMPARE(refused.status, shared_book::kError);
    QVERIFY2(refused.reason.contains(QStringLiteral("以前の版")) &&
                 refused.reason.contains(QStringLiteral("「nubrelo --upgrade-server-book postgresql://")),
             qPrintable(refused.reason));

    const auto reading = std::make_unique<pg::Connection>(clusterAddress(database), roles.reader, kReaderPassword);
    const auto readerStoresField = [&] {
      return refusalOf([&] {
        reading->execute(QStringLiteral("INSERT INTO パラメータ (コード, 値) VALUES ($1, 'BCC')"),
                         {settings::kNewMessageField});
      });
    };
    QVERIFY(readerStoresField().contains(QStringLiteral("row-level security")));
    QCOMPARE(server_book::upgrade(*owner).size(), 7);
    QCOMPARE(pg::storedVersion(*owner), std::optional<int>(book::kVersion));
    for (int again = 1; again < upgrades; ++again) QCOMPARE(server_book::upgrade(*owner), QStringList());

    shared_book::ServerAttempt writing = attempt();
    QCOMPARE(writing.status, shared_book::kUpdates);
    Database book;
    book.openServer(std::move(writing.connection));
    Database::Transaction transaction(book);
    book.execute(
        QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES ('新人','new@x.jp','しんじん',' ')"));
    transaction.commit();
    QCOMPARE(owner->openRecordset(QStringLiteral("SELECT count(*) FROM メール")).Fields(0).toInt(), 3);
    // The writer keeps the undo journal the upgrade made, and takes a change back with it.
    undo_journal::setAuthor(QStringLiteral("upgraded"));
    {
      Database::Transaction change(book);
      undo_journal::Recording journal(book, QStringLiteral("削除"));
      journal.watchRow(book::kEntries, 1);
      book.execute(QStringLiteral("DELETE FROM メール WHERE ID = 1"));
      journal.save();
      change.commit();
    }
    QCOMPARE(undo_journal::undo(book).done, QStringLiteral("削除"));
    QCOMPARE(owner->openRecordset(QStringLiteral("SELECT count(*) FROM メール")).Fields(0).toInt(), 3);
    const QString clearText = refusalOf(
        [&] { server_book::setRolePassword(book, settings::kAccessPassword, QStringLiteral("md5-Clear-Text-Pw")); });
    QVERIFY2(clearText.contains(QStringLiteral("only the stored form")), qPrintable(clearText));

    QCOMPARE(readerStoresField(), QString());
    reading->execute(QStringLiteral("BEGIN"));
    const QString lock =
        refusalOf([&] { reading->execute(QStringLiteral("LOCK TABLE nubrelo_write_lock IN EXCLUSIVE MODE")); });
    QVERIFY2(lock.contains(QStringLiteral("permission denied")), qPrintable(lock));

    const QString outsider = database + QStringLiteral("_outsider");
    owner->execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2")
                       .arg(outsider, owner->literal(owner->encryptedPassword(kReaderPassword, outsider))));
    const QString login = refusalOf([&] { pg::Connection(clusterAddress(database), outsider, kReaderPassword); });
    QVERIFY2(login.contains(QStringLiteral("permission denied for database")), qPrintable(login));
  }

  // A book made before the server kept its version is of the first server version: programs
  // work on it, and the upgrade gives it the table, which both roles read.
  void bookWithoutItsVersionOpens() {
    const QString database = QStringLiteral("unversioned");
    const auto owner = newBook(database);
    owner->execute(QStringLiteral("DROP TABLE nubrelo_schema"));
    dropUndoJournal(*owner);
    shared_book::ServerAttempt writing =
        shared_book::tryServer(clusterUrl(database), QString(), QString(), kWriterPassword);
    QCOMPARE(writing.status, shared_book::kUpdates);
    Database book;
    book.openServer(std::move(writing.connection));
    QCOMPARE(book.schemaVersion(), std::nullopt);
    QCOMPARE(book::newerVersion(book), QString());
    QCOMPARE(book::isOlder(book), book::kFirstServerVersion < book::kVersion);
    QVERIFY(!undo_journal::kept(book));

    const QStringList changes = server_book::upgrade(*owner);
    QCOMPARE(changes.size(), 3);  // the version's table, and the undo journal's two
    QVERIFY2(changes.front().contains(QStringLiteral("nubrelo_schema")), qPrintable(changes.front()));
    QCOMPARE(book.schemaVersion(), std::optional<int>(book::kVersion));
    QVERIFY(undo_journal::kept(book));
    const auto reading = std::make_unique<pg::Connection>(clusterAddress(database), server_book::roles(database).reader,
                                                          kReaderPassword);
    QCOMPARE(pg::storedVersion(*reading), std::optional<int>(book::kVersion));
    const QString change = refusalOf([&] { book.setSchemaVersion(book::kVersion + 1); });
    QVERIFY2(change.contains(QStringLiteral("permission denied")), qPrintable(change));
  }

  // A book a later version made is not worked on, and the upgrade leaves it as it is.
  void newerBookIsRefusedUnchanged() {
    const QString database = QStringLiteral("newer");
    const auto owner = newBook(database);
    pg::storeVersion(*owner, book::kVersion + 1);
    const auto state = [&] {
      return rows(owner->openRecordset(QStringLiteral("SELECT * FROM メール ORDER BY id"))) +
             rows(owner->openRecordset(QStringLiteral("SELECT version FROM nubrelo_schema")));
    };
    const QStringList before = state();
    const std::pair<QString, QString> logins[] = {{kReaderPassword, QString()}, {QString(), kWriterPassword}};
    for (const auto& [access, update] : logins) {
      const shared_book::ServerAttempt refused =
          shared_book::tryServer(clusterUrl(database), QString(), access, update);
      QCOMPARE(refused.status, shared_book::kError);
      QVERIFY2(refused.reason.contains(QStringLiteral("新しい版の Nubrelo で作られたか更新された")),
               qPrintable(refused.reason));
    }
    const QString upgrade = refusalOf([&] { server_book::upgrade(*owner); });
    QVERIFY2(upgrade.contains(QStringLiteral("新しい版")), qPrintable(upgrade));
    QCOMPARE(state(), before);
  }

  void upgradeRefusesWhatIsNoBook() {
    pg::Connection cluster(clusterAddress(QStringLiteral("postgres")), QString(), QString());
    const QString refusal = refusalOf([&] { server_book::upgrade(cluster); });
    QVERIFY2(refusal.contains(QStringLiteral("共有アドレス帳ではありません")), qPrintable(refusal));
    QVERIFY(cluster.openRecordset(QStringLiteral("SELECT to_regclass('nubrelo_write_lock')")).Fields(0).isNull());
  }

  // The settings window of an updating installation gives the roles new passwords; the server
  // takes them from no one else, and never a password in the clear.
  void writerGivesTheRolesNewPasswords() {
    Database book;
    book.openServer(writer());
    for (const QString& code : {settings::kAccessPassword, settings::kUpdatePassword}) {
      QVERIFY(server_book::demandedByRole(book, code));
      QVERIFY(server_book::rolePasswordGiven(book, code));
    }
    QVERIFY(!server_book::demandedByRole(book, settings::kStartPassword));
    const QString fresh = QStringLiteral("新しい'読む");
    server_book::setRolePassword(book, settings::kAccessPassword,
                                 server_book::rolePasswordForm(book, settings::kAccessPassword, fresh));
    QVERIFY_THROWS_EXCEPTION(DbError, reader());
    QCOMPARE(as(server_book::roles(kDatabase).reader, fresh)->user(), server_book::roles(kDatabase).reader);

    const auto refused = [&](Database& db, const QVariantList& values, const QString& refusal) {
      try {
        db.execute(QStringLiteral("SELECT nubrelo_set_password(?, ?)"), values);
        QFAIL("the server took it");
      } catch (const DbError& error) {
        QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
      }
    };
    refused(book, {QStringLiteral("postgres"), QVariant()}, QStringLiteral("no such role"));
    Database asReader;
    asReader.openServer(as(server_book::roles(kDatabase).reader, fresh));
    refused(asReader, {QStringLiteral("reader"), QVariant()}, QStringLiteral("permission denied"));

    // No password: nobody logs in as that role any more.
    server_book::setRolePassword(book, settings::kAccessPassword, QString());
    QVERIFY(!server_book::rolePasswordGiven(book, settings::kAccessPassword));
    QVERIFY_THROWS_EXCEPTION(DbError, as(server_book::roles(kDatabase).reader, fresh));
    server_book::setRolePassword(book, settings::kAccessPassword,
                                 server_book::rolePasswordForm(book, settings::kAccessPassword, kReaderPassword));
  }
};

QTEST_GUILESS_MAIN(TestServerBook)
#include "tst_server_book.moc"
