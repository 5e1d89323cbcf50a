#include <QtTest>

#include "formats/csv_text.h"
#include "platform/text_codec.h"

namespace {

QStringList texts(const std::vector<QStringView>& views) {
  QStringList result;
  for (const QStringView view : views) result << view.toString();
  return result;
}

QByteArray utf16(const QString& text, bool littleEndian) {
  QByteArray bytes;
  for (const QChar c : text) {
    const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
    bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
  }
  return bytes;
}

}  // namespace

class TestCsvText : public QObject {
  Q_OBJECT

 private slots:
  void decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString japanese = QStringLiteral("表ソ能,①㈱髙");
    QTest::newRow("CP932") << text_codec::encodeCp932(japanese) << japanese;
    QTest::newRow("UTF-8 without mark") << japanese.toUtf8() << japanese;
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF" + japanese.toUtf8()) << japanese;
    QTest::newRow("mark only") << QByteArray("\xEF\xBB\xBF") << QString();
    QTest::newRow("ASCII") << QByteArray("a,b\r\n") << QStringLiteral("a,b\r\n");
    // Half-width katakana in CP932 are single bytes that UTF-8 never allows alone.
    QTest::newRow("CP932 half-width kana") << QByteArray("\xB1\xB2") << QStringLiteral("ｱｲ");
    const QString unicodeText = QStringLiteral("名前\tメール\r\n佐藤\ts@x.jp\r\n😀髙\r\n");
    QTest::newRow("UTF-16LE with mark") << QByteArray("\xFF\xFE" + utf16(unicodeText, true)) << unicodeText;
    QTest::newRow("UTF-16BE with mark") << QByteArray("\xFE\xFF" + utf16(unicodeText, false)) << unicodeText;
    QTest::newRow("UTF-16LE without mark") << utf16(unicodeText, true) << unicodeText;
    QTest::newRow("UTF-16BE without mark") << utf16(unicodeText, false) << unicodeText;
    // UTF-8 is checked a megabyte at a time: a character across the cut, a byte that UTF-8 never
    // allows after it, and a character cut off at the end of the file.
    const QByteArray megabyte(1024 * 1024 - 1, 'a');
    const QByteArray across = megabyte + japanese.toUtf8();
    QTest::newRow("UTF-8 across the first megabyte") << across << QString::fromUtf8(across);
    for (const QByteArray& notUtf8 : {across + "\xB1", japanese.toUtf8() + "\xE8\xA1"})
      QTest::newRow(notUtf8.size() > megabyte.size() ? "not UTF-8 after the first megabyte"
                                                     : "last UTF-8 character cut off")
          << notUtf8 << text_codec::decodeCp932(notUtf8);
    // CP932 text never holds NUL; one stray NUL does not make a file UTF-16.
    QTest::newRow("one NUL in CP932") << QByteArray("a,b\0c,d@x.jp\r\ne,f\r\n", 19)
                                      << QString::fromLatin1("a,b\0c,d@x.jp\r\ne,f\r\n", 19);
  }

  // A chosen encoding is used as chosen: bytes that are not text in it never pass as text.
  void decodeChosen_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");  // empty: not readable
    const QString japanese = QStringLiteral("表ソ能,①㈱髙");
    const auto code = [](csv_text::Encoding encoding) { return int(encoding); };
    QTest::newRow("UTF-8 chosen for CP932")
        << text_codec::encodeCp932(japanese) << code(csv_text::Encoding::Utf8) << QString();
    QTest::newRow("UTF-8 chosen, mark dropped")
        << QByteArray("\xEF\xBB\xBF" + japanese.toUtf8()) << code(csv_text::Encoding::Utf8) << japanese;
    QTest::newRow("Shift_JIS chosen") << text_codec::encodeCp932(japanese) << code(csv_text::Encoding::Cp932)
                                      << japanese;
    QTest::newRow("UTF-16 chosen, without mark")
        << utf16(japanese, true) << code(csv_text::Encoding::Utf16) << japanese;
    QTest::newRow("UTF-16 with a byte left over")
        << QByteArray("\xFF\xFE" + utf16(japanese, true) + "a") << code(csv_text::Encoding::Utf16) << QString();
    QTest::newRow("UTF-16 with a lone surrogate")
        << QByteArray("\xFF\xFE" + utf16(japanese, true) + QByteArray("\x00\xD8", 2)) << code(csv_text::Encoding::Utf16)
        << QString();
  }
  void decodeChosen() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    const QString decoded = csv_text::decode(bytes, csv_text::Encoding(encoding));
    if (text.isEmpty())
      QVERIFY2(!csv_text::readable(decoded), qPrintable(decoded));
    else
      QCOMPARE(decoded, text);
  }
  void decode() {
    QFETCH(QByteArray, bytes);
    QTEST(csv_text::decode(bytes), "text");
  }

  // Each text is decoded on its own: half a character at the end of one never joins the next.
  void cutOffCharacterStaysInItsText() {
    const QString cut = text_codec::decodeCp932(QByteArray("a\x82"));
    QVERIFY2(cut.startsWith(u'a') && !csv_text::readable(cut), qPrintable(cut));
    const QString next =
        text_codec::decodeCp932(QByteArray("\xA0"
                                           "b"));
    QVERIFY2(!next.contains(u'あ') && next.endsWith(u'b'), qPrintable(next));
    QCOMPARE(text_codec::decodeCp932(QByteArray("\x82\xA0"
                                                "b")),
             QStringLiteral("あb"));
  }

  void splitLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("CR LF, last ended") << "a\r\nb\r\n" << QStringList{"a", "b"};
    QTest::newRow("last without end") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("LF only") << "a\nb\n" << QStringList{"a", "b"};
    QTest::newRow("CR only") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("mixed") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("empty lines count") << "\r\n\r\na\n\n" << QStringList{"", "", "a", ""};
    QTest::newRow("LF CR is two ends") << "a\n\rb" << QStringList{"a", "", "b"};
  }
  void splitLines() {
    QFETCH(QString, text);
    QTEST(texts(csv_text::splitLines(text)), "lines");
  }

  void parm_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("empty line") << "" << QStringList{""};
    QTest::newRow("empty fields") << ",a,,b," << QStringList{"", "a", "", "b", ""};
    QTest::newRow("quotes are characters") << "\"x,y\",z" << QStringList{"\"x", "y\"", "z"};
    QTest::newRow("spaces kept") << " a , b" << QStringList{" a ", " b"};
    QTest::newRow("more than 101 fields") << QString(150, u',') << QStringList(151, QString());
  }
  void parm() {
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(csv_text::parm(line), fields);
    QCOMPARE(csv_text::fieldCount(line), fields.size());
  }

  void srchk_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("unchanged") << "友人"
                               << "友人";
    QTest::newRow("one") << "A/B"
                         << "A／B";
    QTest::newRow("several, at the ends") << "/A//B/"
                                          << "／A／／B／";
  }
  void srchk() {
    QFETCH(QString, text);
    QTEST(csv_text::srchk(text), "result");
  }
};

QTEST_APPLESS_MAIN(TestCsvText)
#include "tst_csv_text.moc"
