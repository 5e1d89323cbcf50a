// Which entries a group holds: whole names of the key only, wherever members are picked; the
// list kept in memory follows every change of the book.
#include <QtTest>

#include "platform/database.h"
#include "store/address_query.h"
#include "store/book.h"
#include "store/entries.h"
#include "store/entry_list.h"
#include "store/selection.h"
#include "test_home.h"

namespace {

// Keys of the entries, in ID order.
const char* const kKeys[] = {"友人/", "旧友人/仕事/", "my friends/", " ", "[A]/", "A/", "A*/B/", "", "  ", "\t"};

// The IDs the export reads, perPage at a time, in the order read.
QStringList exportedIds(Database& db, const QString& group, qint64 perPage) {
  QStringList ids;
  entries::forEachExported(db, group, perPage, [&ids](const entries::Entry& entry) {
    ids << QString::number(entry.id);
    return true;
  });
  return ids;
}

QStringList idsOf(const std::vector<const entries::ListedEntry*>& listed) {
  QStringList ids;
  for (const entries::ListedEntry* entry : listed) ids << QString::number(entry->id);
  ids.sort();
  return ids;
}

QStringList namesOf(const entries::EntryList& list, const std::vector<const entries::ListedEntry*>& listed) {
  QStringList names;
  for (const entries::ListedEntry* entry : listed) names << list.value(*entry, entries::Field::Name).toString();
  return names;
}

// The IDs in the order the engine sorts the list: reading, name and address, then ID.
QList<qint64> engineOrder(Database& book) {
  QList<qint64> ids;
  Recordset rs = book.openRecordset(QStringLiteral(
      "SELECT ID FROM メール ORDER BY ふりがな COLLATE READING, 名前 COLLATE READING, アドレス COLLATE READING, ID"));
  for (; !rs.Eof(); rs.MoveNext()) ids << rs.Fields(0).toLongLong();
  return ids;
}

QList<qint64> listOrder(Database& book, entries::EntryList& list) {
  QList<qint64> ids;
  for (const entries::ListedEntry* entry : list.listed(book, QString(), QString())) ids << entry->id;
  return ids;
}

entries::Entry named(const QString& name, const QString& reading) {
  return entries::edited(name, name + QStringLiteral("@x.jp"), reading, QStringLiteral(" "), QStringLiteral(" "));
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
      entries::insert(db, entries::edited(QStringLiteral("n"), QStringLiteral("a@x.jp"), QStringLiteral("n"),
                                          QString::fromUtf8(key), QStringLiteral(" ")));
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
    QTest::newRow("no group: blank and empty keys only") << address_query::kNoGroup << QStringList{"4", "8", "9"};
  }
  void groupsHoldWholeNames() {
    QFETCH(QString, group);
    QFETCH(QStringList, ids);
    entries::EntryList list;
    QCOMPARE(idsOf(list.listed(db, group, QString())), ids);
    // The export of one group picks the same members, a page of one at a time too.
    if (group == address_query::kNoGroup) return;
    QCOMPARE(exportedIds(db, group, 1000), ids);
    QCOMPARE(exportedIds(db, group, 1), ids);
    QCOMPARE(entries::countForExport(db, group), qint64(ids.size()));
  }

