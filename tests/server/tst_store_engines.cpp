#include <QtTest>
#include <future>
#include <memory>

#include "csv_import/import_run.h"
#include "platform/database.h"
#include "platform/pg_connection.h"
#include "store/address_query.h"
#include "store/book.h"
#include "store/entries.h"
#include "store/entry_list.h"
#include "store/groups.h"
#include "store/membership_key.h"
#include "store/pending_renames.h"
#include "store/roster.h"
#include "store/selection.h"
#include "store/server_book.h"
#include "test_home.h"
#include "throwaway_cluster.h"
#include "undo_changes.h"

// The store's answers from a book file and from a server book made from it must be the same.
// Runs under tests/server/with_server.sh, which starts a throwaway cluster.
namespace {

const QString kDatabase = QStringLiteral("engines");
const QString kWriterPassword = QStringLiteral("書く");

// Texts that fold alike or nearly: letter case, width, kana type, voiced half-width kana, a
// pattern character, Nulls and blanks.
const QStringList kReadings = {
    QStringLiteral("やまだ"), QStringLiteral("ヤマダ"),   QStringLiteral("ﾔﾏﾀﾞ"),     QStringLiteral("やまた"),
    QStringLiteral("Yamada"), QStringLiteral("ｙａｍａ"), QStringLiteral("がっこう"), QStringLiteral("ｶﾞｯｺｳ"),
    QStringLiteral(" "),      QStringLiteral(""),         QStringLiteral("[1]"),      QStringLiteral("ゔぁ"),
};
const QStringList kNames = {
    QStringLiteral("山田 太郎"), QStringLiteral("TARO"), QStringLiteral("ｔａｒｏ"), QStringLiteral("学校"),
    QStringLiteral("O'Brien"),   QStringLiteral("#7"),   QStringLiteral("Ülker"),    QStringLiteral("斎藤*"),
};
const QStringList kKeys = {QStringLiteral("友人/"), QStringLiteral("仕事/友人/"), QStringLiteral(" "),
                           QStringLiteral("仕事/"), QStringLiteral("友人2/"),     QStringLiteral("")};

QVariant sometimesNull(const QString& text, int i, int every) { return i % every == 0 ? QVariant() : QVariant(text); }

// Addresses repeat in other letter cases so the duplicate check has work.
QString address(int i) {
  const QString local = QStringLiteral("user%1").arg(i % 97);
  return (i % 3 == 0 ? local.toUpper() : local) +
         (i % 5 == 0 ? QStringLiteral("@Example.JP") : QStringLiteral("@example.jp"));
}

void fill(Database& db) {
  Database::Transaction transaction(db);
  for (int i = 0; i < 400; ++i) {
    db.execute(QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー,予備２) VALUES (?,?,?,?,?)"),
               {kNames[i % kNames.size()], sometimesNull(address(i), i, 37),
                sometimesNull(kReadings[i % kReadings.size()], i, 11), sometimesNull(kKeys[i % kKeys.size()], i, 13),
                QVariant()});
  }
  for (int i = 0; i < 60; ++i) {
    db.execute(QStringLiteral("INSERT INTO 名簿 (姓,名,住所１,ＴＥＬ,ふりがな,メール) VALUES (?,?,?,?,?,?)"),
               {kNames[i % kNames.size()], sometimesNull(QStringLiteral("花子"), i, 4),
                QStringLiteral("東京都%1丁目").arg(i % 9), QStringLiteral("03-1234-%1").arg(i, 4, 10, QLatin1Char('0')),
                sometimesNull(kReadings[i % kReadings.size()], i, 7), QString::number(i + 1)});
  }
  for (const QString& group : {QStringLiteral("友人"), QStringLiteral("仕事"), QStringLiteral("友人2")})
    groups::add(db, group);
  selection::add(db, 1, {5, 17});
  transaction.commit();
}

QStringList ids(const std::vector<const entries::ListedEntry*>& listed) {
  QStringList result;
  for (const entries::ListedEntry* entry : listed) result << QString::number(entry->id);
  return result;
}

QStringList rows(Recordset rs) {
  QStringList result;
  for (; !rs.Eof(); rs.MoveNext()) {
    QStringList cells;
    for (int i = 0; i < rs.FieldCount(); ++i) cells << (rs.Fields(i).isNull() ? QStringLiteral("NULL") : rs.text(i));
    result << cells.join(QLatin1Char('|'));
  }
  return result;
}

QString orNull(const std::optional<QString>& text) { return text.value_or(QStringLiteral("NULL")); }

