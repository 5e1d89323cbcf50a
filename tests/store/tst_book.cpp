#include <QtTest>

#include "platform/database.h"
#include "store/book.h"
#include "store/detail_record.h"
#include "store/entry.h"
#include "store/settings.h"
#include "store/undo_journal.h"
#include "test_home.h"

namespace {

// Every row of every table of the book, in a fixed order.
QStringList bookRows(Database& db) {
  QStringList rows;
  for (const book::Table& table : book::tables()) {
    if (db.columns(QString::fromUtf8(table.name)).isEmpty()) continue;  // a table a later version added
    QStringList columns;
    for (const char* column : table.columns) columns << book::columnName(column);
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                                             .arg(columns.join(QLatin1Char(',')), QString::fromUtf8(table.name)));
         !rs.Eof(); rs.MoveNext()) {
      QStringList cells{QString::fromUtf8(table.name)};
      for (int i = 0; i < rs.FieldCount(); ++i) cells << (rs.Fields(i).isNull() ? QStringLiteral("NULL") : rs.text(i));
      rows << cells.join(QLatin1Char('|'));
    }
  }
  return rows;
}

// A book file as an earlier version left it: the marker and password record, then the statements
// of the fixtures, one to a line, each version's after those of the version before.
void makeFixtureBook(const QString& path, const QStringList& fixtures) {
  QFile::remove(path);
  Database::createFile(path, bookFilePassword());
  Database db;
  QCOMPARE(db.open(path, bookFilePassword()), Database::OpenError::None);
  for (const QString& fixture : fixtures) {
    QFile statements(QFINDTESTDATA(QStringLiteral("fixtures/") + fixture));
    QVERIFY2(statements.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(fixture));
    for (const QString& line : QString::fromUtf8(statements.readAll()).split(u'\n', Qt::SkipEmptyParts))
      if (!line.startsWith(QLatin1String("--"))) db.execute(line);
  }
}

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

  // Typed rows read and write a column by its place in the table: each place names its column,
  // and the box 備考 still writes サークルネーム.
  void typedRowsNameTheirColumns_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("columns");
    const QString entryTable = QString::fromUtf8(book::kEntries);
    const QString rosterTable = QString::fromUtf8(book::kRoster);
    QTest::newRow("entry key") << entryTable << int(entries::Entry::kKey) << "キー" << int(entries::Entry::kColumns);
    QTest::newRow("entry roster link") << entryTable << int(entries::Entry::kRosterLink) << "予備１"
                                       << int(entries::Entry::kColumns);
    QTest::newRow("entry record") << entryTable << int(entries::Entry::kRecord) << "予備２"
                                  << int(entries::Entry::kColumns);
    QTest::newRow("roster 備考") << rosterTable << int(DetailRecord::kDetailColumns[DetailRecord::kNote])
                                 << "サークルネーム" << int(DetailRecord::kColumns);
    QTest::newRow("roster 住所２") << rosterTable << int(DetailRecord::kDetailColumns[DetailRecord::kSecondLine])
                                   << "住所２" << int(DetailRecord::kColumns);
    QTest::newRow("roster spouse") << rosterTable << int(DetailRecord::kSpouse) << "配偶者フラグ"
                                   << int(DetailRecord::kColumns);
    QTest::newRow("roster reading") << rosterTable << int(DetailRecord::kReading) << "ふりがな"
                                    << int(DetailRecord::kColumns);
  }
  void typedRowsNameTheirColumns() {
    QFETCH(QString, table);
    QFETCH(int, column);
    QFETCH(int, columns);
    QTEST(book::columnName(table.toUtf8().constData(), column), "name");
    QCOMPARE(columnsOf(db, table).size(), columns);
  }

  void newBookHasTheCurrentVersion() {
    QCOMPARE(db.openRecordset(QStringLiteral("PRAGMA user_version")).Fields(0).toInt(), book::kVersion);
    QCOMPARE(book::newerVersion(db), QString());
  }

  // A book of every earlier shape opens and is brought up to this version with its rows as they
  // were: the tables the program needs, every index, the current version.
  void upgradesEveryEarlierShape_data() {
    QTest::addColumn<QStringList>("fixtures");
    QTest::addColumn<int>("version");
    QTest::newRow("first release") << QStringList{"book-v0.sql"} << 0;
    QTest::newRow("version 1") << QStringList{"book-v0.sql", "book-v1.sql"} << 1;
  }
  void upgradesEveryEarlierShape() {
    QFETCH(QStringList, fixtures);
    QFETCH(int, version);
    db.close();
    makeFixtureBook(path, fixtures);
    QCOMPARE(db.open(path, bookFilePassword()), Database::OpenError::None);
    QCOMPARE(db.schemaVersion(), std::optional<int>(version));
    QCOMPARE(db.hasIndex(QStringLiteral("メール_小文字アドレス")), version >= 1);
    QCOMPARE(undo_journal::kept(db), version >= 2);
    const QStringList rows = bookRows(db);
    QVERIFY(rows.size() > 8);
    QCOMPARE(book::newerVersion(db), QString());
    QCOMPARE(book::isOlder(db), version < book::kVersion);
    QCOMPARE(book::upgrade(db), QString());
    QCOMPARE(db.schemaVersion(), std::optional<int>(book::kVersion));
    QVERIFY(!book::isOlder(db));
    for (const char* sql : book::indexes()) QVERIFY2(db.hasIndex(QString::fromUtf8(sql).section(u' ', 5, 5)), sql);
    QCOMPARE(book::problem(db, book::Check::Thorough), QString());
    QVERIFY(undo_journal::kept(db));
    QCOMPARE(bookRows(db), rows);
  }

  // A book a later version made is refused and never changed, not even by an upgrade.
  void newerBookIsRefusedUnchanged() {
    db.setSchemaVersion(book::kVersion + 1);
    db.close();
    const QByteArray before = fileBytes(path);
    QCOMPARE(db.open(path, bookFilePassword()), Database::OpenError::None);
    QVERIFY(book::newerVersion(db).startsWith(QStringLiteral("このアドレス帳は、新しい版の Nubrelo で")));
    QVERIFY(!book::isOlder(db));
    QCOMPARE(book::upgrade(db), QString());
    db.close();
    QCOMPARE(fileBytes(path), before);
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