  // A search typed on from the one shown looks only at its matches; it must find what a search
  // from nothing finds.
  void typedOnSearchFindsAsAFreshOne_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::newRow("a letter more") << "ab"
                                   << "abc";
    QTest::newRow("a letter before") << "bc"
                                     << "abc";
    QTest::newRow("a letter less") << "abc"
                                   << "ab";
    QTest::newRow("another text") << "abc"
                                  << "x";
    QTest::newRow("a space typed") << "ab"
                                   << "ab c";
    QTest::newRow("full-width and upper case") << "ab"
                                               << "ＡＢＣ";
    QTest::newRow("voiced mark joins the kana before it") << "ｶ"
                                                          << "ｶﾞ";
    QTest::newRow("a bracket opens a set") << "a"
                                           << "a[bx]";
    QTest::newRow("the shown text becomes a set") << "ab"
                                                  << "[ab]";
    QTest::newRow("the shown text becomes a range") << "a-c"
                                                    << "[a-c]";
    QTest::newRow("a star after") << "a"
                                  << "a*c";
    QTest::newRow("from a pattern") << "a?c"
                                    << "a?cd";
  }
  void typedOnSearchFindsAsAFreshOne() {
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    const QString path = home.file(QStringLiteral("typed.mdb"));
    if (!QFile::exists(path)) {
      book::create(path, bookFilePassword());
      Database book;
      QCOMPARE(book.open(path, bookFilePassword()), Database::OpenError::None);
      for (const char* name : {"abc", "ab c", "abcd", "xabc", "ab", "bc", "axc", "b", "カ", "ガ", "ｶﾞ", "ABCD"})
        entries::insert(book, named(QString::fromUtf8(name), QStringLiteral("よみ")));
    }
    Database book;
    QCOMPARE(book.open(path, bookFilePassword()), Database::OpenError::None);
    entries::EntryList typedOn;
    typedOn.listed(book, QString(), shown);
    entries::EntryList fresh;
    QCOMPARE(namesOf(typedOn, typedOn.listed(book, QString(), typed)),
             namesOf(fresh, fresh.listed(book, QString(), typed)));
  }

  void keptListFollowsEveryChange() {
    const QString path = home.file(QStringLiteral("kept.mdb"));
    book::create(path, bookFilePassword());
    Database mine;
    Database other;
    QCOMPARE(mine.open(path, bookFilePassword()), Database::OpenError::None);
    QCOMPARE(other.open(path, bookFilePassword()), Database::OpenError::None);
    entries::EntryList list;
    const auto shown = [&] { return namesOf(list, list.listed(mine, QString(), QString())); };
    const qint64 b = entries::insert(mine, named(QStringLiteral("b"), QStringLiteral("い")));
    entries::insert(mine, named(QStringLiteral("a"), QStringLiteral("あ")));
    QCOMPARE(shown(), (QStringList{"a", "b"}));

    entries::update(mine, b,
                    named(QStringLiteral("b"), QStringLiteral("ア")));  // readings alike when folded: the name decides
    QCOMPARE(shown(), (QStringList{"a", "b"}));
    entries::update(mine, b, named(QStringLiteral("b"), QStringLiteral("ぁ")));
    QCOMPARE(shown(), (QStringList{"b", "a"}));

    entries::insert(other, named(QStringLiteral("c"), QStringLiteral("ア")));
    QCOMPARE(shown(), (QStringList{"b", "a", "c"}));
    other.execute(QStringLiteral("UPDATE メール SET 名前 = 'd' WHERE 名前 = 'c'"));
    QCOMPARE(shown(), (QStringList{"b", "a", "d"}));
    other.execute(QStringLiteral("UPDATE メール SET キー = '友人/' WHERE 名前 = 'd'"));
    QCOMPARE(namesOf(list, list.listed(mine, QStringLiteral("友人"), QString())), QStringList{"d"});

    selection::add(mine, 0, {b});
    QCOMPARE(shown(), (QStringList{"a", "d"}));
    QCOMPARE(namesOf(list, list.listed(mine, QString(), QStringLiteral("d"))), QStringList{"d"});
    other.execute(QStringLiteral("UPDATE メール SET 名前 = 'dd' WHERE 名前 = 'a'"));
    QCOMPARE(namesOf(list, list.listed(mine, QString(), QStringLiteral("d"))), (QStringList{"d", "dd"}));
    selection::clear(mine);
    QCOMPARE(shown(), (QStringList{"b", "d", "dd"}));

    mine.execute(QStringLiteral("DELETE FROM メール"));
    QCOMPARE(shown(), QStringList());

    const QString second = home.file(QStringLiteral("second.mdb"));
    book::create(second, bookFilePassword());
    QCOMPARE(mine.open(second, bookFilePassword()), Database::OpenError::None);
    entries::insert(mine, named(QStringLiteral("e"), QStringLiteral("え")));
    QCOMPARE(shown(), QStringList{"e"});
  }

  // The duplicate check mirrors the engine's lower(): ASCII letters only, its order of texts
  // (the stored UTF-16LE bytes), IDs within an address, no Null address, the selection not left out.
  void duplicatesAreTheEnginesOwn() {
    const QString path = home.file(QStringLiteral("duplicates.mdb"));
    book::create(path, bookFilePassword());
    Database book;
    QCOMPARE(book.open(path, bookFilePassword()), Database::OpenError::None);
    const QVariantList addresses = {"a@x.jp", "A@X.JP", "a@x.jp ",  "É@x.jp", "é@x.jp",  "𠮷@x",     "￥@x",
                                    "",       " ",      QVariant(), "b@x.jp", "Ｂ@x.jp", "only@x.jp"};
    QRandomGenerator random(7);
    for (int n = 0; n < 120; ++n)
      book.execute(QStringLiteral("INSERT INTO メール (名前, アドレス) VALUES ('n', ?)"),
                   {n == 0 ? QVariant("only@x.jp") : addresses[int(random.bounded(addresses.size() - 1))]});
    selection::add(book, 0, {2});
    entries::EntryList list;
    QList<qint64> ids;
    for (const entries::ListedEntry* entry : list.listed(book, address_query::kDuplicates, QString())) ids << entry->id;
    QList<qint64> engine;
    Recordset rs = book.openRecordset(QStringLiteral(
        "SELECT ID FROM メール WHERE lower(アドレス) IN (SELECT lower(アドレス) FROM メール GROUP BY lower(アドレス) "
        "HAVING count(*) > 1) ORDER BY lower(アドレス), ID"));
    for (; !rs.Eof(); rs.MoveNext()) engine << rs.Fields(0).toLongLong();
    QCOMPARE(ids, engine);
    QVERIFY(ids.contains(2));
    QVERIFY(!ids.contains(1));
  }

  // A few changes are put in place in the kept order, many make it sort again: either way the
  // list is the one a fresh read gives, and the engine's order by the READING collation, ties,
  // Nulls, kana and width variants, NUL and characters beyond the BMP included.
  void followedListEqualsAFreshOne_data() {
    QTest::addColumn<int>("changesPerRound");
    QTest::newRow("a few changes") << 5;
    QTest::newRow("many changes") << 150;
  }
  void followedListEqualsAFreshOne() {
    QFETCH(int, changesPerRound);
    const QString path = home.file(QStringLiteral("followed-%1.mdb").arg(changesPerRound));
    book::create(path, bookFilePassword());
    Database book;
    QCOMPARE(book.open(path, bookFilePassword()), Database::OpenError::None);
    const QStringList readings = {"あ",
                                  "ア",
                                  "ｱ",
                                  "か",
                                  "カ",
                                  "が",
                                  "ｶﾞ",
                                  "A",
                                  "ａ",
                                  "a",
                                  " ",
                                  "",
                                  "\u00e9",
                                  "\uffe5",
                                  "𠮷",
                                  QStringView(u"a\0b", 3).toString(),
                                  QStringView(u"a\0", 2).toString()};
    QRandomGenerator random(changesPerRound);
    const auto someText = [&](const QStringList& choices) { return choices[int(random.bounded(choices.size()))]; };
    const auto write = [&](std::optional<qint64> id) {
      const QVariant reading = random.bounded(8) == 0 ? QVariant() : QVariant(someText(readings));
      const QVariantList values{someText({"x", "X", "y"}), someText({"p@x.jp", "P@x.jp"}), reading};
      if (id)
        book.execute(QStringLiteral("UPDATE メール SET 名前 = ?, アドレス = ?, ふりがな = ? WHERE ID = ?"),
                     values + QVariantList{*id});
      else
        book.execute(QStringLiteral("INSERT INTO メール (名前, アドレス, ふりがな) VALUES (?, ?, ?)"), values);
    };
    for (int n = 0; n < 200; ++n) write(std::nullopt);
    entries::EntryList kept;
    listOrder(book, kept);
    for (int round = 0; round < 10; ++round) {
      for (int change = 0; change < changesPerRound; ++change) {
        const qint64 id = 1 + random.bounded(book.lastInsertRowId());
        switch (random.bounded(3)) {
          case 0:
            write(id);
            break;
          case 1:
            write(std::nullopt);
            break;
          default:
            book.execute(QStringLiteral("DELETE FROM メール WHERE ID = ?"), {id});
        }
      }
      entries::EntryList fresh;
      const QList<qint64> ids = listOrder(book, kept);
      QCOMPARE(ids, listOrder(book, fresh));
      QCOMPARE(ids, engineOrder(book));
    }
  }

  // More rows than the list keys again at once share the heads of their keys with others
  // (readings alike in their first five characters, in a hundred groups): their order is still
  // the engine's.
  void manyAlikeKeysSortAsTheEngine() {
    const QString path = home.file(QStringLiteral("alike.mdb"));
    book::create(path, bookFilePassword());
    Database book;
    QCOMPARE(book.open(path, bookFilePassword()), Database::OpenError::None);
    const QString kana = QStringLiteral("あいうえおかきくけこ");
    const QStringList endings = {"", "う", "ウ", "うa", "ｳ"};
    QRandomGenerator random(7);
    {
      Database::Transaction transaction(book);
      for (int n = 0; n < 70000; ++n)
        book.execute(
            QStringLiteral("INSERT INTO メール (名前, アドレス, ふりがな) VALUES (?, ?, ?)"),
            {QStringLiteral("山田%1").arg(random.bounded(50)), QStringLiteral("u%1@x.jp").arg(random.bounded(100000)),
             QStringLiteral("やまだ") + kana[random.bounded(10)] + kana[random.bounded(10)] +
                 endings[int(random.bounded(5))]});
      transaction.commit();
    }
    entries::EntryList list;
    QCOMPARE(listOrder(book, list), engineOrder(book));
  }
};

QTEST_GUILESS_MAIN(TestEntries)
#include "tst_entries.moc"