// The roster rows as rows() writes them.
QStringList rows(const std::vector<DetailRecord>& records) {
  QStringList result;
  for (const DetailRecord& record : records) {
    QStringList cells{QString::number(record.id)};
    for (const QString& detail : record.details) cells << detail;
    cells << QString::number(record.spouse) << record.mail << record.mobileMail << record.reading;
    result << cells.join(QLatin1Char('|'));
  }
  return result;
}

// The export's entries, the same way, read perPage at a time.
QStringList exportedRows(Database& db, const QString& group, qint64 perPage) {
  QStringList result;
  entries::forEachExported(db, group, perPage, [&result](const entries::Entry& entry) {
    result << QStringList{QString::number(entry.id), entry.name,          entry.address, entry.reading, entry.key,
                          orNull(entry.rosterLink),  orNull(entry.record)}
                  .join(QLatin1Char('|'));
    return true;
  });
  return result;
}

QStringList table(Database& db, const QString& name) {
  for (const book::Table& table : book::tables()) {
    if (QString::fromUtf8(table.name) != name) continue;
    QStringList columns;
    for (const char* column : table.columns) columns << book::columnName(column);
    return rows(db.openRecordset(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(QLatin1Char(',')), name, columns.front())));
  }
  return {};
}

}  // namespace

class TestStoreEngines : public QObject {
  Q_OBJECT

  TestHome home;
  Database local;
  Database server;
  std::unique_ptr<pg::Connection> admin;

  qint64 entryCount(Database& db) {
    return db.openRecordset(QStringLiteral("SELECT count(*) FROM メール")).Fields(0).toLongLong();
  }

  // A server book made from a small local one, for the undo steps, and its writer's connection.
  Database undoLocal;
  Database undoServer;
  std::unique_ptr<pg::Connection> undoOwner;
  void openUndoBook() {
    if (undoServer.isOpen()) return;
    const QString path = home.file(QStringLiteral("undo.mdb"));
    book::create(path, bookFilePassword());
    QCOMPARE(undoLocal.open(path, bookFilePassword()), Database::OpenError::None);
    undo_changes::fill(undoLocal);
    const QString database = QStringLiteral("undo");
    pg::Connection(clusterAddress(QStringLiteral("postgres")), QString(), QString())
        .execute(QStringLiteral("CREATE DATABASE ") + database);
    undoOwner = std::make_unique<pg::Connection>(clusterAddress(database), QString(), QString());
    server_book::create(*undoOwner, undoLocal, QStringLiteral("読む"), kWriterPassword);
    undoServer.openServer(std::make_unique<pg::Connection>(clusterAddress(database),
                                                           server_book::roles(database).writer, kWriterPassword));
    undo_journal::setAuthor(QStringLiteral("this-installation"));
  }

  void bothListAlike(const QString& group, const QString& search) {
    entries::EntryList fromFile, fromServer;
    const QStringList expected = ids(fromFile.listed(local, group, search));
    QCOMPARE(ids(fromServer.listed(server, group, search)), expected);
  }

 private slots:
  void initTestCase() {
    if (qEnvironmentVariable("PGHOST").isEmpty())
      QSKIP("no PostgreSQL server: run it through tests/server/with_server.sh");
    const QString path = home.file(QStringLiteral("data.mdb"));
    book::create(path, bookFilePassword());
    QCOMPARE(local.open(path, bookFilePassword()), Database::OpenError::None);
    fill(local);
    pg::Connection(clusterAddress(QStringLiteral("postgres")), QString(), QString())
        .execute(QStringLiteral("CREATE DATABASE ") + kDatabase);
    const pg::ServerAddress book = clusterAddress(kDatabase);
    admin = std::make_unique<pg::Connection>(book, QString(), QString());
    server_book::create(*admin, local, QStringLiteral("読む"), kWriterPassword);
    server.openServer(std::make_unique<pg::Connection>(book, server_book::roles(kDatabase).writer, kWriterPassword));
  }

  // The writer keeps the server book's undo journal as a book file's: each change taken back and
  // made again, row for row.
  void undoOnTheServer_data() { undo_changes::addKinds(); }
  void undoOnTheServer() {
    QFETCH(undo_changes::Change, change);
    QFETCH(QString, what);
    openUndoBook();
    undo_changes::undoAndRedoRestore(undoServer, change, what);
  }

  // Another user of the book changed the row meanwhile: nothing is taken back.
  void undoOnTheServerRefusedAfterAnotherChange() {
    openUndoBook();
    undo_changes::editEntry(undoServer);
    undoOwner->execute(QStringLiteral("UPDATE 名簿 SET 姓 = 'X'"));
    const QStringList changed = undo_changes::bookRows(undoServer);
    QCOMPARE(undo_journal::undo(undoServer).refusal,
             QStringLiteral("ほかのプログラムがこの内容を変更したため、元に戻せません。"));
    QCOMPARE(undo_changes::bookRows(undoServer), changed);
  }

