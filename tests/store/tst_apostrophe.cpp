#include <QtTest>

#include "store/apostrophe.h"

using apostrophe::putBack;
using apostrophe::takeOut;

class TstApostrophe : public QObject {
  Q_OBJECT

 private slots:
  void roundTrip_data();
  void roundTrip();
  void apchkWithoutApostropheLeavesRecordAlone();
  void aprestDecodeOnly_data();
  void aprestDecodeOnly();
  void aprestOnlyEverAddsApostrophes();
};

void TstApostrophe::roundTrip_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("reading");
  QTest::addColumn<QString>("storedName");
  QTest::addColumn<QString>("storedAddress");
  QTest::addColumn<QString>("storedReading");
  QTest::addColumn<QString>("record");

  QTest::newRow("worked example") << "a'b'c"
                                  << "xyz"
                                  << "d'e"
                                  << "abc"
                                  << "xyz"
                                  << "de"
                                  << "N2N4F2";
  QTest::newRow("no apostrophe") << "山田"
                                 << "yamada@example.jp"
                                 << "やまだ"
                                 << "山田"
                                 << "yamada@example.jp"
                                 << "やまだ"
                                 << "";
  QTest::newRow("adjacent") << "a''b"
                            << ""
                            << ""
                            << "ab"
                            << ""
                            << ""
                            << "N2N3";
  QTest::newRow("two-digit position") << "abcdefghijk'l"
                                      << ""
                                      << ""
                                      << "abcdefghijkl"
                                      << ""
                                      << ""
                                      << "N12";
  QTest::newRow("only apostrophes") << "''"
                                    << ""
                                    << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "N1N2";
  QTest::newRow("first and last") << "'ab'"
                                  << ""
                                  << ""
                                  << "ab"
                                  << ""
                                  << ""
                                  << "N1N4";
  QTest::newRow("same position, other fields") << "a'b"
                                               << "x'y"
                                               << ""
                                               << "ab"
                                               << "xy"
                                               << ""
                                               << "N2A2";
  QTest::newRow("all three fields") << "o'neil"
                                    << "o'neil@example.com"
                                    << "オ'ニール"
                                    << "oneil"
                                    << "oneil@example.com"
                                    << "オニール"
                                    << "N2A2F2";
  // Positions count UTF-16 units, so a surrogate pair takes two.
  QTest::newRow("surrogate pair") << QStringLiteral("\U00020BB7'野") << ""
                                  << "" << QStringLiteral("\U00020BB7野") << ""
                                  << ""
                                  << "N3";
}

void TstApostrophe::roundTrip() {
  QFETCH(QString, name);
  QFETCH(QString, address);
  QFETCH(QString, reading);

  QString record;
  QTEST(takeOut(name, u'N', record), "storedName");
  QTEST(takeOut(address, u'A', record), "storedAddress");
  QTEST(takeOut(reading, u'F', record), "storedReading");
  QTEST(record, "record");

  QFETCH(QString, storedName);
  QFETCH(QString, storedAddress);
  QFETCH(QString, storedReading);
  QCOMPARE(putBack(storedName, record, 0), name);
  QCOMPARE(putBack(storedAddress, record, 1), address);
  QCOMPARE(putBack(storedReading, record, 2), reading);
}

void TstApostrophe::apchkWithoutApostropheLeavesRecordAlone() {
  QString record = QStringLiteral("N2");
  QCOMPARE(takeOut(QStringLiteral("xyz"), u'A', record), QStringLiteral("xyz"));
  QCOMPARE(record, QStringLiteral("N2"));
}

void TstApostrophe::aprestDecodeOnly_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("record");
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("expected");

  QTest::newRow("other fields only") << "abc"
                                     << "A2F3" << 0 << "abc";
  QTest::newRow("stored blank") << "abc"
                                << " " << 0 << "abc";
  QTest::newRow("empty record") << "abc"
                                << "" << 1 << "abc";
  QTest::newRow("other field's digits skipped") << "abcd"
                                                << "A13N2" << 0 << "a'bcd";
  QTest::newRow("beyond the end appends") << "ab"
                                          << "N9" << 0 << "ab'";
  QTest::newRow("into empty text") << ""
                                   << "N1" << 0 << "'";
  QTest::newRow("letter alone") << "abc"
                                << "N" << 0 << "abc";
  QTest::newRow("position zero") << "abc"
                                 << "N0" << 0 << "abc";
  QTest::newRow("letter without digits, then item") << "abcd"
                                                    << "NN5" << 0 << "abcd'";
  QTest::newRow("huge position") << "abc"
                                 << "N99999999999999999999" << 0 << "abc'";
  QTest::newRow("trailing letter") << "abc"
                                   << "F2N" << 0 << "abc";
  QTest::newRow("trailing letter, other field") << "de"
                                                << "F2N" << 2 << "d'e";
  QTest::newRow("digits end at non-digit") << "ab"
                                           << "N2x3" << 0 << "a'b";
  QTest::newRow("full-width digit is not a position") << "ab"
                                                      << "N２" << 0 << "ab";
  QTest::newRow("letters are case-sensitive") << "ab"
                                              << "n2" << 0 << "ab";
  QTest::newRow("index out of range") << "ab"
                                      << "N2A2F2" << 3 << "ab";
  QTest::newRow("negative index") << "ab"
                                  << "N2A2F2" << -1 << "ab";
}

void TstApostrophe::aprestDecodeOnly() {
  QFETCH(QString, text);
  QFETCH(QString, record);
  QFETCH(int, index);
  QTEST(putBack(text, record, index), "expected");
}

// Every short record over a small alphabet: putBack must not crash and must keep the text's own
// characters in order, only adding apostrophes.
void TstApostrophe::aprestOnlyEverAddsApostrophes() {
  const QString alphabet = QStringLiteral("NA0129x");
  const QString text = QStringLiteral("abcd");
  QStringList records{QString()};
  for (int length = 1; length <= 5; ++length) {
    QStringList longer;
    for (const QString& record : std::as_const(records))
      for (QChar c : alphabet) longer << record + c;
    for (const QString& record : std::as_const(longer)) {
      QString restored = putBack(text, record, 0);
      QVERIFY2(restored.size() >= text.size(), qPrintable(record));
      QCOMPARE(restored.remove(u'\''), text);
    }
    records = longer;
  }
}

QTEST_GUILESS_MAIN(TstApostrophe)
#include "tst_apostrophe.moc"
