#include <QBuffer>
#include <QtTest>

#include "formats/csv_records.h"
#include "formats/csv_text.h"
#include "platform/text_codec.h"

namespace {

// Each record as its first line, ":" and its fields joined by "|".
QStringList shown(const std::vector<csv_records::Record>& records) {
  QStringList texts;
  for (const csv_records::Record& record : records)
    texts << QStringLiteral("%1:%2").arg(record.line).arg(record.fields.join(u'|'));
  return texts;
}

// The records a file's bytes give when found and read one at a time.
QStringList shownByteRecords(csv_records::ByteRecords& indexed, QChar delimiter) {
  indexed.cut(delimiter);
  std::vector<csv_records::Record> records;
  for (qsizetype i = 0; i < indexed.size(); ++i) records.push_back(indexed.at(i));
  return shown(records);
}

// A file whose reads fail beyond limit bytes, as a failing disk's do.
class FailingFile : public QBuffer {
 public:
  FailingFile(const QByteArray& bytes, qint64 limit) : limit_(limit) {
    setData(bytes);
    open(QIODevice::ReadOnly);
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (pos() >= limit_) {
      setErrorString(QStringLiteral("I/O error"));
      return -1;
    }
    return QBuffer::readData(data, std::min(maxSize, limit_ - pos()));
  }

 private:
  qint64 limit_;
};

constexpr qsizetype kPiece = 1024 * 1024;  // what ByteRecords reads at a time

}  // namespace

class TestCsvRecords : public QObject {
  Q_OBJECT

