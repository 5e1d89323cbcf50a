#include <QtTest>

#include "formats/header_mapping.h"

using header_mapping::Suggestion;

namespace {

std::vector<csv_records::Record> records(const QList<QStringList>& rows) {
  std::vector<csv_records::Record> result;
  for (const QStringList& row : rows) result.push_back({qsizetype(result.size() + 1), row});
  return result;
}

QStringList withJoined(QStringList fields, int columns, const std::vector<header_mapping::Joined>& joined) {
  header_mapping::appendJoined(fields, columns, joined);
  return fields;
}

}  // namespace

class TestHeaderMapping : public QObject {
  Q_OBJECT

 private slots:
  // The titles that address books and mail programs write, in Japanese and English.
  void suggest_data() {
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("data");  // one entry below the titles
    QTest::addColumn<bool>("header");
    QTest::addColumn<QList<int>>("main");    // name, address, reading columns (-1: none)
    QTest::addColumn<QList<int>>("groups");  // columns of the group boxes in order
    QTest::addColumn<QList<int>>("lists");   // group columns that list several groups
    QTest::addColumn<QList<int>>("joined");  // pairs: family, given; joined columns follow the widest row
    const QStringList entry{"山田", "y@x.jp", "やまだ", "友人"};
    using L = QList<int>;
    QTest::newRow("our mapping labels") << QStringList{"名前", "アドレス", "ふりがな", "グループ"} << entry << true
                                        << L{0, 1, 2} << L{3} << L{} << L{};
    QTest::newRow("氏名, メールアドレス, よみ")
        << QStringList{"よみ", "氏名", "メールアドレス"} << entry << true << L{1, 2, 0} << L{} << L{} << L{};
    QTest::newRow("表示名, 電子メール アドレス, フリガナ")
        << QStringList{"表示名", "フリガナ", "電子メール アドレス"} << entry << true << L{0, 2, 1} << L{} << L{} << L{};
    QTest::newRow("Name, E-mail Address, Yomi")
        << QStringList{"Name", "E-mail Address", "Yomi"} << entry << true << L{0, 1, 2} << L{} << L{} << L{};
    QTest::newRow("Display Name, Primary Email, Phonetic, full-width and spaced")
        << QStringList{"Ｄｉｓｐｌａｙ　Ｎａｍｅ", " primary email ", "PHONETIC"} << entry << true << L{0, 1, 2} << L{}
        << L{} << L{};
    QTest::newRow("web mail: Group Membership lists, E-mail 1 - Value")
        << QStringList{"Name", "Given Name", "Family Name", "Group Membership", "E-mail 1 - Type", "E-mail 1 - Value"}
        << entry << true << L{0, 5, -1} << L{3} << L{3} << L{};
    QTest::newRow("Categories list, several group columns")
        << QStringList{"グループ", "E-mail Address", "Categories", "カテゴリ"} << entry << true << L{-1, 1, -1}
        << L{0, 2, 3} << L{2, 3} << L{};
    QTest::newRow("姓 and 名 joined when there is no full name")
        << QStringList{"姓", "名", "メールアドレス"} << entry << true << L{4, 2, -1} << L{} << L{} << L{0, 1};
    QTest::newRow("First Name before Last Name: still family first")
        << QStringList{"First Name", "Last Name", "E-mail Address"} << entry << true << L{4, 2, -1} << L{} << L{}
        << L{1, 0};
    QTest::newRow("Family Name and Given Name unused beside a full name")
        << QStringList{"Family Name", "Given Name", "Display Name"} << entry << true << L{2, -1, -1} << L{} << L{}
        << L{};
    QTest::newRow("a full name empty in a row: joined, the full name first")
        << QStringList{"Display Name", "First Name", "Last Name", "Primary Email"}
        << QStringList{"", "太郎", "山田", "t@x.jp"} << true << L{4, 3, -1} << L{} << L{} << L{2, 1};
    QTest::newRow("phonetic family and given names joined for the reading")
        << QStringList{"Name", "Phonetic Last Name", "Phonetic First Name", "姓", "名"} << entry << true << L{0, -1, 5}
        << L{} << L{} << L{1, 2};
    QTest::newRow("姓 (ふりがな) and 名 (ふりがな)") << QStringList{"氏名", "姓 (ふりがな)", "名 (ふりがな)"} << entry
                                                     << true << L{0, -1, 4} << L{} << L{} << L{1, 2};
    QTest::newRow("kana nickname is the reading")
        << QStringList{"名前", "ニックネーム", "メール"} << QStringList{"山田", "やまだ タロウ", "y@x.jp"} << true
        << L{0, 2, 1} << L{} << L{} << L{};
    QTest::newRow("other nickname is not")
        << QStringList{"名前", "Nickname", "メール"} << QStringList{"山田", "Yama", "y@x.jp"} << true << L{0, 2, -1}
        << L{} << L{} << L{};
    QTest::newRow("a reading column wins over a nickname")
        << QStringList{"Nickname", "ふりがな"} << QStringList{"やま", "やまだ"} << true << L{-1, -1, 1} << L{} << L{}
        << L{};
    QTest::newRow("our own export: no titles") << entry << entry << false << L{-1, -1, -1} << L{} << L{} << L{};
    QTest::newRow("a title beside an address is an entry")
        << QStringList{"名前", "a@x.jp"} << entry << false << L{-1, -1, -1} << L{} << L{} << L{};
  }
  void suggest() {
    QFETCH(QStringList, titles);
    QFETCH(QStringList, data);
    QFETCH(QList<int>, main);
    QFETCH(QList<int>, groups);
    const csv_records::HeldRecords rows(records({titles, data}));
    const Suggestion suggestion = header_mapping::suggest(rows, int(rows.widest()));
    QTEST(suggestion.header, "header");
    QCOMPARE((QList<int>{suggestion.mapping[0], suggestion.mapping[1], suggestion.mapping[2]}), main);
    QList<int> boxes;
    for (size_t box = 3; box < suggestion.mapping.size(); ++box)
      if (suggestion.mapping[box] >= 0) boxes << suggestion.mapping[box];
    QCOMPARE(boxes, groups);
    QList<int> lists = suggestion.listColumns.values();
    std::ranges::sort(lists);
    QTEST(lists, "lists");
    QList<int> joined;
    for (const header_mapping::Joined& pair : suggestion.joined) joined << pair.family << pair.given;
    QTEST(joined, "joined");
  }

