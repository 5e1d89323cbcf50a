#include <QtTest>
#include <memory>

#include "csv_import/import_run.h"
#include "formats/csv_text.h"
#include "platform/database.h"
#include "store/book.h"
#include "store/entries.h"
#include "store/membership_key.h"
#include "test_home.h"

using import_run::Mapping;
using import_run::NewEntry;

namespace {

// An entry as the editor stores it, every other text blank.
entries::Entry blankBut(const char* name, const char* address) { return entries::edited(name, address, " ", " ", " "); }

NewEntry entry(qsizetype line, const QString& name, const QStringList& groups = {}) {
  return {line, name, QStringLiteral("a@x.jp"), QStringLiteral(" "), groups, membership_key::build(groups), true, {}};
}

QStringList column(Database& db, const QString& sql) {
  QStringList texts;
  for (Recordset rs = db.openRecordset(sql); !rs.Eof(); rs.MoveNext())
    texts << (rs.Fields(0).isNull() ? QStringLiteral("<null>") : rs.text(0));
  return texts;
}

Mapping unmapped() {
  Mapping mapping;
  mapping.fill(-1);
  return mapping;
}

}  // namespace

class TestImportRun : public QObject {
  Q_OBJECT

  std::unique_ptr<TestHome> home;
  std::unique_ptr<Database> db;

  QStringList groups() {
    return column(*db, QStringLiteral("SELECT キー FROM コード WHERE 区分 = 'メール' ORDER BY ID"));
  }
  QStringList names() { return column(*db, QStringLiteral("SELECT 名前 FROM メール ORDER BY ID")); }

 private slots:
  void init() {
    home = std::make_unique<TestHome>();
    const QString path = home->file(QStringLiteral("book.mdb"));
    book::create(path, bookFilePassword());
    db = std::make_unique<Database>();
    QCOMPARE(db->open(path, bookFilePassword()), Database::OpenError::None);
    db->execute(QStringLiteral("INSERT INTO コード (キー,区分) VALUES ('友人','メール')"));
  }
  void cleanup() {
    db.reset();
    home.reset();
  }

  void newGroupsAddedOnceAfterTheOthers() {
    const std::vector<NewEntry> entries{
        entry(1, QStringLiteral("o'brien"), {QStringLiteral("新"), QStringLiteral("友人")}),
        entry(2, QStringLiteral("b"), {QStringLiteral("新"), QStringLiteral("新")}),
        entry(3, QStringLiteral("c"), {QStringLiteral("別")}),
        entry(4, QStringLiteral("d")),
    };
    QVERIFY(!import_run::store(*db, entries, 2).failure);
    QCOMPARE(groups(), QStringList({"友人", "新", "別"}));
    QCOMPARE(names(), QStringList({"o'brien", "b", "c", "d"}));
    QCOMPARE(column(*db, QStringLiteral("SELECT キー FROM メール ORDER BY ID")),
             QStringList({"新/友人/", "新/新/", "別/", " "}));
    // The apostrophe is stored as typed, without a record.
    QCOMPARE(column(*db, QStringLiteral("SELECT 予備１ FROM メール UNION ALL SELECT 予備２ FROM メール")),
             QStringList(8, QStringLiteral("<null>")));
  }

  // A line's details make one roster row, shared by the line's entries through their 予備１; the
  // blanks stored as the editor stores them. A batch that fails takes its roster rows with it.
  void detailsLinkedFromTheEntries() {
    const QStringList details{"山田", "", "090", "", "", "", "", "東京都", ""};
    std::vector<NewEntry> entries{entry(1, QStringLiteral("a")), entry(1, QStringLiteral("a")),
                                  entry(5, QStringLiteral("b")), entry(9, QStringLiteral("c"))};
    entries[0].details = entries[1].details = details;
    entries[3].details = QStringList{"", "", "", "メモ", "", "", "", "", ""};
    QVERIFY(!import_run::store(*db, entries, 2).failure);
    QCOMPARE(column(*db, QStringLiteral("SELECT 予備１ FROM メール ORDER BY ID")),
             QStringList({"1", "1", "<null>", "2"}));
    QCOMPARE(column(*db, QStringLiteral(
                             "SELECT 姓||'|'||名||'|'||携帯電話||'|'||サークルネーム||'|'||郵便番号||'|'||ＴＥＬ||'|'||"
                             "ＦＡＸ||'|'||住所１||'|'||住所２ FROM 名簿 ORDER BY ID")),
             QStringList({"山田| |090| | | | |東京都| ", " | | |メモ| | | | | "}));

    // The second line is refused by the book: its batch, roster row too, is not stored.
    db->execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON メール WHEN NEW.名前 = 'bad' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    std::vector<NewEntry> failing{entry(1, QStringLiteral("d")), entry(2, QStringLiteral("bad"))};
    failing[0].details = failing[1].details = details;
    QCOMPARE(import_run::store(*db, failing, 5).failure->line, 2);
    QCOMPARE(column(*db, QStringLiteral("SELECT 予備１ FROM メール WHERE 名前 = 'd'")), QStringList{"3"});
    QCOMPARE(column(*db, QStringLiteral("SELECT count(*) FROM 名簿")), QStringList{"3"});
  }

