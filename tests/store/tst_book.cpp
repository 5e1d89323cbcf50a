#include <QtTest>

#include "platform/database.h"
#include "store/book.h"
#include "store/settings.h"
#include "test_home.h"

namespace {

QStringList columnsOf(Database& db, const QString& table) {
  QStringList columns;
  Recordset rs = db.openRecordset(QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"), {table});
  for (; !rs.Eof(); rs.MoveNext()) columns << rs.text(0) + QLatin1Char(' ') + rs.text(1);
  return columns;
}

}  // namespace

class TestBook : public QObject {
  Q_OBJECT

  TestHome home;
  QString path;
  Database db;

 private slots:
  void init() {
    db.close();
    path = home.file(QStringLiteral("data.mdb"));
    QFile::remove(path);
    book::create(path, bookFilePassword());
    QCOMPARE(db.open(path, bookFilePassword()), Database::OpenError::None);
  }

  void hasTheFiveTables_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("メール") << QStringLiteral("メール")
                            << QStringList{"ID INTEGER", "名前 TEXT",   "アドレス TEXT", "ふりがな TEXT",
                                           "キー TEXT",  "予備１ TEXT", "予備２ TEXT"};
    QTest::newRow("クローン") << QStringLiteral("クローン")
                              << QStringList{"ID INTEGER", "ID2 INTEGER", "名前 TEXT", "アドレス TEXT"};
    QTest::newRow("パラメータ") << QStringLiteral("パラメータ") << QStringList{"コード TEXT", "値 TEXT"};
    QTest::newRow("コード") << QStringLiteral("コード")
                            << QStringList{"ID INTEGER", "区分 TEXT", "キー TEXT", "予備１ TEXT", "予備２ TEXT"};
    QTest::newRow("名簿")
        << QStringLiteral("名簿")
        << QStringList{"ID INTEGER",           "姓 TEXT",     "名 TEXT",         "携帯電話 TEXT", "サークルネーム TEXT",
                       "郵便番号 TEXT",        "ＴＥＬ TEXT", "ＦＡＸ TEXT",     "住所１ TEXT",   "住所２ TEXT",
                       "配偶者フラグ BOOLEAN", "メール TEXT", "携帯メール TEXT", "ふりがな TEXT"};
  }
  void hasTheFiveTables() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QCOMPARE(columnsOf(db, table), columns);
  }

  void newBookHasTheCurrentVersion() {
    QCOMPARE(db.openRecordset(QStringLiteral("PRAGMA user_version")).Fields(0).toInt(), book::kVersion);
    QCOMPARE(book::newerVersion(db), QString());
  }

  void startsWithOnlyTheWindowPosition() {
    QVERIFY(settings::read(db, settings::kTopX).has_value());
    QVERIFY(settings::read(db, settings::kTopY).has_value());
    QCOMPARE(db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM パラメータ")).Fields(0).toInt(), 2);
    QVERIFY(db.openRecordset(QStringLiteral("SELECT * FROM メール")).Eof());
  }

  void newRosterRowHasTheFlagUnset() {
    db.execute(QStringLiteral("INSERT INTO 名簿 (姓) VALUES ('x')"));
    Recordset rs = db.openRecordset(QStringLiteral("SELECT 配偶者フラグ, メール FROM 名簿"));
    QCOMPARE(rs.Fields(0).toInt(), 0);
    QVERIFY(rs.Fields(1).isNull());
  }

  void neverOverwritesAnExistingFile() {
    const QByteArray before = fileBytes(path);
    QVERIFY_THROWS_EXCEPTION(DbError, book::create(path, bookFilePassword()));
    QCOMPARE(fileBytes(path), before);
  }

  void settingsRows() {
    QVERIFY(!settings::read(db, settings::kSeparator));
    settings::update(db, settings::kSeparator, QStringLiteral(";"));
    QVERIFY2(!settings::read(db, settings::kSeparator), "update creates no row");
    settings::insert(db, settings::kSeparator, QStringLiteral(" "));
    settings::update(db, settings::kSeparator, QString());
    QCOMPARE(*settings::read(db, settings::kSeparator), QString());
    settings::replace(db, settings::kSharedPath, QStringLiteral("/tmp/o'neil.mdb"));
    QCOMPARE(*settings::read(db, settings::kSharedPath), QStringLiteral("/tmp/o'neil.mdb"));
    settings::replace(db, settings::kSharedPath, QString());
    QVERIFY(!settings::read(db, settings::kSharedPath));
  }
};

QTEST_GUILESS_MAIN(TestBook)
#include "tst_book.moc"
