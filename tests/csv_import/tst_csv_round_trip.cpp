#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "book_rows.h"
#include "csv_import/import_preview.h"
#include "main_window/main_window.h"
#include "platform/flex_grid.h"
#include "platform/program_folder.h"
#include "platform/ui_seams.h"
#include "settings_window/address_export.h"
#include "store/apostrophe.h"
#include "store/book.h"
#include "store/entries.h"
#include "store/roster.h"
#include "test_home.h"

namespace {

// A program folder with a new book, opened by the main window.
struct Session {
  TestHome home;
  std::unique_ptr<MainWindow> mainWindow;
  Session() {
    book::create(program_folder::dataFile(), bookFilePassword());
    mainWindow = std::make_unique<MainWindow>();
    mainWindow->load();
  }
  Database& book() { return mainWindow->book(); }

  // Imports the file with name, address and reading from columns 0 to 2 (item 0 of a box maps
  // nothing) and the groups from the
  // columns from firstGroup on.
  void import(const QString& path, int firstGroup) {
    QWidget settings;
    auto* form = new ImportPreview(book(), &settings, mainWindow.get(), path);
    for (int box = 0; box < 3; ++box) form->columnChoices[size_t(box)]->setCurrentIndex(box + 1);
    for (int box = 3, col = firstGroup; box < 13 && col < form->preview->Cols(); ++box, ++col)
      form->columnChoices[size_t(box)]->setCurrentIndex(col + 1);
    form->okButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The name as the lists show it and the details of each entry, "-" for none.
  QStringList shownWithDetails() {
    const roster::DetailsIndex index(book());
    QStringList rows;
    entries::forEachExported(book(), QString(), 1000, [&](const entries::Entry& entry) {
      rows << apostrophe::shown(entry.name, entry.record, 0) + u':' +
                  index.detailsFor(entry).value_or(QStringList{"-"}).join(u'/');
      return true;
    });
    return rows;
  }
};

}  // namespace

class TestCsvRoundTrip : public QObject {
  Q_OBJECT

  std::unique_ptr<seams::TestSeams> ui;

 private slots:
  void init() { ui = std::make_unique<seams::TestSeams>(); }
  void cleanup() { ui.reset(); }

  // ①, ㈱, 髙 and characters whose second byte is "\" (表, ソ, 能) survive import and export.
  void cp932FileReadAndWrittenBackByteForByte() {
    const QString fixture = QFINDTESTDATA("fixtures/sjis.csv");
    QVERIFY(!fixture.isEmpty());
    Session session;
    session.import(fixture, 3);
    QCOMPARE(storedEntries(session.book()).first(),
             QStringLiteral("髙橋①|takahashi@example.jp|たかはし|㈱表ソ能/友人/"));

    const QString written = session.home.file(QStringLiteral("out.csv"));
    ui->paths.push_back(written);
    QVERIFY(exportAddresses(session.book(), nullptr, QString(), false));
    QCOMPARE(fileBytes(written), fileBytes(fixture));
  }