  // Japanese order with one half-width space; the joined columns follow the widest record.
  void appendJoined() {
    QCOMPARE(withJoined({"姓", "名", "メール"}, 4, {{0, 1}}), QStringList({"姓", "名", "メール", "", "姓 名"}));
    QCOMPARE(withJoined({"山田", "太郎"}, 4, {{0, 1}}), QStringList({"山田", "太郎", "", "", "山田 太郎"}));
    QCOMPARE(withJoined({"", "花子", "h@x.jp", "extra"}, 4, {{0, 1}}).last(), QStringLiteral("花子"));
    QCOMPARE(withJoined({"佐藤", ""}, 4, {{0, 1}}).last(), QStringLiteral("佐藤"));

    QCOMPARE(withJoined({"表示名", "姓", "名"}, 3, {{1, 2, 0}}).last(), QStringLiteral("表示名"));
    QCOMPARE(withJoined({"", "山田", "太郎"}, 3, {{1, 2, 0}}).last(), QStringLiteral("山田 太郎"));
    QCOMPARE(withJoined({"やまちゃん", "山田", "太郎"}, 3, {{1, 2, 0}}).last(), QStringLiteral("やまちゃん"));
  }

  void listedGroups_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("web mail list") << "* myContacts ::: 友人 ::: 仕事" << QStringList{"友人", "仕事"};
    QTest::newRow("only the marker") << "* myContacts" << QStringList{};
    QTest::newRow("semicolons, spaces trimmed") << "友人; 仕事 ;;" << QStringList{"友人", "仕事"};
    QTest::newRow("one group") << "同窓会" << QStringList{"同窓会"};
    QTest::newRow("colons without spaces stay") << "a:::b" << QStringList{"a:::b"};
  }
  void listedGroups() {
    QFETCH(QString, cell);
    QTEST(header_mapping::listedGroups(cell), "groups");
  }

  void remembered() {
    header_mapping::Mapping mapping;
    mapping.fill(-1);
    mapping[0] = 4;
    mapping[1] = 0;
    mapping[5] = 2;
    const QString value = header_mapping::rememberedValue(mapping);
    QCOMPARE(header_mapping::remembered(value, 5), mapping);
    QCOMPARE(header_mapping::remembered(value, 4), std::nullopt);  // a column the preview lacks
    QCOMPARE(header_mapping::remembered(QStringLiteral("1,2"), 5), std::nullopt);
    QCOMPARE(header_mapping::rememberedCode({"a", "b"}), header_mapping::rememberedCode({"a", "b"}));
    QVERIFY(header_mapping::rememberedCode({"a", "b"}) != header_mapping::rememberedCode({"a,b"}));
  }
};

QTEST_APPLESS_MAIN(TestHeaderMapping)
#include "tst_header_mapping.moc"
