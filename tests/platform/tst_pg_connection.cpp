#include <QtTest>

#include "platform/pg_connection.h"

// What names a server book; the rest is tried against a server in tests/server.
class TestPgConnection : public QObject {
  Q_OBJECT

 private slots:
  void readsServerUrls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("sslmode");
    QTest::addColumn<QString>("error");  // a part of the reason; empty when accepted

    QTest::newRow("host and database") << "postgresql://db.example.jp/addresses"
                                       << "db.example.jp" << 0 << "addresses"
                                       << ""
                                       << "";
    QTest::newRow("with a port") << "postgresql://10.0.0.5:5433/book"
                                 << "10.0.0.5" << 5433 << "book"
                                 << ""
                                 << "";
    QTest::newRow("IPv6") << "postgresql://[::1]:5432/book"
                          << "::1" << 5432 << "book"
                          << ""
                          << "";
    QTest::newRow("scheme in capitals") << "POSTGRESQL://host/book"
                                        << "host" << 0 << "book"
                                        << ""
                                        << "";
    QTest::newRow("encoded Japanese name") << "postgresql://host/%E5%90%8D%E7%B0%BF"
                                           << "host" << 0 << "名簿"
                                           << ""
                                           << "";
    QTest::newRow("Japanese name") << "postgresql://host/名簿"
                                   << "host" << 0 << "名簿"
                                   << ""
                                   << "";
    QTest::newRow("a folder") << "/home/taro/share"
                              << "" << 0 << ""
                              << ""
                              << "postgresql://";
    QTest::newRow("another scheme") << "mysql://host/book"
                                    << "" << 0 << ""
                                    << ""
                                    << "postgresql://";
    QTest::newRow("short scheme") << "postgres://host/book"
                                  << "" << 0 << ""
                                  << ""
                                  << "postgresql://";
    QTest::newRow("a user") << "postgresql://taro@host/book"
                            << "" << 0 << ""
                            << ""
                            << "利用者名";
    QTest::newRow("user and password") << "postgresql://taro:secret@host/book"
                                       << "" << 0 << ""
                                       << ""
                                       << "パスワード";
    QTest::newRow("empty user part") << "postgresql://@host/book"
                                     << "" << 0 << ""
                                     << ""
                                     << "利用者名";
    QTest::newRow("no host") << "postgresql:///book"
                             << "" << 0 << ""
                             << ""
                             << "ホスト名";
    QTest::newRow("no database") << "postgresql://host"
                                 << "" << 0 << ""
                                 << ""
                                 << "データベース名";
    QTest::newRow("only a slash") << "postgresql://host/"
                                  << "" << 0 << ""
                                  << ""
                                  << "データベース名";
    QTest::newRow("a deeper path") << "postgresql://host/book/more"
                                   << "" << 0 << ""
                                   << ""
                                   << "「/」";
    QTest::newRow("TLS with a checked certificate") << "postgresql://db.example.jp/addresses?sslmode=verify-full"
                                                    << "db.example.jp" << 0 << "addresses"
                                                    << "verify-full"
                                                    << "";
    QTest::newRow("TLS required") << "postgresql://host:5432/book?sslmode=require"
                                  << "host" << 5432 << "book"
                                  << "require"
                                  << "";
    QTest::newRow("TLS turned off") << "postgresql://host/book?sslmode=disable"
                                    << "" << 0 << ""
                                    << ""
                                    << "sslmode=verify-full";
    QTest::newRow("TLS only when offered") << "postgresql://host/book?sslmode=prefer"
                                           << "" << 0 << ""
                                           << ""
                                           << "sslmode=verify-full";
    QTest::newRow("another setting") << "postgresql://host/book?user=postgres"
                                     << "" << 0 << ""
                                     << ""
                                     << "sslmode=verify-full";
    QTest::newRow("TLS and another setting") << "postgresql://host/book?sslmode=verify-full&host=elsewhere"
                                             << "" << 0 << ""
                                             << ""
                                             << "sslmode=verify-full";
    QTest::newRow("two modes") << "postgresql://host/book?sslmode=verify-full&sslmode=disable"
                               << "" << 0 << ""
                               << ""
                               << "sslmode=verify-full";
    QTest::newRow("a fragment") << "postgresql://host/book#x"
                                << "" << 0 << ""
                                << ""
                                << "「#」";
    QTest::newRow("port zero") << "postgresql://host:0/book"
                               << "" << 0 << ""
                               << ""
                               << "ポート番号";
    QTest::newRow("port too large") << "postgresql://host:70000/book"
                                    << "" << 0 << ""
                                    << ""
                                    << "URL";
    QTest::newRow("port not a number") << "postgresql://host:abc/book"
                                       << "" << 0 << ""
                                       << ""
                                       << "URL";
  }
  void readsServerUrls() {
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, sslmode);
    QFETCH(QString, error);
    const pg::ParsedUrl parsed = pg::parseUrl(text);
    if (!error.isEmpty()) {
      QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
      return;
    }
    QCOMPARE(parsed.error, QString());
    QCOMPARE(parsed.address.host, host);
    QCOMPARE(parsed.address.port, port);
    QCOMPARE(parsed.address.database, database);
    QCOMPARE(parsed.address.sslmode, sslmode);
    QVERIFY(pg::isPostgresUrl(text));
  }
};

QTEST_APPLESS_MAIN(TestPgConnection)
#include "tst_pg_connection.moc"
