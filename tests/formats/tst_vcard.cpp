#include <QtTest>

#include "formats/vcard.h"

namespace {

// A card as "line|name|addresses joined by ,|reading|groups joined by ,", then "|details joined by /"
// when it has details.
QString shown(const vcard::Card& card) {
  QStringList texts{QString::number(card.line), card.name, card.addresses.join(u','), card.reading,
                    card.groups.join(u',')};
  if (!card.details.isEmpty()) texts << card.details.join(u'/');
  return texts.join(u'|');
}

// Each row as its line, ":", its fields joined by "|", ":" and its details joined by "/".
QStringList shown(const csv_records::Records& records) {
  QStringList texts;
  for (qsizetype i = 0; i < records.size(); ++i) {
    const csv_records::Record record = records.at(i);
    texts << QString::number(record.line) + u':' + record.fields.join(u'|') + u':' + record.details.join(u'/');
  }
  return texts;
}

QStringList shown(const std::vector<vcard::Card>& cards) {
  QStringList texts;
  for (const vcard::Card& card : cards) texts << shown(card);
  return texts;
}

// The text in UTF-16, with or without its byte-order mark.
QByteArray utf16(const QString& text, bool littleEndian, bool mark) {
  QByteArray bytes;
  for (const QChar c : (mark ? QStringLiteral("\uFEFF") : QString()) + text) {
    const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
    bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
  }
  return bytes;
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
        << QStringList{"1|山田 太郎|t@x.jp,T.Yamada@x.jp|やまだ たろう|友人,仕事|山田/太郎////03-0000-0000///"};
    QTest::newRow("4.0: escapes, folding, LF line ends")
        << QStringLiteral(
               "BEGIN:VCARD\nVERSION:4.0\nFN:佐藤\\, 花子\\;\\\\\nEMAIL;TYPE=\"work,home\":h@x.jp\n"
               "CATEGORIES:a\\,b,c\nNOTE:長い\n  文\nEND:VCARD\nBEGIN:VCARD\nVERSION:4.0\nFN:鈴\n 木\n"
               "EMAIL:s@x.jp\nEND:VCARD\n")
               .toUtf8()
        << QStringList{"1|佐藤, 花子;\\|h@x.jp||a,b,c|///長い 文/////", "9|鈴木|s@x.jp||"};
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
    // Details go where the roster has a field: the first telephone of each kind, the first
    // address with the largest place first, the first note; N's names only beside them.
    QTest::newRow("3.0 details: TEL kinds, ADR in Japanese order, NOTE")
        << QStringLiteral(
               "BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;太郎;;;\r\nFN:山田 太郎\r\nEMAIL:t@x.jp\r\n"
               "TEL;TYPE=HOME,VOICE:03-1111-2222\r\nTEL;type=CELL;type=VOICE;type=pref:090-1111-2222\r\n"
               "TEL;TYPE=WORK:03-9999-9999\r\nTEL;TYPE=HOME,FAX:03-1111-3333\r\nTEL;TYPE=CELL:080-0000-0000\r\n"
               "ADR;TYPE=HOME:;丸ビル 10F;丸の内1-1\\n2番地;千代田区;東京都;100-0005;日本\r\n"
               "ADR;TYPE=WORK:;;別;;;;\r\nNOTE:小学校の\\n同級生\r\nNOTE:二つ目\r\nEND:VCARD\r\n")
               .toUtf8()
        << QStringList{
               "1|山田 太郎|t@x.jp|||山田/太郎/090-1111-2222/小学校の\n同級生/100-0005/03-1111-2222/"
               "03-1111-3333/東京都千代田区丸の内1-1 2番地/丸ビル 10F"};
    QTest::newRow("2.1 details: bare CELL, Shift_JIS quoted-printable ADR")
        << QByteArray(
               "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=SHIFT_JIS:\x8E\x52\x93\x63;\x91\xBE\x98\x59\r\n"
               "EMAIL;INTERNET:taro@x.ne.jp\r\nTEL;PREF;CELL;VOICE:090-2222-3333\r\n"
               "ADR;HOME;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:;=94=7E=93=63=83=72=83=8B;=91=E5=8D=E3=8E=\r\n"
               "=73=96=6B=8B=E6=94=7E=93=63=31=2D=31;;=91=E5=8D=E3=95=7B;530-0001;\r\nEND:VCARD\r\n")
        << QStringList{
               "1|山田 太郎|taro@x.ne.jp|||山田/太郎/090-2222-3333//530-0001///大阪府大阪市北区梅田1-1/梅田ビル"};
    QTest::newRow("4.0 details: tel URI, a romanised address, no N")
        << QByteArray(
               "BEGIN:VCARD\nVERSION:4.0\nFN:Ann\nEMAIL:ann@x.jp\nTEL;VALUE=uri;TYPE=\"cell,voice\":tel:+81-90-1234-"
               "5678\n"
               "ADR;TYPE=work:;Suite 5;1 Main St;Springfield;IL;62701;USA\nEND:VCARD\n")
        << QStringList{"1|Ann|ann@x.jp|||//+81-90-1234-5678//62701///USA IL Springfield 1 Main St/Suite 5"};
    QTest::newRow("4.0: a mobile's type in the middle of a quoted list")
        << QByteArray(
               "BEGIN:VCARD\nVERSION:4.0\nFN:Bo\nEMAIL:bo@x.jp\n"
               "TEL;VALUE=uri;TYPE=\"work,cell,voice,video,text\":tel:+1-418-262-6501\nEND:VCARD\n")
        << QStringList{"1|Bo|bo@x.jp|||//+1-418-262-6501//////"};
    // As Windows programs write "Unicode" files. A CHARSET tells nothing about text that is
    // already characters, only how quoted-printable bytes decode.
    const QString utf16Card = QStringLiteral(
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=SHIFT_JIS:吉田 😀\r\nEMAIL:y@x.jp\r\n"
        "NOTE;CHARSET=SHIFT_JIS;ENCODING=QUOTED-PRINTABLE:=97=46=90=6C\r\nEND:VCARD\r\n");
    const QStringList utf16Read{"1|吉田 😀|y@x.jp|||///友人/////"};
    QTest::newRow("UTF-16 LE with its mark") << utf16(utf16Card, true, true) << utf16Read;
    QTest::newRow("UTF-16 BE with its mark") << utf16(utf16Card, false, true) << utf16Read;
    QTest::newRow("UTF-16 LE without a mark") << utf16(utf16Card, true, false) << utf16Read;
    // Damaged values full of NULs look like UTF-16 to the CSV import, but the bytes begin a card.
    QTest::newRow("NULs in a value of a file of bytes")
        << QByteArray("BEGIN:VCARD\r\nFN:") + QByteArray("a\0", 2).repeated(40) + "\r\nEMAIL:a@x.jp\r\nEND:VCARD\r\n"
        << QStringList{"1|" + QString(QLatin1StringView("a\0", 2)).repeated(40) + "|a@x.jp||"};
    QTest::newRow("text outside cards is skipped, lower case names")
        << QByteArray("junk\r\nbegin:vcard\r\nfn:a\r\nemail:a@x.jp\r\nend:vcard\r\n") << QStringList{"2|a|a@x.jp||"};
  }
  void read() {
    QFETCH(QByteArray, bytes);
    QVERIFY(vcard::isVCard(bytes) || bytes.startsWith("junk"));
    QTEST(shown(vcard::read(bytes)), "cards");
  }