  // The book's own export read back adds nothing, however often: entries the editor registered
  // with apostrophes are known as stored (CSV) and as shown (vCard).
  void exportImportedIntoTheSameBookAddsNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("CSV") << "book.csv";
    QTest::newRow("vCard") << "book.vcf";
  }
  void exportImportedIntoTheSameBookAddsNothing() {
    QFETCH(QString, file);
    Session session;
    session.book().execute(
        QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー,予備２) VALUES "
                       "('OBrien','ob@x.jp','おぶらいえん','友人/','N2A2'),('山田','y@x.jp',' ',' ',' ')"));
    const QStringList before = storedEntries(session.book());
    const QString path = session.home.file(file);
    ui->paths.push_back(path);
    QVERIFY(exportAddresses(session.book(), nullptr, QString(), false));
    for (int run = 0; run < 2; ++run) {
      ui->told.clear();
      session.import(path, 3);
      QCOMPARE(ui->told, QStringList{QStringLiteral("0件を登録しました。（重複 2件を除きました）")});
      QCOMPARE(storedEntries(session.book()), before);
    }
  }

  void bookExportedAndImportedIntoAnEmptyBook_data() {
    QTest::addColumn<bool>("withDetails");
    QTest::addColumn<QString>("file");
    QTest::newRow("without details") << false << "book.csv";
    QTest::newRow("with details") << true << "book.csv";
    QTest::newRow("vCard") << false << "book.vcf";
    QTest::newRow("vCard with details") << true << "book.vcf";
  }
  void bookExportedAndImportedIntoAnEmptyBook() {
    QFETCH(bool, withDetails);
    QFETCH(QString, file);
    const QStringList stored{
        "山田|y@x.jp|やまだ|友人/仕事/",       " |blank@x.jp| | ",
        "髙橋①|t@x.jp|たかはし|㈱表ソ能/",     "多|m@x.jp|た|a/b/c/d/e/f/g/h/i/j/",
        "佐藤, 花子|s@x.jp|\"さとう\"|友,人/", "上\n下|l@x.jp|し|x/",
    };
    const bool vcards = file.endsWith(QStringLiteral(".vcf"));
    QTemporaryDir files;
    const QString path = files.filePath(file);
    QStringList exported, shown;
    {
      Session first;
      for (const QString& entry : stored) {
        const QStringList fields = entry.split(u'|');
        first.book().execute(
            QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー,予備１) VALUES (?,?,?,?,'1')"),
            QVariantList(fields.begin(), fields.end()));
      }
      first.book().execute(
          QStringLiteral("INSERT INTO 名簿 (姓,名,携帯電話,サークルネーム,郵便番号,ＴＥＬ,ＦＡＸ,住所１,住所２) "
                         "VALUES ('山','田','090-1','メモ;a,b\nc',' ','03-1',NULL,'東京都千代田区','ビル 2F')"));
      // Registered by the editor: the apostrophe kept in the record. Its details are named from
      // the roster's side.
      first.book().execute(
          QStringLiteral("INSERT INTO メール (名前,アドレス,ふりがな,キー,予備２) "
                         "VALUES ('OBrien','o@x.jp','おぶらいえん',' ','N2')"));
      first.book().execute(QStringLiteral("INSERT INTO 名簿 (姓,名,ＦＡＸ,メール) VALUES (' ',' ','06-1','7')"));
      ui->paths.push_back(path);
      QVERIFY(exportAddresses(first.book(), nullptr, QString(), withDetails));
      exported = storedEntries(first.book());
      shown = first.shownWithDetails();
    }
    QCOMPARE(exported, QStringList(stored) << "OBrien|o@x.jp|おぶらいえん| ");
    if (vcards) QVERIFY(fileBytes(path).startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:山田\r\n"));
    Session second;
    second.import(path, withDetails && !vcards ? 12 : 3);
    // A CSV file holds the texts as stored, without the apostrophes; a vCard as shown.
    QStringList imported = QStringList(stored)
                           << (vcards ? "O'Brien" : "OBrien") + QStringLiteral("|o@x.jp|おぶらいえん| ");
    // A card's N names a nameless entry, as it does in any card without FN.
    if (vcards && withDetails) {
      imported[1] = QStringLiteral("山 田|blank@x.jp| | ");
      shown[1] = QStringLiteral("山 田") + shown[1].mid(1);
    }
    QCOMPARE(storedEntries(second.book()), imported);
    // Only a vCard brings the details in.
    for (QString& row : shown) {
      if (!vcards || !withDetails) row = row.section(u':', 0, 0) + QStringLiteral(":-");
      if (!vcards) row.remove(u'\'');
    }
    QCOMPARE(second.shownWithDetails(), shown);
  }
};

QTEST_MAIN(TestCsvRoundTrip)
#include "tst_csv_round_trip.moc"
