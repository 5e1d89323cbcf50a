#include <QtTest>
#include <memory>
#include <sys/stat.h>

#include "book_rows.h"
#include "file_size_limit.h"
#include "platform/program_folder.h"
#include "platform/text_codec.h"
#include "platform/ui_seams.h"
#include "settings_window/address_export.h"
#include "store/book.h"
#include "test_home.h"

namespace {

// Links from both sides: entry 2 to roster row 1, roster rows 2 and 3 to entry 3 (row 2 is the
// first), entry 4 to a roster row that does not exist. 〜 is typed in its JIS form.
const Entry kEntries[] = {
    {"無所属", "n@x.jp", " ", " ", nullptr, nullptr},        {"二組", "two@x.jp", "ふたくみ", "X/Y/", nullptr, "1"},
    {"名簿側", "r@x.jp", "めいぼがわ", "XY/", nullptr, " "}, {"切れ", "gone@x.jp", "きれ", "WX/", nullptr, "99"},
    {"波〜", "w@x.jp", "なみ", "Y/", nullptr, " "},
};

const char* const kRoster[] = {
    "INSERT INTO 名簿 (姓,名,携帯電話,サークルネーム,郵便番号,ＴＥＬ,ＦＡＸ,住所１,住所２,メール) "
    "VALUES ('山','田','090',NULL,' ','03','','東京','港区',' ')",
    "INSERT INTO 名簿 (姓,名,携帯メール) VALUES ('名','簿','3')",
    "INSERT INTO 名簿 (姓,メール) VALUES ('後','3')",
};

}  // namespace

class TestAddressExport : public QObject {
  Q_OBJECT

  std::unique_ptr<TestHome> home;
  std::unique_ptr<seams::TestSeams> ui;
  Database book;