  // Long runs of folded lines unfold in one pass, as large as a file of the shape (12 MB):
  // once after a line without a colon, which is skipped, once with the colon on the last of them.
  // The cards around them read as usual.
  void longFoldedRuns_data() {
    QTest::addColumn<QByteArray>("run");
    QTest::addColumn<QString>("note");
    const QByteArray folded = QByteArray(" ") + QByteArray(38, 'a') + "\r\n";
    constexpr int kFolded = 300000;
    QTest::newRow("after a line without a colon") << "A LINE WITHOUT A COLON\r\n" + folded.repeated(kFolded) << "";
    QTest::newRow("the colon on the last folded line") << "NOTE;X-A=\r\n" + folded.repeated(kFolded) + " :memo\r\n"
                                                       << "memo";
  }
  void longFoldedRuns() {
    QFETCH(QByteArray, run);
    QFETCH(QString, note);
    const QByteArray second = "BEGIN:VCARD\r\nFN:b\r\nEMAIL:b@x.jp\r\nEND:VCARD\r\n";
    const std::vector<vcard::Card> cards =
        vcard::read("BEGIN:VCARD\r\nFN:a\r\n" + run + "EMAIL:a@x.jp\r\nEND:VCARD\r\n" + second);
    const QString details = note.isEmpty() ? QString() : "|///" + note + "/////";
    const qsizetype secondLine = run.count("\r\n") + 5;
    QCOMPARE(shown(cards), QStringList({"1|a|a@x.jp||" + details, QString::number(secondLine) + "|b|b@x.jp||"}));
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
        {1, "佐藤, 花子; \\ 様", {"h@x.jp"}, "さとう はなこ", {"友人", "a,b", "c;d"}, {}},
        {8, "上\n下", {"u@x.jp"}, "", {}, {}},
        {13, QStringLiteral("長").repeated(60) + "😀", {"long@x.jp"}, QStringLiteral("な").repeated(40), {"g"}, {}},
        {22, "", {"blank@x.jp"}, "", {}, {}},
        {28,
         "山田 太郎",
         {"y@x.jp"},
         "",
         {},
         {"山田", "太郎", "090", "メモ;a,b\nc", "100-0005", "03", "04", "東京都千代田区丸の内1-1", "丸ビル"}},
        {40, "", {"n@x.jp"}, "", {}, {"", "", "", "", "", "", "", "", "ビル"}},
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
    QVERIFY(!vcard::write({0, " ", {"a@x.jp"}, " ", {}, {}}).contains(QStringLiteral("SORT-STRING")));
  }

