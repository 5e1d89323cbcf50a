#include <QtTest>

#include "main_window/hand_off.h"
#include "platform/text_codec.h"

using hand_off::Recipient;

class TestHandOff : public QObject {
  Q_OBJECT

 private slots:
  void joinedText_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("withNames");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one, no separator") << 1 << QString() << false << "a1@x.jp";
    QTest::newRow("one, comma") << 1 << "," << false << "a1@x.jp";
    QTest::newRow("one, a space is cut") << 1 << " " << false << "a1@x.jp";
    QTest::newRow("three, semicolon") << 3 << ";" << false << "a1@x.jp;a2@x.jp;a3@x.jp";
    QTest::newRow("names keep the last space") << 2 << "," << true << "N1 <a1@x.jp> ,N2 <a2@x.jp> ";
    QTest::newRow("two-character separator cut whole") << 2 << "; " << false << "a1@x.jp; a2@x.jp";
    QTest::newRow("none") << 0 << "," << false << "";
  }
  void joinedText() {
    QFETCH(int, count);
    QFETCH(QString, separator);
    QFETCH(bool, withNames);
    QFETCH(QString, expected);
    std::vector<Recipient> recipients;
    for (int i = 1; i <= count; ++i)
      recipients.push_back({QStringLiteral("N%1").arg(i), QStringLiteral("a%1@x.jp").arg(i)});
    QCOMPARE(hand_off::joinedText(recipients, separator, withNames), expected);
  }

  void separatorMissing() {
    QVERIFY(hand_off::separatorMissing(QString()));
    QVERIFY(hand_off::separatorMissing(QStringLiteral(" ")));
    QVERIFY(!hand_off::separatorMissing(QStringLiteral("  ")));
    QVERIFY(!hand_off::separatorMissing(QStringLiteral(",")));
  }

  void pageHasEightLines() {
    QCOMPARE(hand_off::pageLines(hand_off::mailtoLink(QStringLiteral("a@x.jp,b@x.jp"))),
             QStringList({"<SCRIPT LANGUAGE='JavaScript'>", "<!--", "function opend(){",
                          "  location.href = \"MAILTO:a@x.jp,b@x.jp\" ;", "};", "<!-->", "</SCRIPT>",
                          "<BODY OnLoad='opend()'>"}));
  }

  void pageStaysWellFormed_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("target");
    QTest::newRow("empty") << ""
                           << "MAILTO:";
    QTest::newRow("quote and backslash") << "a\"b\\c@x.jp"
                                         << "MAILTO:a%22b%5Cc@x.jp";
    QTest::newRow("script end") << "</SCRIPT><x@y.jp>"
                                << "MAILTO:%3C/SCRIPT%3E%3Cx@y.jp%3E";
    QTest::newRow("line breaks") << "a@x.jp\r\nb@x.jp"
                                 << "MAILTO:a@x.jp%0D%0Ab@x.jp";
    QTest::newRow("percent") << "100%@x.jp"
                             << "MAILTO:100%25@x.jp";
    QTest::newRow("no headers or fragment") << "a@x.jp?bcc=b@y.jp#z"
                                            << "MAILTO:a@x.jp%3Fbcc=b@y.jp%23z";
    QTest::newRow("japanese kept") << "山田@例え.jp"
                                   << "MAILTO:山田@例え.jp";
    QTest::newRow("emoji as UTF-8") << "😀@x.jp"
                                    << "MAILTO:%F0%9F%98%80@x.jp";
  }
  void pageStaysWellFormed() {
    QFETCH(QString, address);
    QFETCH(QString, target);
    const QString line = hand_off::pageLines(hand_off::mailtoLink(address)).at(3);
    QCOMPARE(line, QStringLiteral("  location.href = \"") + target + QStringLiteral("\" ;"));
    QVERIFY(text_codec::fitsCp932(line));
  }

  // Only the addresses go into the link, never the names; To keeps the user's separator.
  void newMessageLink_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("link");
    const auto to = int(hand_off::Field::To), cc = int(hand_off::Field::Cc), bcc = int(hand_off::Field::Bcc);
    QTest::newRow("to, separator kept") << to << QStringList{"a@x.jp", "b@x.jp"} << "MAILTO:a@x.jp;b@x.jp";
    QTest::newRow("to, japanese kept") << to << QStringList{"山田@例え.jp"} << "MAILTO:山田@例え.jp";
    QTest::newRow("cc, joined by commas") << cc << QStringList{"a@x.jp", "b@x.jp"} << "MAILTO:?cc=a@x.jp,b@x.jp";
    QTest::newRow("bcc, joined by commas") << bcc << QStringList{"a@x.jp", "b@x.jp"} << "MAILTO:?bcc=a@x.jp,b@x.jp";
    QTest::newRow("bcc, one") << bcc << QStringList{"a.b-c_d~e@x.jp"} << "MAILTO:?bcc=a.b-c_d~e@x.jp";
    QTest::newRow("bcc, delimiters that stay") << bcc << QStringList{"!$'()*+;:@x.jp"} << "MAILTO:?bcc=!$'()*+;:@x.jp";
    QTest::newRow("bcc, cannot add headers") << bcc << QStringList{"a&subject=b@x.jp", "c?d#e%f/g@x.jp"}
                                             << "MAILTO:?bcc=a%26subject%3Db@x.jp,c%3Fd%23e%25f%2Fg@x.jp";
    QTest::newRow("cc, space, quote and brackets")
        << cc << QStringList{"\"a b\"@x.jp", "<c@x.jp>"} << "MAILTO:?cc=%22a%20b%22@x.jp,%3Cc@x.jp%3E";
    QTest::newRow("cc, japanese as UTF-8")
        << cc << QStringList{"山田@例え.jp"} << "MAILTO:?cc=%E5%B1%B1%E7%94%B0@%E4%BE%8B%E3%81%88.jp";
    QTest::newRow("bcc, emoji as UTF-8") << bcc << QStringList{"😀@x.jp"} << "MAILTO:?bcc=%F0%9F%98%80@x.jp";
    QTest::newRow("bcc, none") << bcc << QStringList() << "MAILTO:?bcc=";
  }
  void newMessageLink() {
    QFETCH(int, field);
    QFETCH(QStringList, addresses);
    QFETCH(QString, link);
    std::vector<Recipient> recipients;
    for (const QString& address : addresses) recipients.push_back({QStringLiteral("山田 太郎"), address});
    QCOMPARE(hand_off::newMessageLink(recipients, QStringLiteral(";"), hand_off::Field(field)), link);
    QVERIFY(text_codec::fitsCp932(link));
  }

  void jisFormsBecomeCp932() {
    QCOMPARE(text_codec::encodeCp932(QStringLiteral("〜‖−—¢£¬")),
             QByteArray::fromHex("8160 8161 817c 815c 8191 8192 81ca"));
    QCOMPARE(text_codec::encodeCp932(QStringLiteral("①㈱髙﨑")), QByteArray::fromHex("8740878afbfcfab1"));
    QVERIFY(!text_codec::fitsCp932(QStringLiteral("😀")));
    QCOMPARE(text_codec::encodeCp932(QStringLiteral("a😀b")), QByteArray("a?b"));
  }
};

QTEST_GUILESS_MAIN(TestHandOff)
#include "tst_hand_off.moc"
