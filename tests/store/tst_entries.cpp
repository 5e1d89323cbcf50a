// Which entries a group holds: whole names of the key only, wherever members are picked.
#include <QtTest>

#include "platform/database.h"
#include "store/address_query.h"
#include "store/book.h"
#include "store/entries.h"
#include "test_home.h"

namespace {

// Keys of the entries, in ID order.
const char* const kKeys[] = {"友人/", "旧友人/仕事/", "my friends/", " ", "[A]/", "A/", "A*/B/", ""};

QStringList idsOf(Recordset rs, int idField) {
  QStringList ids;
  for (; !rs.Eof(); rs.MoveNext()) ids << rs.text(idField);
  ids.sort();
  return ids;
}

}  // namespace

class TestEntries : public QObject {
  Q_OBJECT

  TestHome home;
  Database db;

 private slots:
  void initTestCase() {
    const QString path = home.file(QStringLiteral("data.mdb"));
    book::create(path, bookFilePassword());
    QCOMPARE(db.open(path, bookFilePassword()), Database::OpenError::None);
    for (const char* key : kKeys)
      entries::insert(db, {QStringLiteral("n"), QStringLiteral("a@x.jp"), QStringLiteral("n"), QStringLiteral(" "),
                           QString::fromUtf8(key)});
  }

  void groupsHoldWholeNames_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("not the end of a longer name") << "友人" << QStringList{"1"};
    QTest::newRow("second name of a key") << "仕事" << QStringList{"2"};
    QTest::newRow("name with a space") << "my friends" << QStringList{"3"};
    QTest::newRow("brackets are no pattern") << "[A]" << QStringList{"5"};
    QTest::newRow("plain name beside a bracketed one") << "A" << QStringList{"6"};
    QTest::newRow("star is no pattern") << "A*" << QStringList{"7"};
    QTest::newRow("no group: blank and empty keys only") << address_query::kNoGroup << QStringList{"4", "8"};
  }
  void groupsHoldWholeNames() {
    QFETCH(QString, group);
    QFETCH(QStringList, ids);
    QCOMPARE(idsOf(entries::listed(db, group, QString()), 0), ids);
    // The export of one group picks the same members.
    if (group != address_query::kNoGroup) QCOMPARE(idsOf(entries::forExport(db, group), 5), ids);
  }
};

QTEST_GUILESS_MAIN(TestEntries)
#include "tst_entries.moc"