  // The book's checks ask the catalog of either engine, whose unquoted names the server folds.
  void catalogAlike() {
    for (Database* db : {&local, &server}) {
      QCOMPARE(book::missingPart(*db), QString());
      QCOMPARE(book::problem(*db, book::Check::Thorough), QString());
      QVERIFY(book::hasAddressIndexes(*db));
      for (const char* sql : book::indexes()) QVERIFY2(db->hasIndex(QString::fromUtf8(sql).section(u' ', 5, 5)), sql);
      QVERIFY(!db->hasIndex(QStringLiteral("メール_ない索引")));
      QVERIFY(db->columns(QStringLiteral("ない表")).isEmpty());
      QCOMPARE(db->schemaVersion(), std::optional<int>(book::kVersion));
    }
  }

  void listsAlike_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("search");
    QTest::newRow("all") << ""
                         << "";
    QTest::newRow("group") << "友人"
                           << "";
    QTest::newRow("no group") << address_query::kNoGroup << "";
    QTest::newRow("duplicates") << address_query::kDuplicates << "";
    for (const char* search : {"やま", "ﾔﾏ",    "ヤマダ", "taro",     "ＴＡＲＯ",   "example.JP", "[a-c]", "[!a-z]",
                               "#",    "?",     "*",      "[1]",      "ｶﾞ",         "が",         "u",     "ü",
                               "'",    "[z-a]", "[]",     "山田太郎", "山田　太郎", "ta ro"})
      QTest::newRow(search) << "" << QString::fromUtf8(search);
  }
  void listsAlike() {
    QFETCH(QString, group);
    QFETCH(QString, search);
    bothListAlike(group, search);
  }

  void detailSearchesAlike_data() {
    QTest::addColumn<QString>("text");
    for (const char* text : {"", "花子", "東京都3", "03-1234-001#", "taro", "[!0-9]"})
      QTest::newRow(text) << QString::fromUtf8(text);
  }
  void detailSearchesAlike() {
    QFETCH(QString, text);
    const QStringList expected = rows(roster::search(local, text));
    QCOMPARE(rows(roster::search(server, text)), expected);
  }

  // The export reads the same entries a page at a time.
  void exportPagesAlike() {
    for (const QString& group : {QString(), QStringLiteral("友人")}) {
      QCOMPARE(entries::countForExport(server, group), entries::countForExport(local, group));
      for (Database* db : {&local, &server})
        QCOMPARE(exportedRows(*db, group, 150), exportedRows(local, group, 100000));
    }
  }

  // Changes made the same way leave the same rows, and a kept list follows them on both.
  void changesAlike() {
    entries::EntryList fromFile, fromServer;
    QCOMPARE(ids(fromServer.listed(server, QString(), QString())), ids(fromFile.listed(local, QString(), QString())));
    for (Database* db : {&local, &server}) {
      // A group rename as the settings window applies it.
      Database::Transaction transaction(*db);
      entries::renameInKeys(*db, QStringLiteral("友人"), QStringLiteral("親友"));
      transaction.commit();
      // More keys than a server statement takes.
      QVERIFY(db->openRecordset(QStringLiteral("SELECT count(*) FROM メール WHERE instr(キー, '親友') > 0"))
                  .Fields(0)
                  .toInt() > 100);

      // A batch of more lines than a server statement takes.
      std::vector<import_run::NewEntry> imported;
      for (int i = 0; i < 250; ++i)
        imported.push_back({i + 1,
                            QStringLiteral("取込%1").arg(i),
                            address(i),
                            kReadings[i % kReadings.size()],
                            {QStringLiteral("新規")},
                            membership_key::build({QStringLiteral("新規")}),
                            true,
                            {}});
      QCOMPARE(import_run::store(*db, imported, 230).stored, 250);

      entries::update(*db, 3,
                      entries::edited(QStringLiteral("あ"), QStringLiteral("A@x.jp"), QStringLiteral("ア"),
                                      QStringLiteral(" "), QString()));
      entries::remove(*db, 4);
      selection::remove(*db, 5);
      selection::add(*db, 3, {6});
    }
    for (const char* name : {"メール", "コード", "クローン"})
      QCOMPARE(table(server, QString::fromUtf8(name)), table(local, QString::fromUtf8(name)));
    QCOMPARE(ids(fromServer.listed(server, QString(), QString())), ids(fromFile.listed(local, QString(), QString())));
    QCOMPARE(ids(fromServer.listed(server, QStringLiteral("親友"), QString())),
             ids(fromFile.listed(local, QStringLiteral("親友"), QString())));
  }

  // Rows left by settings windows: only those whose window is gone go, and a tag whose lease is
  // no number (an older program's, or a damaged one) must not stop the server from finding them.
  void abandonedRenamesAlike() {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (Database* db : {&local, &server}) {
      pending_renames::Owner live;
      live.record(*db, QStringLiteral("友人2"), QStringLiteral("旧友"), now);
      for (const QVariant& tag :
           {QVariant(QStringLiteral("去った窓 %1").arg(now - 1)), QVariant(QStringLiteral("古い窓")),
            QVariant(QStringLiteral("壊れた 窓")), QVariant(QStringLiteral("符号 +%1").arg(now + 60)),
            QVariant(QStringLiteral("末尾 %1秒").arg(now - 60)), QVariant()})
        db->execute(QStringLiteral("INSERT INTO コード (予備１,予備２,区分,キー) VALUES('甲','乙','変換',?)"), {tag});
      pending_renames::removeAbandoned(*db, now);
      QVERIFY(live.renames(*db).has_value());
      live.removeAll(*db);  // its name differs between the two
    }
    const QStringList kept = table(server, QStringLiteral("コード"));
    QCOMPARE(kept, table(local, QStringLiteral("コード")));
    QCOMPARE(kept.filter(QStringLiteral("|変換|")).size(), 2);  // 古い窓 and 符号 +
  }

  // The connection cut in the middle of a change: nothing of it is stored, every later statement
  // of that change fails too, and the next action connects again.
  void cutConnectionKeepsAllOrNothing() {
    const qint64 before = entryCount(server);
    const QVariant backend = server.openRecordset(QStringLiteral("SELECT pg_backend_pid()")).Fields(0);
    {
      Database::Transaction transaction(server);
      entries::insert(
          server, entries::edited(QStringLiteral("途中"), QStringLiteral("a@x.jp"), QString(), QString(), QString()));
      admin->execute(QStringLiteral("SELECT pg_terminate_backend($1)"), {backend});
      for (int attempt = 0; attempt < 2; ++attempt) {
        try {
          entries::insert(server, entries::edited(QStringLiteral("途中"), QStringLiteral("b@x.jp"), QString(),
                                                  QString(), QString()));
          QFAIL("a statement after the cut was stored");
        } catch (const DbError& error) {
          QVERIFY2(error.message().contains(QStringLiteral("接続が切れました")), qPrintable(error.message()));
        }
      }
    }
    QCOMPARE(entryCount(server), before);
    QVERIFY(server.openRecordset(QStringLiteral("SELECT pg_backend_pid()")).Fields(0) != backend);
  }

  // Cut while a change waits for the book's write lock (a server stopped meanwhile): the change
  // fails saying so, and the next one connects again instead of failing for ever.
  void cutWhileWaitingForTheWriteLockConnectsAgain() {
    const qint64 before = entryCount(server);
    const QVariant backend = server.openRecordset(QStringLiteral("SELECT pg_backend_pid()")).Fields(0);
    pg::Connection holder(clusterAddress(kDatabase), QString(), QString());
    holder.execute(QStringLiteral("BEGIN"));
    holder.execute(QStringLiteral("LOCK TABLE nubrelo_write_lock IN EXCLUSIVE MODE"));
    std::future<QString> waited = std::async(std::launch::async, [this] {
      try {
        Database::Transaction transaction(server);
        return QStringLiteral("the lock was had");
      } catch (const DbError& error) {
        return error.message();
      }
    });
    const auto waiting = [&] {
      return admin
                 ->openRecordset(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = $1 AND NOT granted"),
                                 {backend})
                 .Fields(0)
                 .toInt() == 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(waiting(), 60000);
    admin->execute(QStringLiteral("SELECT pg_terminate_backend($1, 60000)"), {backend});
    const QString failure = waited.get();
    QVERIFY2(failure.contains(QStringLiteral("接続が切れました")), qPrintable(failure));
    holder.execute(QStringLiteral("ROLLBACK"));
    for (int change = 0; change < 2; ++change) {
      Database::Transaction transaction(server);
      entries::insert(
          server, entries::edited(QStringLiteral("次"), QStringLiteral("next@x.jp"), QString(), QString(), QString()));
      transaction.commit();
    }
    QCOMPARE(entryCount(server), before + 2);
  }
};

QTEST_GUILESS_MAIN(TestStoreEngines)
#include "tst_store_engines.moc"
