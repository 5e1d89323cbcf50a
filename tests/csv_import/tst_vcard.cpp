#include <QtTest>

#include "csv_import/vcard.h"

namespace {

// A card as "line|name|addresses joined by ,|reading|groups joined by ,".
QString shown(const vcard::Card& card) {
  return QStringList{QString::number(card.line), card.name, card.addresses.join(u','), card.reading,
                     card.groups.join(u',')}
      .join(u'|');
}

QStringList shown(const std::vector<vcard::Card>& cards) {
  QStringList texts;
  for (const vcard::Card& card : cards) texts << shown(card);
  return texts;
}

}  // namespace

class TestVCard : public QObject {
  Q_OBJECT

 private slots:
  void read_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("cards");
    QTest::newRow("3.0: every EMAIL, phonetic names, categories")
        << QStringLiteral(
               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;太郎;;;\r\nFN:山田 太郎\r\n"
               "EMAIL;TYPE=INTERNET,HOME:t@x.jp\r\nitem1.EMAIL;TYPE=INTERNET:T.Yamada@x.jp\r\n"
               "X-PHONETIC-LAST-NAME:やまだ\r\nX-PHONETIC-FIRST-NAME:たろう\r\nCATEGORIES:友人,仕事\r\n"
               "TEL:03-0000-0000\r\nEND:VCARD\r\n")
               .toUtf8()
        << QStringList{"1|山田 太郎|t@x.jp,T.Yamada@x.jp|やまだ たろう|友人,仕事"};
    QTest::newRow("4.0: escapes, folding, LF line ends")
        << QStringLiteral(
               "BEGIN:VCARD\nVERSION:4.0\nFN:佐藤\\, 花子\\;\\\\\nEMAIL;TYPE=\"work,home\":h@x.jp\n"
               "CATEGORIES:a\\,b,c\nNOTE:長い\n  文\nEND:VCARD\nBEGIN:VCARD\nVERSION:4.0\nFN:鈴\n 木\n"
               "EMAIL:s@x.jp\nEND:VCARD\n")
               .toUtf8()
        << QStringList{"1|佐藤, 花子;\\|h@x.jp||a,b,c", "9|鈴木|s@x.jp||"};
    QTest::newRow("name from N, reading from SORT-STRING, no address")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;John;;;\r\nFN:\r\nSORT-STRING:sumisu\r\nEND:VCARD\r\n")
        << QStringList{"1|Smith John||sumisu|"};
    // As older Japanese phones wrote them: Shift_JIS, quoted-printable with a soft line break,
    // the reading in SOUND;X-IRMC-N.
    QTest::newRow("2.1: CHARSET=SHIFT_JIS, quoted-printable, X-IRMC-N")
        << QByteArray(
               "BEGIN:VCARD\r\nVERSION:2.1\r\n"
               "N;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=8E=52=93=63;=91=BE=\r\n=98=59;;;\r\n"
               "SOUND;X-IRMC-N;CHARSET=SHIFT_JIS:\xD4\xCF\xC0\xDE;\xC0\xDB\xB3;;;\r\n"
               "EMAIL;INTERNET;PREF:taro@x.ne.jp\r\n"
               "CATEGORIES;CHARSET=SHIFT_JIS;QUOTED-PRINTABLE:=97=46=90=6C\r\nEND:VCARD\r\n")
        << QStringList{"1|山田 太郎|taro@x.ne.jp|ﾔﾏﾀﾞ ﾀﾛｳ|友人"};
    QTest::newRow("2.1: raw Shift_JIS without CHARSET")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN:\x97\xE9\x96\xD8\r\nEMAIL:s@x.jp\r\nEND:VCARD\r\n")
        << QStringList{"1|鈴木|s@x.jp||"};
    QTest::newRow("text outside cards is skipped, lower case names")
        << QByteArray("junk\r\nbegin:vcard\r\nfn:a\r\nemail:a@x.jp\r\nend:vcard\r\n") << QStringList{"2|a|a@x.jp||"};
  }
  void read() {
    QFETCH(QByteArray, bytes);
    QVERIFY(vcard::isVCard(bytes) || bytes.startsWith("junk"));
    QTEST(shown(vcard::read(bytes)), "cards");
  }

  // Undecodable text is left for the import to refuse by line, never repaired.
  void wrongCharsetStaysUnreadable() {
    const std::vector<vcard::Card> cards =
        vcard::read(QByteArray("BEGIN:VCARD\r\nFN;CHARSET=UTF-8:\x97\xE9\r\nEMAIL:s@x.jp\r\nEND:VCARD\r\n"));
    QCOMPARE(cards.size(), size_t(1));
    QVERIFY(!csv_text::readable(cards[0].name));
  }

  // What the writer writes, the reader gives back: escapes, long lines folded inside no character.
  void writtenCardsReadBack() {
    const std::vector<vcard::Card> cards{
        {1, "佐藤, 花子; \\ 様", {"h@x.jp"}, "さとう はなこ", {"友人", "a,b", "c;d"}},
        {8, "上\n下", {"u@x.jp"}, "", {}},
        {13, QStringLiteral("長").repeated(60) + "😀", {"long@x.jp"}, QStringLiteral("な").repeated(40), {"g"}},
        {22, "", {"blank@x.jp"}, "", {}},
    };
    QByteArray bytes;
    for (const vcard::Card& card : cards) {
      const QString text = vcard::write(card);
      for (const QString& line : text.split(QStringLiteral("\r\n")))
        QVERIFY2(line.toUtf8().size() <= 75, qPrintable(line));
      bytes += text.toUtf8();
    }
    std::vector<vcard::Card> read = vcard::read(bytes);
    QCOMPARE(read.size(), cards.size());
    QCOMPARE(read[1].line, 10);  // after the nine lines of the first card
    for (size_t i = 0; i < read.size(); ++i) read[i].line = cards[i].line;
    QCOMPARE(shown(read), shown(cards));
    // The book's blank " " is no value.
    QVERIFY(!vcard::write({0, " ", {"a@x.jp"}, " ", {}}).contains(QStringLiteral("SORT-STRING")));
  }

  void records() {
    const std::vector<csv_records::Record> rows =
        vcard::records({{1, "a", {"a@x.jp", "b@x.jp"}, "え", {"g"}}, {7, "c", {}, "", {"g", "h"}}});
    QStringList texts;
    for (const csv_records::Record& row : rows) texts << QString::number(row.line) + u':' + row.fields.join(u'|');
    QCOMPARE(texts, QStringList({"1:名前|メールアドレス|ふりがな|グループ|グループ", "1:a|a@x.jp|え|g",
                                 "1:a|b@x.jp|え|g", "7:c|||g|h"}));
  }
};

QTEST_APPLESS_MAIN(TestVCard)
#include "tst_vcard.moc"