 private slots:
  void read_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("records");
    // Our own exports hold no quoting: quotes anywhere but at a field's start are characters.
    QTest::newRow("our export, cut at every comma")
        << "山田,y@x.jp,やまだ,友人,仕事\r\n o\"b ,a\"b\"c,\r\n"
        << "," << QStringList{"1:山田|y@x.jp|やまだ|友人|仕事", "2: o\"b |a\"b\"c|"};
    QTest::newRow("comma inside quotes") << "\"佐藤, 花子\",h@x.jp\r\n"
                                         << "," << QStringList{"1:佐藤, 花子|h@x.jp"};
    QTest::newRow("fully quoted, doubled quotes") << "\"a\",\"say \"\"hi\"\"\",\"\",\"\"\"\"\r\n"
                                                  << "," << QStringList{"1:a|say \"hi\"||\""};
    QTest::newRow("line breaks inside quotes keep the record whole")
        << "\"東京都\r\n港区\",a@x.jp\r\n\"1\n2\r3\",b\r\nc,d"
        << "," << QStringList{"1:東京都\r\n港区|a@x.jp", "3:1\n2\r3|b", "6:c|d"};
    QTest::newRow("a quoted field over five lines of every ending")
        << "\"1\r\n2\n3\r4\r\n5\",x\r\ny"
        << "," << QStringList{"1:1\r\n2\n3\r4\r\n5|x", "6:y"};
    QTest::newRow("empty lines and a last line end") << "a\r\n\r\n\"b\"\n\n"
                                                     << "," << QStringList{"1:a", "2:", "3:b", "4:"};
    QTest::newRow("trailing delimiter after a quoted field") << "\"a\",\r\n"
                                                             << "," << QStringList{"1:a|"};
    QTest::newRow("text after the closing quote kept") << "\"a\"b,c"
                                                       << "," << QStringList{"1:ab|c"};
    QTest::newRow("space before a quote: not quoted") << " \"x,y\""
                                                      << "," << QStringList{"1: \"x|y\""};
    QTest::newRow("tab file: commas are characters") << "名前\tメール\r\n佐藤, 花子\t\"a\tb\"\r\n"
                                                     << "\t" << QStringList{"1:名前|メール", "2:佐藤, 花子|a\tb"};
    QTest::newRow("semicolon file") << "a;\"b;c\";d,e"
                                    << ";" << QStringList{"1:a|b;c|d,e"};
    // A quote that never closes is cut as a line without quotes; the lines after it read as usual.
    QTest::newRow("unclosed quote") << "x,\"abc,d\r\ny,z\r\nq,w"
                                    << "," << QStringList{"1:x|\"abc|d", "2:y|z", "3:q|w"};
    QTest::newRow("unclosed quote on the last line") << "a,b\r\n\"c"
                                                     << "," << QStringList{"1:a|b", "2:\"c"};
    // A quoted field may span a thousand lines; one that would span more is taken as unclosed.
    QStringList longField{"1:" + QStringLiteral("x\r\n").repeated(999) + "|y"};
    QTest::newRow("a quoted field of 1,000 lines") << "\"" + QStringLiteral("x\r\n").repeated(999) + "\",y"
                                                   << "," << longField;
    QStringList tooLong{"1:\"x"};
    for (int line = 2; line <= 1000; ++line) tooLong << QStringLiteral("%1:x").arg(line);
    tooLong << "1001:\"|y";
    QTest::newRow("a quoted field of 1,001 lines") << "\"" + QStringLiteral("x\r\n").repeated(1000) + "\",y"
                                                   << "," << tooLong;
    QTest::newRow("empty text") << ""
                                << "," << QStringList{};
  }
  void read() {
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QTEST(shown(csv_records::read(text, delimiter.front())), "records");
    // Found in the file's bytes and read one at a time, in either encoding, the records are the same.
    for (const csv_text::Encoding encoding : {csv_text::Encoding::Utf8, csv_text::Encoding::Cp932}) {
      const QByteArray bytes = encoding == csv_text::Encoding::Utf8 ? text.toUtf8() : *text_codec::toCp932(text);
      csv_records::ByteRecords indexed(bytes, encoding);
      indexed.cut(delimiter.front());
      std::vector<csv_records::Record> again;
      for (qsizetype i = 0; i < indexed.size(); ++i) again.push_back(indexed.at(i));
      QTEST(shown(again), "records");
      QCOMPARE(indexed.widest(), csv_records::HeldRecords(csv_records::read(text, delimiter.front())).widest());
    }
  }

  // A file is read a piece at a time: records across pieces, a line longer than two of them, a
  // quoted field over many lines and pieces, a CR LF cut between two, in either encoding.
  void recordsAcrossPieces_data() {
    QTest::addColumn<QString>("text");
    QString lines;
    for (int i = 0; lines.size() < 2 * kPiece; ++i)
      lines += QStringLiteral("名前%1,a%1@x.jp,\"引用,%2\"\r\n").arg(i).arg(QString(i % 97, u'x'));
    QTest::newRow("short lines") << lines;
    QTest::newRow("a line longer than two pieces") << "a,b\r\n" + QString(2 * kPiece + 5, u'y') + ",z\r\nc,d";
    QTest::newRow("a quoted field over many lines")
        << "a,\"" + QStringLiteral("行\r\n").repeated(kPiece / 4) + "\",b\r\nc";
    QTest::newRow("CR LF across two pieces") << QString(kPiece - 1, u'a') + "\r\nb";
  }
  void recordsAcrossPieces() {
    QFETCH(QString, text);
    const QStringList expected = shown(csv_records::read(text, u','));
    csv_records::ByteRecords utf8(text.toUtf8(), csv_text::Encoding::Utf8);
    QCOMPARE(shownByteRecords(utf8, u','), expected);
    csv_records::ByteRecords cp932(*text_codec::toCp932(text), csv_text::Encoding::Cp932);
    QCOMPARE(shownByteRecords(cp932, u','), expected);
  }

  // The records found in a UTF-8 file's bytes are those of its decoded text, whatever marks it
  // starts with.
  void byteOrderMarks_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray mark = "\xEF\xBB\xBF";
    for (int marks = 1; marks <= 3; ++marks)
      QTest::addRow("%d marks", marks) << mark.repeated(marks) + "a,b\r\n" + mark + "c";
  }
  void byteOrderMarks() {
    QFETCH(QByteArray, bytes);
    csv_records::ByteRecords indexed(bytes, csv_text::Encoding::Automatic);
    QCOMPARE(shownByteRecords(indexed, u','), shown(csv_records::read(csv_text::decode(bytes), u',')));
  }

  // A file that cannot be read to its end says why; its records stop before the failure.
  void readFailure() {
    const QByteArray bytes = QByteArray("a,b\r\n").repeated(kPiece / 2);
    csv_records::ByteRecords records(std::make_unique<FailingFile>(bytes, kPiece + kPiece / 2),
                                     csv_text::Encoding::Cp932);
    QCOMPARE(records.readError(), QString());
    const QStringList found = shownByteRecords(records, u',');
    QCOMPARE(records.readError(), QStringLiteral("I/O error"));
    QVERIFY(found.size() < kPiece / 2);
    QCOMPARE(found, shown(csv_records::read(QString::fromLatin1(bytes), u',')).mid(0, found.size()));
  }

  // Any line without a quote gives what the plain cutting gives.
  void linesWithoutQuotesAsBefore() {
    const QString text = QStringLiteral(" a , b ,,\r\nc\r\n,\r\n髙橋①,t@x.jp,たかはし,㈱表ソ能,");
    const std::vector<csv_records::Record> records = csv_records::read(text, u',');
    const std::vector<QStringView> lines = csv_text::splitLines(text);
    QCOMPARE(records.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      QCOMPARE(records[i].fields, csv_text::parm(lines[i]));
      QCOMPARE(records[i].line, qsizetype(i + 1));
    }
  }

  void detectDelimiter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("comma") << "a,b,c\r\nd\te"
                           << ",";
    QTest::newRow("tab") << "a\tb\tc\r\nd,e,f,g"
                         << "\t";
    // A comma wins, so our own exports read as before; a tab file with a comma in its first line
    // is read by choosing the tab in the preview.
    QTest::newRow("a comma wins over more tabs") << "a\tb\tc\td,x@y.jp\r\nd\te"
                                                 << ",";
    QTest::newRow("tab before semicolon") << "a;b;c\td"
                                          << "\t";
    QTest::newRow("semicolon") << "a;b;c"
                               << ";";
    QTest::newRow("delimiters inside quotes do not count") << "\"a,b,c\"\td"
                                                           << "\t";
    QTest::newRow("one column") << "a@x.jp\r\nb,c"
                                << ",";
    QTest::newRow("empty") << ""
                           << ",";
  }
  void detectDelimiter() {
    QFETCH(QString, text);
    QTEST(QString(csv_records::detectDelimiter(text)), "delimiter");
  }

  void quoted_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "山田 太郎"
                           << "山田 太郎";
    QTest::newRow("one space, our blank") << " "
                                          << " ";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("tab and semicolon stay plain") << "a\tb;c"
                                                  << "a\tb;c";
    QTest::newRow("comma") << "佐藤, 花子"
                           << "\"佐藤, 花子\"";
    QTest::newRow("quote") << "a\"b"
                           << "\"a\"\"b\"";
    QTest::newRow("CR LF") << "東京都\r\n港区"
                           << "\"東京都\r\n港区\"";
    QTest::newRow("CR alone") << "a\rb"
                              << "\"a\rb\"";
  }
  void quoted() {
    QFETCH(QString, field);
    QString line = QStringLiteral("x,");
    csv_records::appendQuoted(line, field);
    QTEST(line.mid(2), "written");
  }

  // What the writer quotes, the reader gives back, field for field.
  void quotedFieldsReadBack() {
    const QStringList fields{"佐藤, 花子", "a\"b", "", " ", "\"", "東京都\r\n港区", ",", "x\ny", "\"\"", "末"};
    QString written;
    for (const QString& field : fields) {
      csv_records::appendQuoted(written, field);
      written += u',';
    }
    written.chop(1);
    const std::vector<csv_records::Record> records = csv_records::read(written + "\r\nnext", u',');
    QCOMPARE(records.size(), size_t(2));
    QCOMPARE(records[0].fields, fields);
    QCOMPARE(records[1].line, 4);  // after the two line breaks inside quotes
  }
};

QTEST_APPLESS_MAIN(TestCsvRecords)
#include "tst_csv_records.moc"