  // IDs follow the lines, whatever the order of the addresses, and never reuse a deleted entry's.
  void numberedInLineOrderPastDeletedEntries() {
    const qint64 kept = entries::insert(*db, blankBut("kept", "k@x.jp"));
    entries::remove(*db, entries::insert(*db, blankBut("gone", "g@x.jp")));
    std::vector<NewEntry> lines{entry(2, QStringLiteral("z")), entry(3, QStringLiteral("a")),
                                entry(4, QStringLiteral("m"))};
    lines[0].address = QStringLiteral("z@x.jp");
    lines[1].address = QStringLiteral("A@x.jp");
    lines[2].address = QStringLiteral("m@x.jp");
    QVERIFY(!import_run::store(*db, lines, 2).failure);
    QCOMPARE(column(*db, QStringLiteral("SELECT ID||' '||名前||' '||アドレス FROM メール ORDER BY ID")),
             QStringList({QStringLiteral("%1 kept k@x.jp").arg(kept), QStringLiteral("%1 z z@x.jp").arg(kept + 2),
                          QStringLiteral("%1 a A@x.jp").arg(kept + 3), QStringLiteral("%1 m m@x.jp").arg(kept + 4)}));
    QCOMPARE(entries::insert(*db, blankBut("next", "n@x.jp")), kept + 5);
  }