  // One row per address, each with its card's details; a card without an address is named.
  void records() {
    const QByteArray bytes = QStringLiteral(
                                 "BEGIN:VCARD\r\nFN:a\r\nN:姓;;;;\r\nEMAIL:a@x.jp\r\nEMAIL:b@x.jp\r\n"
                                 "X-PHONETIC-LAST-NAME:え\r\nCATEGORIES:g\r\nTEL;TYPE=CELL:090\r\nEND:VCARD\r\n"
                                 "BEGIN:VCARD\r\nFN:c\r\nCATEGORIES:g,h\r\nEND:VCARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\n"
                                 "BEGIN:VCARD\r\nEMAIL:d@x.jp\r\nEND:VCARD\r\n")
                                 .toUtf8();
    const vcard::CardRecords records(FilePieces::held(bytes), csv_text::Encoding::Automatic);
    QCOMPARE(shown(records),
             QStringList({"1:名前|メールアドレス|ふりがな|グループ|グループ:", "1:a|a@x.jp|え|g:姓//090//////",
                          "1:a|b@x.jp|え|g:姓//090//////", "16:|d@x.jp|:"}));
    QCOMPARE(records.withoutAddress(), QStringList({"c", "14行目"}));
    QCOMPARE(records.widest(), 5);
    QCOMPARE(records.widestLine(), 10);
  }

  // A file of many cards is read a piece at a time, and each card again from where it lies: its
  // rows are those of the cards read in one pass, across the pieces, whatever the line ends.
  void recordsAcrossPieces() {
    QByteArray bytes = "\xEF\xBB\xBF";
    const char* ends[] = {"\r\n", "\n", "\r"};
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
      const QByteArray end = ends[i % 3];
      bytes += "BEGIN:VCARD" + end + "FN:名前" + QByteArray::number(i) + end + " " + QByteArray(i % 90, 'x') + end +
               "EMAIL:a" + QByteArray::number(i) + "@x.jp" + end + "NOTE;ENCODING=QUOTED-PRINTABLE:=E3=83=A1=" + end +
               "=E3=83=A2" + end + "END:VCARD" + end;
    }
    const vcard::CardRecords records(FilePieces::held(bytes), csv_text::Encoding::Automatic);
    QStringList expected("1:名前|メールアドレス|ふりがな:");
    for (const vcard::Card& card : vcard::read(bytes))
      expected << QStringLiteral("%1:%2|%3|:%4")
                      .arg(card.line)
                      .arg(card.name, card.addresses.join(u','), card.details.join(u'/'));
    QCOMPARE(shown(records), expected);
    QCOMPARE(expected[1], QStringLiteral("1:名前0|a0@x.jp|:///メモ/////"));
  }
};

QTEST_APPLESS_MAIN(TestVCard)
#include "tst_vcard.moc"
