#include <QtTest>

#include "formats/export_lines.h"

class TestExportLines : public QObject {
  Q_OBJECT

 private slots:
  void csvRule_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("path");
    QTest::newRow("no extension") << "/d/book"
                                  << "/d/book.csv";
    QTest::newRow("capitals") << "/d/book.CSV"
                              << "/d/book.CSV.csv";
    QTest::newRow("csv") << "/d/book.csv"
                         << "/d/book.csv";
    QTest::newRow(".csv inside") << "/d/x.csv.txt"
                                 << "/d/x.csv.txt";
    QTest::newRow("other extension") << "/d/book.txt"
                                     << "/d/book.txt.csv";
  }
  void csvRule() {
    QFETCH(QString, chosen);
    QTEST(export_lines::csvPath(chosen), "path");
  }

  // Only a field with a comma, a quote or a line end is quoted, so other lines stay as they were.
  void csvLine_data() {
    QTest::addColumn<QStringList>("entry");  // name, address, reading, key
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain, two groups") << QStringList{"山田", "y@x.jp", "やまだ", "友人/仕事/"} << QStringList{}
                                       << "山田,y@x.jp,やまだ,友人,仕事";
    QTest::newRow("blanks, no group") << QStringList{" ", "b@x.jp", " ", " "} << QStringList{} << " ,b@x.jp, ,";
    QTest::newRow("nine empty details, no group")
        << QStringList{"n", "n@x.jp", " ", " "} << QStringList(9, QString()) << "n,n@x.jp, ,,,,,,,,,,";
    QTest::newRow("comma in a name") << QStringList{"佐藤, 花子", "h@x.jp", "さとう", " "} << QStringList{}
                                     << "\"佐藤, 花子\",h@x.jp,さとう,";
    QTest::newRow("quote, line break and comma in details and groups")
        << QStringList{"a", "a@x.jp", "say \"a\"", "x,y/z/"}
        << QStringList{"山", "田", "", "", "", "", "", "東京都\r\n港区", ""}
        << "a,a@x.jp,\"say \"\"a\"\"\",山,田,,,,,,\"東京都\r\n港区\",,\"x,y\",z";
  }
  void csvLine() {
    QFETCH(QStringList, entry);
    QFETCH(QStringList, details);
    QTEST(export_lines::csvLine(entry[0], entry[1], entry[2], details, entry[3]), "line");
  }
};

QTEST_APPLESS_MAIN(TestExportLines)
#include "tst_export_lines.moc"