  QString chooseFile(const QString& name) {
    const QString path = home->file(name);
    ui->paths.push_back(path);
    return path;
  }
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
  }
  void addEntry(const QString& name, const QString& address) {
    book.execute(QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー) VALUES (?,?,' ',' ')"),
                 {name, address});
  }

 private slots:
  void init() {
    home = std::make_unique<TestHome>();
    ui = std::make_unique<seams::TestSeams>();
    book::create(program_folder::dataFile(), bookFilePassword());
    QCOMPARE(book.open(program_folder::dataFile(), bookFilePassword()), Database::OpenError::None);
    for (const Entry& e : kEntries) insertEntry(book, e);
    for (const char* sql : kRoster) book.execute(QString::fromUtf8(sql));
  }
  void cleanup() {
    book.close();
    ui.reset();
    home.reset();
  }

  // The making stops where it is told to, and goes on to the last entry otherwise.
  void makingLinesStopsWhenTold() {
    qsizetype calls = 0;
    QVERIFY(
        !address_export::forEachLine(book, QString(), true, address_export::Format::Csv,
                                     [&](const address_export::Line&, qsizetype, qsizetype) { return ++calls < 2; }));
    QCOMPARE(calls, 2);
    qsizetype last = 0, total = 0;
    QVERIFY(address_export::forEachLine(book, QString(), true, address_export::Format::Csv,
                                        [&](const address_export::Line&, qsizetype done, qsizetype all) {
                                          last = done;
                                          total = all;
                                          return true;
                                        }));
    QVERIFY(last > 1);
    QCOMPARE(last, total);
  }

  void lineShapes_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("withDetails");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("all, without details")
        << "" << false
        << QStringList{"無所属,n@x.jp, ,", "二組,two@x.jp,ふたくみ,X,Y", "名簿側,r@x.jp,めいぼがわ,XY",
                       "切れ,gone@x.jp,きれ,WX", "波～,w@x.jp,なみ,Y"};
    QTest::newRow("all, with details") << "" << true
                                       << QStringList{"無所属,n@x.jp, ,,,,,,,,,,",
                                                      "二組,two@x.jp,ふたくみ,山,田,090,,,03,,東京,港区,X,Y",
                                                      "名簿側,r@x.jp,めいぼがわ,名,簿,,,,,,,,XY",
                                                      "切れ,gone@x.jp,きれ,,,,,,,,,,WX", "波～,w@x.jp,なみ,,,,,,,,,,Y"};
    QTest::newRow("group by its whole name")
        << "Y" << false << QStringList{"二組,two@x.jp,ふたくみ,X,Y", "波～,w@x.jp,なみ,Y"};
    QTest::newRow("no entry of the group") << "Z" << false << QStringList{};
  }
  void lineShapes() {
    QFETCH(QString, group);
    QFETCH(bool, withDetails);
    QFETCH(QStringList, lines);
    const QString path = chooseFile(QStringLiteral("out"));
    QVERIFY(exportAddresses(book, nullptr, group, withDetails));
    QCOMPARE(ui->filters, QStringList{"ＣＳＶファイル(*.csv)|*.csv|vCardファイル(*.vcf)|*.vcf"});
    QCOMPARE(ui->told, QStringList{"アドレスデータをファイルにエクスポートしました。"});
    QString text;
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    QCOMPARE(fileBytes(path + QStringLiteral(".csv")), text_codec::encodeCp932(text));
  }

  void cancelledDialogWritesNothing() {
    QVERIFY(!exportAddresses(book, nullptr, QString(), false));
    QVERIFY(ui->told.isEmpty());
    QCOMPARE(QDir(home->dir.path()).entryList({QStringLiteral("*.csv")}), QStringList());
  }

  void textCp932CannotHoldAsksForUtf8_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes writes UTF-8") << true;
    QTest::newRow("No writes nothing") << false;
  }
  void textCp932CannotHoldAsksForUtf8() {
    QFETCH(bool, yes);
    addEntry(QStringLiteral("笑顔😀"), QStringLiteral("e@x.jp"));
    addEntry(QStringLiteral("𠮷田"), QStringLiteral("k@x.jp"));
    const QString path = chooseFile(QStringLiteral("wide.csv"));
    ui->answers.push_back(yes);
    QCOMPARE(exportAddresses(book, nullptr, QString(), false), yes);
    QCOMPARE(ui->told.first(),
             QStringLiteral("Shift_JISで書き出せない文字を含むアドレスが2件あります（最初の1件：笑顔😀 e@x.jp）。\n"
                            "UTF-8（BOM付き）で書き出しますか？"));
    if (!yes) {
      QCOMPARE(ui->told.size(), 1);
      QVERIFY(!QFile::exists(path));
      return;
    }
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith(QStringLiteral("\r\n笑顔😀,e@x.jp, ,\r\n𠮷田,k@x.jp, ,\r\n").toUtf8()));
    // Text typed in the JIS form stays as typed in UTF-8.
    QVERIFY(bytes.contains(QStringLiteral("波〜").toUtf8()));
  }

  // A full disk while writing: the user is told why, no success is claimed, nothing half-written
  // stays beside the target, and a file that was there keeps its content.
  void fullDiskLeavesNoHalfFile_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("moreEntries");
    QTest::addColumn<int>("sizeLimit");
    QTest::newRow("new file") << false << 0 << 32;
    QTest::newRow("existing file") << true << 0 << 32;
    QTest::newRow("new file, disk full after many lines") << false << 5000 << 65536;
  }
  void fullDiskLeavesNoHalfFile() {
    QFETCH(bool, existing);
    QFETCH(int, moreEntries);
    QFETCH(int, sizeLimit);
    {
      Database::Transaction transaction(book);
      for (int i = 0; i < moreEntries; ++i)
        addEntry(QStringLiteral("名前%1").arg(i), QStringLiteral("a%1@x.jp").arg(i));
      transaction.commit();
    }
    const QString path = chooseFile(QStringLiteral("out.csv"));
    if (existing) writeFile(path, "old");
    bool exported = true;
    {
      FileSizeLimit limit{rlim_t(sizeLimit)};
      exported = exportAddresses(book, nullptr, QString(), false);
    }
    QVERIFY(!exported);
    QCOMPARE(ui->told,
             QStringList{
                 QStringLiteral("ファイル「%1」に書き込めませんでした。\nディスクの空き容量が足りません。").arg(path)});
    const QDir folder(home->dir.path());
    QCOMPARE(folder.entryList({QStringLiteral("*out.csv*")}, QDir::Files | QDir::Hidden),
             existing ? QStringList{"out.csv"} : QStringList{});
    if (existing) QCOMPARE(fileBytes(path), QByteArray("old"));
  }

  // The export is the user's own document: one written over keeps who may read it.
  void permissionBits_data() {
    QTest::addColumn<int>("before");  // -1: no file
    QTest::addColumn<int>("after");
    QTest::newRow("new file is private") << -1 << 0600;
    QTest::newRow("existing file keeps its bits") << 0644 << 0644;
    QTest::newRow("existing private file") << 0600 << 0600;
  }
  void permissionBits() {
    QFETCH(int, before);
    QFETCH(int, after);
    const QString path = chooseFile(QStringLiteral("out.csv"));
    if (before >= 0) {
      writeFile(path, "old");
      QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(before)), 0);
    }
    QVERIFY(exportAddresses(book, nullptr, QString(), false));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    QCOMPARE(int(status.st_mode & 07777), after);
    QVERIFY(fileBytes(path).startsWith(text_codec::encodeCp932(QStringLiteral("無所属,n@x.jp"))));
  }

  void fileThatCannotBeWrittenIsReported() {
    const QString path = home->file(QStringLiteral("no folder/out.csv"));
    ui->paths.push_back(path);
    QVERIFY(!exportAddresses(book, nullptr, QString(), false));
    QCOMPARE(ui->told.size(), 1);
    QVERIFY2(ui->told[0].startsWith(QStringLiteral("ファイル「%1」に書き込めませんでした。\n").arg(path)),
             qPrintable(ui->told[0]));
    QVERIFY(!QFileInfo::exists(path));
  }
};

QTEST_MAIN(TestAddressExport)
#include "tst_address_export.moc"
