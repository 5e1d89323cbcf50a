#include <QtTest>

#include "platform/database.h"
#include "test_home.h"

class TestDatabase : public QObject {
  Q_OBJECT

  TestHome home;
  QString path;
  Database db;

 private slots:
  void init() {
    path = home.file(QStringLiteral("book.mdb"));
    QFile::remove(path);
    Database::createFile(path, QStringLiteral("secret1234"));
    QCOMPARE(db.open(path, QStringLiteral("secret1234")), Database::OpenError::None);
    db.execute(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)"));
  }

  void refusesWhatIsNotThisBook_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("expected");
    QTest::newRow("text file") << QByteArray("名前,アドレス\r\n") << QString() << int(Database::OpenError::NotABook);
    QTest::newRow("empty file") << QByteArray() << QString() << int(Database::OpenError::NotABook);
    QTest::newRow("other password") << QByteArray("book") << QStringLiteral("other")
                                    << int(Database::OpenError::WrongPassword);
  }
  void refusesWhatIsNotThisBook() {
    QFETCH(QByteArray, content);
    QFETCH(QString, password);
    QFETCH(int, expected);
    const QString candidate = home.file(QStringLiteral("candidate.mdb"));
    QFile::remove(candidate);
    if (content == "book") {
      Database::createFile(candidate, QStringLiteral("secret1234"));
    } else {
      QFile f(candidate);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    const QByteArray before = fileBytes(candidate);
    QCOMPARE(int(db.open(candidate, password)), expected);
    QCOMPARE(fileBytes(candidate), before);
    // The book that was open stays open.
    QCOMPARE(db.path(), QFileInfo(path).absoluteFilePath());
    db.execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QStringLiteral("still open")});
  }

  void refusesAnSqliteFileWithoutTheMarker() {
    const QString plain = home.file(QStringLiteral("plain.db"));
    QFile::remove(plain);
    {
      Database::createFile(plain, QStringLiteral("x"));
      Database other;
      QCOMPARE(other.open(plain, QStringLiteral("x")), Database::OpenError::None);
      other.execute(QStringLiteral("PRAGMA application_id = 0"));
    }
    QCOMPARE(db.open(plain, QStringLiteral("x")), Database::OpenError::NotABook);
  }

  void neverCreatesAMissingFile() {
    const QString missing = home.file(QStringLiteral("missing.mdb"));
    QCOMPARE(db.open(missing, QStringLiteral("secret1234")), Database::OpenError::Missing);
    QVERIFY(!QFile::exists(missing));
  }

  void valuesAreStoredAsGiven_data() {
    QTest::addColumn<QVariant>("value");
    QTest::newRow("apostrophes") << QVariant(QStringLiteral("O'Brien's"));
    QTest::newRow("statement") << QVariant(QStringLiteral("'; DROP TABLE t; --"));
    QTest::newRow("empty text") << QVariant(QStringLiteral(""));
    QTest::newRow("null") << QVariant();
    QTest::newRow("japanese") << QVariant(QStringLiteral("山田　太郎①"));
  }
  void valuesAreStoredAsGiven() {
    QFETCH(QVariant, value);
    db.execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {value});
    Recordset rs = db.openRecordset(QStringLiteral("SELECT v FROM t WHERE ID = ?"), {db.lastInsertRowId()});
    QVERIFY(!rs.Eof());
    QCOMPARE(rs.Fields(0).isNull(), value.isNull());
    QCOMPARE(rs.Fields(0).toString(), value.toString());
  }

  void recordsetWalks() {
    Recordset empty = db.openRecordset(QStringLiteral("SELECT v FROM t"));
    QVERIFY(empty.Eof());
    for (const char* v : {"a", "b", "c"})
      db.execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QString::fromLatin1(v)});
    Recordset rs = db.openRecordset(QStringLiteral("SELECT v, ID FROM t ORDER BY ID"));
    rs.MoveLast();
    QCOMPARE(rs.RecordCount(), 3);
    QCOMPARE(rs.text(0), QStringLiteral("c"));
    rs.MoveFirst();
    QStringList seen;
    while (!rs.Eof()) {
      seen << rs.text(0);
      rs.MoveNext();
    }
    QCOMPARE(seen, QStringList({"a", "b", "c"}));
    QVERIFY(rs.Fields(0).isNull());
  }

  void badStatementThrows() {
    QVERIFY_THROWS_EXCEPTION(DbError, db.execute(QStringLiteral("INSERT INTO nowhere VALUES (1)")));
  }

  void transactionIsAllOrNothing() {
    try {
      Database::Transaction transaction(db);
      db.execute(QStringLiteral("INSERT INTO t (v) VALUES ('kept?')"));
      db.execute(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
      transaction.commit();
    } catch (const DbError&) {
    }
    QVERIFY(db.openRecordset(QStringLiteral("SELECT v FROM t")).Eof());
    {
      Database::Transaction transaction(db);
      db.execute(QStringLiteral("INSERT INTO t (v) VALUES ('kept')"));
      transaction.commit();
    }
    QVERIFY(!db.openRecordset(QStringLiteral("SELECT v FROM t")).Eof());
  }

  void counterNeverReusesANumber() {
    db.execute(QStringLiteral("INSERT INTO t (v) VALUES ('a')"));
    const qint64 first = db.lastInsertRowId();
    db.execute(QStringLiteral("DELETE FROM t"));
    db.execute(QStringLiteral("INSERT INTO t (v) VALUES ('b')"));
    QVERIFY(db.lastInsertRowId() > first);
  }

  void matchingAndOrderAreJapanese() {
    for (const char* v : {"ヤマダ", "あべ", "ﾔﾏｼﾀ", "やまだ"})
      db.execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QString::fromUtf8(v)});
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT v FROM t WHERE jet_like('*' || ? || '*', v) ORDER BY v COLLATE READING, ID"),
        {QStringLiteral("やま")});
    QStringList seen;
    for (; !rs.Eof(); rs.MoveNext()) seen << rs.text(0);
    QCOMPARE(seen, QStringList({"ﾔﾏｼﾀ", "ヤマダ", "やまだ"}));
  }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