  // A large import into a smaller book drops the address indexes while it runs and leaves the
  // book with them again, its entries found through them.
  void addressIndexesSetAsideForALargeImport_data() {
    QTest::addColumn<int>("entriesBefore");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("setAside");
    QTest::newRow("empty book, a thousand lines") << 0 << 1000 << true;
    QTest::newRow("too few lines to bother") << 0 << 999 << false;
    QTest::newRow("as many entries as lines") << 1000 << 1000 << true;
    QTest::newRow("more entries than lines") << 1001 << 1000 << false;
  }
  void addressIndexesSetAsideForALargeImport() {
    QFETCH(int, entriesBefore);
    QFETCH(int, lines);
    QFETCH(bool, setAside);
    const QString indexes =
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'メール'");
    std::vector<NewEntry> entries;
    for (int line = 1; line <= entriesBefore + lines; ++line) {
      entries.push_back(entry(line, QStringLiteral("n%1").arg(line)));
      entries.back().address = QStringLiteral("U%1@x.jp").arg(line);
    }
    QVERIFY(!import_run::store(*db, {entries.begin(), entries.begin() + entriesBefore}).failure);
    {
      const import_run::AddressIndexesAside aside(*db, lines);
      QCOMPARE(column(*db, indexes), QStringList{setAside ? "0" : "2"});
      QVERIFY(!import_run::store(*db, {entries.begin() + entriesBefore, entries.end()}, 300).failure);
    }
    QCOMPARE(column(*db, indexes), QStringList{"2"});
    QCOMPARE(column(*db, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    QCOMPARE(column(*db, QStringLiteral("SELECT 名前 FROM メール INDEXED BY メール_小文字アドレス "
                                        "WHERE lower(アドレス) = 'u%1@x.jp'")
                             .arg(entriesBefore + lines)),
             QStringList{QStringLiteral("n%1").arg(entriesBefore + lines)});
  }

  void failingLineKeepsTheLinesBefore_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<qsizetype>("batchSize");
    QTest::addColumn<int>("badLine");         // refused by the book; 0: none
    QTest::addColumn<int>("unreadableLine");  // its text did not decode; 0: none
    QTest::newRow("fails first in its batch") << 5 << qsizetype(3) << 4 << 0;
    QTest::newRow("fails inside its batch") << 5 << qsizetype(2) << 4 << 0;
    QTest::newRow("one batch") << 5 << qsizetype(5000) << 4 << 0;
    QTest::newRow("many lines, no failure") << 450 << qsizetype(160) << 0 << 0;
    QTest::newRow("many lines, fails late in a batch") << 450 << qsizetype(160) << 437 << 0;
    QTest::newRow("unreadable line inside a later batch") << 450 << qsizetype(160) << 0 << 300;
    QTest::newRow("unreadable first line") << 5 << qsizetype(2) << 0 << 2;
    QTest::newRow("failing line before an unreadable one") << 5 << qsizetype(2) << 3 << 5;
    QTest::newRow("unreadable line before a failing one") << 5 << qsizetype(2) << 5 << 3;
  }
  void failingLineKeepsTheLinesBefore() {
    QFETCH(int, lines);
    QFETCH(qsizetype, batchSize);
    QFETCH(int, badLine);
    QFETCH(int, unreadableLine);
    const int firstFailing = badLine && unreadableLine ? std::min(badLine, unreadableLine) : badLine + unreadableLine;
    db->execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON メール WHEN NEW.名前 = 'bad' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Line n (from 2, after a header) brings the group Gn when n is even.
    std::vector<NewEntry> entries;
    QStringList expectedNames;
    QStringList expectedGroups{QStringLiteral("友人")};
    for (int line = 2; line < lines + 2; ++line) {
      const QString name = line == badLine ? QStringLiteral("bad") : QString::number(line);
      const QStringList groups = line % 2 ? QStringList{} : QStringList{QStringLiteral("G%1").arg(line)};
      entries.push_back(entry(line, name, groups));
      entries.back().readable = line != unreadableLine;
      if (firstFailing && line >= firstFailing) continue;
      expectedNames << name;
      expectedGroups << groups;
    }
    qsizetype lastProgress = 0;
    const auto failure = import_run::store(*db, entries, batchSize, [&](qsizetype done) {
                           lastProgress = done;
                           return true;
                         }).failure;
    QCOMPARE(names(), expectedNames);
    QCOMPARE(groups(), expectedGroups);
    if (!firstFailing) {
      QVERIFY(!failure);
      QCOMPARE(lastProgress, lines);
      return;
    }
    QVERIFY(failure);
    QCOMPARE(failure->line, firstFailing);
    if (firstFailing == unreadableLine)
      QCOMPARE(failure->reason, csv_text::kUnreadable);
    else
      QVERIFY2(failure->reason.contains(QStringLiteral("refused")), qPrintable(failure->reason));
    QVERIFY(lastProgress < firstFailing - 1);
  }

  // The same address in any letter case with the same name, in the book or earlier in the file.
  void entryFor_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QList<int>>("boxes");   // pairs: box, column
    QTest::addColumn<QStringList>("entry");  // name, address, reading, key
    QTest::addColumn<QStringList>("groups");
    const QStringList line{"山田", "y@x.jp", "やまだ", "友人", "仕事", ""};
    QTest::newRow("only the address") << QStringList{"y@x.jp"} << QList<int>{1, 0}
                                      << QStringList{" ", "y@x.jp", " ", " "} << QStringList{};
    QTest::newRow("main fields and two groups")
        << line << QList<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4} << QStringList{"山田", "y@x.jp", "やまだ", "友人/仕事/"}
        << QStringList{"友人", "仕事"};
    QTest::newRow("groups in the boxes' order, not the columns'")
        << line << QList<int>{1, 1, 3, 4, 4, 3} << QStringList{" ", "y@x.jp", " ", "仕事/友人/"}
        << QStringList{"仕事", "友人"};
    QTest::newRow("empty cells: blank fields, skipped groups")
        << line << QList<int>{0, 5, 1, 5, 3, 5, 12, 3} << QStringList{" ", " ", " ", "友人/"} << QStringList{"友人"};
    QTest::newRow("one name in two boxes")
        << line << QList<int>{1, 1, 5, 3, 9, 3} << QStringList{" ", "y@x.jp", " ", "友人/友人/"}
        << QStringList{"友人", "友人"};
    QTest::newRow("slash in a group") << QStringList{"a", "A/B"} << QList<int>{0, 0, 3, 1}
                                      << QStringList{"a", " ", " ", "A／B/"} << QStringList{"A／B"};
    QTest::newRow("texts as they are") << QStringList{" o'brien ", "\"q\""} << QList<int>{0, 0, 1, 1}
                                       << QStringList{" o'brien ", "\"q\"", " ", " "} << QStringList{};
  }
  void entryFor() {
    QFETCH(QStringList, cells);
    QFETCH(QList<int>, boxes);
    Mapping mapping = unmapped();
    for (qsizetype i = 0; i + 1 < boxes.size(); i += 2) mapping[size_t(boxes[i])] = boxes[i + 1];
    const import_run::NewEntry entry = import_run::entryFor([&cells](int col) { return cells.value(col); }, mapping);
    QTEST((QStringList{entry.name, entry.address, entry.reading, entry.key}), "entry");
    QTEST(entry.groups, "groups");
  }

  void dropKnown_data() {
    QTest::addColumn<QStringList>("lines");  // name|address, "!" before an unreadable one
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<qsizetype>("dropped");
    QTest::newRow("in the book, other letter case") << QStringList{"山田|Y@X.jp"} << QStringList{} << qsizetype(1);
    QTest::newRow("same address, other name; same name, other address")
        << QStringList{"山田 太郎|y@x.jp", "山田|z@x.jp"} << QStringList{"山田 太郎|y@x.jp", "山田|z@x.jp"}
        << qsizetype(0);
    QTest::newRow("twice in the file") << QStringList{"鈴木|s@x.jp", "鈴木|S@x.jp", "佐藤|s@x.jp"}
                                       << QStringList{"鈴木|s@x.jp", "佐藤|s@x.jp"} << qsizetype(1);
    QTest::newRow("registered with apostrophes: as shown or as stored")
        << QStringList{"O'Brien|o'b@x.jp", "OBrien|ob@x.jp", "O'Brien|ob@x.jp"} << QStringList{"O'Brien|ob@x.jp"}
        << qsizetype(2);
    QTest::newRow("an unreadable line stays to stop the run")
        << QStringList{"!山田|y@x.jp", "!鈴木|s@x.jp", "鈴木|s@x.jp"}
        << QStringList{"!山田|y@x.jp", "!鈴木|s@x.jp", "鈴木|s@x.jp"} << qsizetype(0);
  }
  void dropKnown() {
    QFETCH(QStringList, lines);
    std::vector<NewEntry> entries;
    for (const QString& line : lines) {
      const QStringList parts = QString(line).remove(u'!').split(u'|');
      entries.push_back(entry(entries.size() + 1, parts[0]));
      entries.back().address = parts[1];
      entries.back().readable = !line.startsWith(u'!');
    }
    db->execute(QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES ('山田','y@x.jp',' ',' ')"));
    db->execute(QStringLiteral(
        "INSERT INTO メール (名前,アドレス,ふりがな,キー,予備２) VALUES ('OBrien','ob@x.jp',' ',' ','N2A2')"));
    // In two batches that share what is known, as the import runs; with every key in one hash
    // too, which only a second reading of the rows tells apart.
    const std::vector<NewEntry> file = entries;
    const auto entryOfRow = [&file](qsizetype row) { return file[size_t(row)]; };
    for (const import_run::KnownKeys::Hash& hash :
         {import_run::KnownKeys::Hash(), import_run::KnownKeys::Hash([](const QString&) { return quint64(7); })}) {
      import_run::KnownKeys known(entries::addressNameKeys(*db), entryOfRow, hash);
      const qsizetype half = qsizetype(file.size() / 2);
      std::vector<NewEntry> first(file.begin(), file.begin() + half), later(file.begin() + half, file.end());
      const qsizetype dropped = import_run::dropKnown(first, known, 0) + import_run::dropKnown(later, known, half);
      QTEST(dropped, "dropped");
      first.insert(first.end(), later.begin(), later.end());
      QStringList kept;
      for (const NewEntry& e : first)
        kept << (e.readable ? QString() : QStringLiteral("!")) + e.name + u'|' + e.address;
      QTEST(kept, "kept");
    }
  }

  void leftOut_data() {
    QTest::addColumn<qsizetype>("duplicates");
    QTest::addColumn<QStringList>("withoutAddress");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qsizetype(0) << QStringList{} << "";
    QTest::newRow("duplicates") << qsizetype(2) << QStringList{} << "（重複 2件を除きました）";
    QTest::newRow("both, three named")
        << qsizetype(1) << QStringList{"a", "b", "3行目"}
        << "（重複 1件を除きました）（メールアドレスのないカード 3件を除きました：a、b、3行目）";
    QTest::newRow("four cards") << qsizetype(0) << QStringList{"a", "b", "c", "d"}
                                << "（メールアドレスのないカード 4件を除きました：a、b、c ほか）";
  }
  void leftOut() {
    QFETCH(qsizetype, duplicates);
    QFETCH(QStringList, withoutAddress);
    QTEST(import_run::leftOut(duplicates, withoutAddress), "text");
  }

  // A cancel stops after the batch in hand: whole batches stored, and their count told.
  void cancelKeepsWholeBatches() {
    std::vector<NewEntry> entries;
    for (int line = 1; line <= 10; ++line) entries.push_back(entry(line, QStringLiteral("n%1").arg(line)));
    const import_run::Outcome outcome = import_run::store(*db, entries, 4, [](qsizetype stored) { return stored < 8; });
    QVERIFY(outcome.cancelled);
    QVERIFY(!outcome.failure);
    QCOMPARE(outcome.stored, 8);
    QCOMPARE(names().size(), 8);
  }
};

QTEST_APPLESS_MAIN(TestImportRun)
#include "tst_import_run.moc"
