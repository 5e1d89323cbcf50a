#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "csv_import/import_preview.h"
#include "formats/csv_text.h"
#include "main_window/main_window.h"
#include "platform/flex_grid.h"
#include "platform/row_list.h"
#include "platform/text_codec.h"
#include "book_rows.h"
#include "list_cells.h"
#include "tab_walk.h"
#include "window_fixture.h"

namespace {

QStringList rowTexts(FlexGrid* grid, int row) {
  QStringList texts;
  for (int col = 0; col < grid->Cols(); ++col) texts << grid->TextMatrix(row, col);
  return texts;
}

// The items after the first, which maps nothing.
QStringList items(QComboBox* box) {
  QStringList texts;
  for (int i = 1; i < box->count(); ++i) texts << box->itemText(i);
  return texts;
}

// Each entry with a roster link: its name, the linked row's number and nine details.
QStringList storedDetails(Database& book) {
  return query(
      book,
      QStringLiteral("SELECT メール.名前,名簿.ID,姓,名,携帯電話,サークルネーム,郵便番号,ＴＥＬ,ＦＡＸ,住所１,住所２ "
                     "FROM メール INNER JOIN 名簿 ON 名簿.ID = メール.予備１ ORDER BY メール.ID"),
      11);
}

}  // namespace

class TestImportPreview : public QObject, WindowFixture {
  Q_OBJECT

  std::unique_ptr<QWidget> settings;
  QPointer<ImportPreview> form;

  // The settings window's "アドレスインポート" with the file's bytes.
  ImportPreview* open(const QByteArray& bytes) {
    const QString path = home->file(QStringLiteral("in.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return nullptr;
    file.close();
    return openPath(path);
  }
  ImportPreview* openPath(const QString& path) {
    form = new ImportPreview(book(), settings.get(), main.get(), path);
    form->show();
    settings->setEnabled(false);
    return form;
  }
  void map(std::initializer_list<std::pair<int, int>> boxes) {
    for (const auto& [box, column] : boxes) form->columnChoices[size_t(box)]->setCurrentIndex(column + 1);
  }
  // Keys reach the window only while it is the active one.
  void makeActive() {
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
  }
  // Whether the window closed the way its unload does.
  bool closedAndDeleted() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.isNull() && settings->isEnabled();
  }

 private slots:
  void init() {
    makeBook();
    QVERIFY(loadMainWindow());
    book().execute(QStringLiteral("INSERT INTO コード (キー,区分) VALUES ('友人','メール')"));
    main->fillGroupFilter();
    settings = std::make_unique<QWidget>();
    settings->show();
    main->setEnabled(false);
  }
  void cleanup() {
    delete form;
    settings.reset();
    tearDown();
  }

  void previewAndHeaderMark() {
    QVERIFY(open("a,b,c\r\nd,e,f\r\ng,h,i\r\n"));
    QCOMPARE(form->windowTitle(), QStringLiteral("データの関連付け"));
    QCOMPARE(form->pos(), main->pos());
    QVERIFY(form->isVisible());
    FlexGrid* grid = form->preview;
    QCOMPARE(grid->Rows(), 3);
    QCOMPARE(grid->Cols(), 3);
    QCOMPARE(grid->FixedRows(), 0);
    QCOMPARE(grid->ColWidth(2), 1500);
    QCOMPARE(rowTexts(grid, 2), QStringList({"g", "h", "i"}));
    for (QComboBox* box : form->columnChoices) {
      QCOMPARE(items(box), QStringList({"a", "b", "c"}));
      QCOMPARE(box->itemText(0), QString());
      QCOMPARE(box->currentIndex(), 0);
    }
    QCOMPARE(form->labels[15]->text(), QStringLiteral("全3件"));

    const QColor white(Qt::white);
    const QColor buttonFace = form->palette().color(QPalette::Button);
    const struct {
      bool header;
      const char* count;
      QColor colour;
    } marks[] = {{true, "全2件", buttonFace}, {false, "全3件", white}};
    for (const auto& mark : marks) {
      form->headerBox->setChecked(mark.header);
      QCOMPARE(form->labels[15]->text(), QString::fromUtf8(mark.count));
      for (int col = 0; col < 3; ++col) {
        grid->setRow(0);
        grid->setCol(col);
        QCOMPARE(grid->CellBackColor(), mark.colour);
      }
      grid->setRow(1);
      QVERIFY(!grid->CellBackColor().isValid() || grid->CellBackColor() == white);
    }
  }

  // Tab takes the mapping column by column, then the buttons and the file's reading.
  void tabFollowsTheLayout() {
    QVERIFY(open("a,b\r\n"));
    makeActive();
    QStringList order{"Check1", "MSFlexGrid1"};
    for (int i = 0; i < 13; ++i) order << QStringLiteral("Combo1_%1").arg(i);
    order << "Command1"
          << "Command2"
          << "Combo2"
          << "Combo3"
          << "Check2";
    QCOMPARE(tab_walk::walk(form, order.first(), int(order.size())), order + QStringList{order.first()});
  }

  // Enter imports from a mapping box, as Ｏ　Ｋ does.
  void enterImports() {
    QVERIFY(open("山田,y@x.jp\r\n"));
    makeActive();
    map({{0, 0}, {1, 1}});
    form->columnChoices[1]->setFocus();
    QTest::keyClick(form->columnChoices[1], Qt::Key_Return);
    QCOMPARE(storedEntries(book()).size(), 1);
    QVERIFY(closedAndDeleted());
  }

  // Screen readers hear each mapping box's caption as its name and the chosen column as its value.
  void mappingBoxesNamedByTheirCaptions() {
    QVERIFY(open("a,b\r\n"));
    map({{0, 1}, {3, 0}});
    const std::pair<int, const char*> boxes[] = {{0, "名前"}, {3, "グループ０"}};
    for (const auto& [box, caption] : boxes) {
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(form->columnChoices[size_t(box)]);
      QVERIFY(face);
      QCOMPARE(face->text(QAccessible::Name), QString::fromUtf8(caption));
      QCOMPARE(face->text(QAccessible::Value), form->columnChoices[size_t(box)]->currentText());
    }
  }

  void linesOfOtherShapes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");  // cells joined by "|"
    QTest::addColumn<QStringList>("boxItems");
    QTest::newRow("fewer fields leave cells empty")
        << QByteArray("a,b,c\r\nd\r\n") << QStringList{"a|b|c", "d||"} << QStringList{"a", "b", "c"};
    QTest::newRow("more fields widen the preview and the boxes")
        << QByteArray("a,b\r\nc,d,e,f\r\n") << QStringList{"a|b||", "c|d|e|f"}
        << QStringList{"a", "b", "（3列目）", "（4列目）"};
    QTest::newRow("a quoted comma stays in its field")
        << QByteArray("\"x,y\",z\r\n") << QStringList{"x,y|z"} << QStringList{"x,y", "z"};
    QTest::newRow("a quoted line break stays in its field")
        << QByteArray("a,\"1\r\n2\"\r\nb,c\r\n") << QStringList{"a|1\r\n2", "b|c"} << QStringList{"a", "1\r\n2"};
    QTest::newRow("tab file") << QByteArray("a\tb\r\nd\te, f\r\n") << QStringList{"a|b", "d|e, f"}
                              << QStringList{"a", "b"};
    QTest::newRow("empty line is a row") << QByteArray("a,b\r\n\r\nc,d") << QStringList{"a|b", "|", "c|d"}
                                         << QStringList{"a", "b"};
    QTest::newRow("LF only") << QByteArray("a,b\nc,d\n") << QStringList{"a|b", "c|d"} << QStringList{"a", "b"};
    QTest::newRow("UTF-8 from another program")
        << QStringLiteral("山田,やまだ\n鈴木,y@x.jp\n").toUtf8() << QStringList{"山田|やまだ", "鈴木|y@x.jp"}
        << QStringList{"山田", "やまだ"};
  }
  void linesOfOtherShapes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QVERIFY(open(bytes));
    QCOMPARE(form->preview->Rows(), rows.size());
    for (int row = 0; row < rows.size(); ++row) QCOMPARE(rowTexts(form->preview, row).join(u'|'), rows[row]);
    QTEST(items(form->columnChoices[12]), "boxItems");
    QCOMPARE(form->labels[15]->text(), QStringLiteral("全%1件").arg(rows.size()));
  }

  // The delimiter comes from the first line and can be changed: the preview and the boxes follow.
  void delimiterChosen() {
    QVERIFY(open("a;b,c\r\nd;e\r\n"));
    QCOMPARE(form->delimiterChoice->currentText(), QStringLiteral("カンマ"));
    QCOMPARE(rowTexts(form->preview, 0), QStringList({"a;b", "c"}));
    map({{0, 1}});
    form->delimiterChoice->setCurrentIndex(2);
    emit form->delimiterChoice->activated(2);
    QCOMPARE(rowTexts(form->preview, 0), QStringList({"a", "b,c"}));
    QCOMPARE(rowTexts(form->preview, 1), QStringList({"d", "e"}));
    QCOMPARE(items(form->columnChoices[0]), QStringList({"a", "b,c"}));
    QCOMPARE(form->columnChoices[0]->currentIndex(), 0);
    QCOMPARE(form->labels[15]->text(), QStringLiteral("全2件"));
  }

  // Titles fill the boxes and mark the header; a name in two columns is one more column, and a
  // list of groups gives each group.
  void mappingFromTitles() {
    QVERIFY(open(QStringLiteral("姓,名,メールアドレス,Group Membership\r\n"
                                "山田,太郎,y@x.jp,* myContacts ::: 友人 ::: 新\r\n")
                     .toUtf8()));
    QVERIFY(form->headerBox->isChecked());
    QCOMPARE(form->labels[15]->text(), QStringLiteral("全1件"));
    QCOMPARE(rowTexts(form->preview, 1),
             QStringList({"山田", "太郎", "y@x.jp", "* myContacts ::: 友人 ::: 新", "山田 太郎"}));
    QCOMPARE(form->columnChoices[0]->currentText(), QStringLiteral("姓 名"));
    QCOMPARE(form->columnChoices[1]->currentText(), QStringLiteral("メールアドレス"));
    QCOMPARE(form->columnChoices[2]->currentIndex(), 0);
    QCOMPARE(form->columnChoices[3]->currentText(), QStringLiteral("Group Membership"));
    form->okButton->click();
    QCOMPARE(storedEntries(book()), QStringList{"山田 太郎|y@x.jp| |友人/新/"});
    QCOMPARE(storedGroups(book()), QStringList({"友人", "新"}));
  }

  // The last mapping for files with the same titles comes back; a box can be set back to nothing.
  void mappingRemembered() {
    const QByteArray file("col1,col2,col3\r\na,b@x.jp,c\r\n");
    QVERIFY(open(file));
    QVERIFY(!form->headerBox->isChecked());
    form->headerBox->setChecked(true);
    map({{0, 2}, {1, 1}, {2, 0}, {3, 0}});
    map({{2, -1}});
    form->okButton->click();
    QVERIFY(closedAndDeleted());
    QCOMPARE(storedEntries(book()), QStringList{"c|b@x.jp| |a/"});

    QVERIFY(open(file));
    QVERIFY(form->headerBox->isChecked());
    const QList<int> expected{3, 2, 0, 1, 0};
    for (int box = 0; box < expected.size(); ++box)
      QCOMPARE(form->columnChoices[size_t(box)]->currentIndex(), expected[box]);
    delete form;
    QVERIFY(open("col1,col2\r\na,b\r\n"));
    QVERIFY(!form->headerBox->isChecked());
    QCOMPARE(form->columnChoices[0]->currentIndex(), 0);
  }

  // A second import of the same file adds nothing unless the user asks for it.
  void importingTwice() {
    const QByteArray file("山田,Y@x.jp\r\n鈴木,s@x.jp\r\n鈴木,S@X.JP\r\n");
    const struct {
      bool skip;
      const char* message;
      int stored;
    } runs[] = {{true, "2件を登録しました。（重複 1件を除きました）", 2},
                {true, "0件を登録しました。（重複 3件を除きました）", 2},
                {false, "", 5}};
    for (const auto& run : runs) {
      QVERIFY(open(file));
      QVERIFY(form->skipKnownBox->isChecked());
      form->skipKnownBox->setChecked(run.skip);
      map({{0, 0}, {1, 1}});
      form->okButton->click();
      QCOMPARE(ui->told, run.message[0] ? QStringList{QString::fromUtf8(run.message)} : QStringList{});
      ui->told.clear();
      QCOMPARE(storedEntries(book()).size(), run.stored);
      QVERIFY(closedAndDeleted());
    }
  }

  // Files as other programs write them, taken with the mapping their titles suggest (our own
  // export has none and is mapped by hand), or refused with the line named.
  void fileShapes_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QList<int>>("boxes");  // pairs: box, column; set by hand
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("details");
    const QString refused =
        QStringLiteral("3行目を登録できませんでした。それより前の行は登録されています。\n") + csv_text::kUnreadable;
    QTest::newRow("web mail contacts: UTF-8, quoted, group lists")
        << "webmail_contacts.csv" << QList<int>{}
        << QStringList{"山田 太郎|taro@example.jp|やまだ たろう|友人/仕事/", "佐藤, 花子|hanako@example.jp| | "} << ""
        << QStringList{};
    QTest::newRow("mail client: comma, CP932, display name or joined, kana nickname")
        << "mail_client_comma_cp932.csv" << QList<int>{}
        << QStringList{"山田 太郎|taro@example.jp|やまちゃん| ", "鈴木 花子|hanako@example.jp| | "} << ""
        << QStringList{};
    QTest::newRow("mail client: tab, UTF-8, categories")
        << "mail_client_tab_utf8.txt" << QList<int>{}
        << QStringList{"山田 太郎|taro@example.jp| |友人/仕事/", "鈴木 一郎, Jr.|ichiro@example.jp| | "} << ""
        << QStringList{};
    QTest::newRow("spreadsheet CSV: CP932, quoted comma")
        << "spreadsheet.csv" << QList<int>{} << QStringList{"髙橋, 一郎|ichiro@example.jp|たかはし いちろう|㈱表ソ能/"}
        << "" << QStringList{};
    QTest::newRow("spreadsheet CSV UTF-8 with mark")
        << "spreadsheet_utf8_bom.csv" << QList<int>{} << QStringList{"😀 絵文字|emoji@example.jp|えもじ| "} << ""
        << QStringList{};
    QTest::newRow("spreadsheet Unicode text: UTF-16 LE, tab")
        << "unicode_text.txt" << QList<int>{}
        << QStringList{"引用\"符|quote@example.jp|いんよう| ", "吉田|yoshida@example.jp|ヨシダ| "} << ""
        << QStringList{};
    QTest::newRow("fully quoted CP932, addresses over several lines")
        << "quoted_multiline_cp932.csv" << QList<int>{}
        << QStringList{"山田 太郎|taro@example.jp| | ", "鈴木 花子|hanako@example.jp| | "} << "" << QStringList{};
    QTest::newRow("our own export") << "../sjis.csv" << QList<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}
                                    << QStringList{"髙橋①|takahashi@example.jp|たかはし|㈱表ソ能/友人/",
                                                   "ソ能～|sonou@example.jp|そのう| ",
                                                   "表計算|hyou@example.jp|ひょう|友人/㈱表ソ能/"}
                                    << "" << QStringList{};
    QTest::newRow("CP932 with bytes of no character: refused at their line")
        << "broken_cp932.csv" << QList<int>{} << QStringList{"山田|taro@example.jp| | "} << refused << QStringList{};
    QTest::newRow("vCard 2.1 of a phone: every address an entry")
        << "phone_2_1.vcf" << QList<int>{}
        << QStringList{"山田 太郎|taro@example.ne.jp|ﾔﾏﾀﾞ ﾀﾛｳ| ", "山田 太郎|taro2@example.ne.jp|ﾔﾏﾀﾞ ﾀﾛｳ| "} << ""
        << QStringList{};
    QTest::newRow("vCard 3.0") << "contacts_3_0.vcf" << QList<int>{}
                               << QStringList{"鈴木 花子|hanako@example.jp|すずき はなこ|友人/同窓会/"} << ""
                               << QStringList{};
    QTest::newRow("vCard 4.0") << "contacts_4_0.vcf" << QList<int>{}
                               << QStringList{"佐藤, 花子|sato@example.jp| |仕事/"} << "" << QStringList{};
    QTest::newRow("vCard in UTF-16 LE with its mark")
        << "contacts_utf16le.vcf" << QList<int>{} << QStringList{"吉田 花子|yoshida@example.jp|よしだ はなこ|仕事/"}
        << "" << QStringList{"吉田 花子|1|吉田|花子| | | |06-1234-5678| | | "};
    QTest::newRow("vCard 3.0 with TEL, ADR, NOTE: one roster row for both addresses; a card without EMAIL left out")
        << "contacts_3_0_details.vcf" << QList<int>{}
        << QStringList{"高橋 一郎|ichiro@example.jp|たかはし いちろう|友人/",
                       "高橋 一郎|takahashi@example.co.jp|たかはし いちろう|友人/"}
        << "2件を登録しました。（メールアドレスのないカード 1件を除きました：鈴木 次郎）"
        << QStringList(2,
                       "高橋 一郎|1|高橋|一郎|090-1234-5678|大学の友人|154-0000|03-1234-5678|03-8765-4321|"
                       "東京都世田谷区桜町1-2-3|コーポ桜 201");
  }
  void fileShapes() {
    QFETCH(QString, fixture);
    QFETCH(QList<int>, boxes);
    QFETCH(QString, message);
    const QString path = QFINDTESTDATA(QStringLiteral("fixtures/shapes/") + fixture);
    QVERIFY(!path.isEmpty());
    QVERIFY(openPath(path)->isVisible());
    QCOMPARE(form->headerBox->isChecked(), boxes.isEmpty());
    for (qsizetype i = 0; i + 1 < boxes.size(); i += 2) map({{boxes[i], boxes[i + 1]}});
    form->okButton->click();
    QCOMPARE(ui->told, message.isEmpty() ? QStringList{} : QStringList{message});
    QTEST(storedEntries(book()), "entries");
    QTEST(storedDetails(book()), "details");
  }

  // The encoding can be chosen: a wrong choice is named by line and the window stays for another.
  void encodingChosen() {
    QVERIFY(open(text_codec::encodeCp932(QStringLiteral("山田\ty@x.jp\r\n"))));
    QCOMPARE(rowTexts(form->preview, 0), QStringList({"山田", "y@x.jp"}));
    form->encodingChoice->setCurrentIndex(1);
    emit form->encodingChoice->activated(1);
    QCOMPARE(ui->told, QStringList{QStringLiteral("ファイル「%1」を読み込めませんでした。\n1行目の%2")
                                       .arg(home->file(QStringLiteral("in.csv")), csv_text::kUnreadable)});
    QVERIFY(form->isVisible());
    QCOMPARE(form->preview->Rows(), 0);
    form->encodingChoice->setCurrentIndex(2);
    emit form->encodingChoice->activated(2);
    QCOMPARE(rowTexts(form->preview, 0), QStringList({"山田", "y@x.jp"}));
    QCOMPARE(form->delimiterChoice->currentText(), QStringLiteral("タブ"));
    QCOMPARE(items(form->columnChoices[1]), QStringList({"山田", "y@x.jp"}));
  }

  void fileThatCannotBePreviewed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");  // written unless empty name
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "empty.csv" << QByteArray() << "ファイル「%1」にはデータがありません。";
    QTest::newRow("byte-order mark only")
        << "bom.csv" << QByteArray("\xEF\xBB\xBF") << "ファイル「%1」にはデータがありません。";
    QTest::newRow("missing") << "" << QByteArray() << "ファイル「%1」を読み込めませんでした。\n";
  }
  void fileThatCannotBePreviewed() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QString path = home->file(name.isEmpty() ? QStringLiteral("missing.csv") : name);
    if (!name.isEmpty()) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    openPath(path);
    QVERIFY(!form->isVisible());
    QVERIFY(closedAndDeleted());
    QCOMPARE(ui->told.size(), 1);
    QVERIFY2(ui->told[0].startsWith(message.arg(path)), qPrintable(ui->told[0]));
    QCOMPARE(storedEntries(book()), QStringList());
  }

  // A line of far more columns than a mapping can use refuses the file, naming the line; the
  // widest file the preview takes still shows every column.
  void tooManyColumns_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");  // of the widest record; 0 when the file is shown
    QTest::addColumn<int>("columns");
    const QByteArray first = "a,b\r\n";
    QTest::newRow("1,000 columns, shown") << first + QByteArray("x,").repeated(999) + "x\r\n" << 0 << 1000;
    QTest::newRow("1,001 columns") << first + QByteArray("x,").repeated(1000) + "x\r\n" << 2 << 1001;
    QTest::newRow("500,000 columns in a line of a megabyte") << first + QByteArray("x,").repeated(499999) + "x\r\n"
                                                             << 2 << 500000;
    QTest::newRow("a vCard of 1,000 groups")
        << "BEGIN:VCARD\r\nFN:a\r\nEMAIL:a@x.jp\r\nCATEGORIES:" + QByteArray("g,").repeated(999) + "g\r\nEND:VCARD\r\n"
        << 1 << 1003;
  }
  void tooManyColumns() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(int, columns);
    open(bytes);
    if (!line) {
      QVERIFY(form->isVisible());
      QCOMPARE(form->preview->Cols(), columns);
      QCOMPARE(form->columnChoices[0]->count(), columns + 1);
      QCOMPARE(ui->told, QStringList());
      return;
    }
    QVERIFY(!form->isVisible());
    QVERIFY(closedAndDeleted());
    QCOMPARE(ui->told,
             QStringList{QStringLiteral("ファイル「%1」を読み込めませんでした。\n%2行目の列が多すぎます（%3列）。"
                                        "読み込めるのは1000列までです。")
                             .arg(home->file(QStringLiteral("in.csv")))
                             .arg(line)
                             .arg(columns)});
  }

  void cancelAndCloseChangeNothing_data() {
    QTest::addColumn<bool>("byCancel");
    QTest::newRow("キャンセル") << true;
    QTest::newRow("close box") << false;
  }
  void cancelAndCloseChangeNothing() {
    QFETCH(bool, byCancel);
    QVERIFY(open("a,b\r\n"));
    map({{0, 0}});
    if (byCancel)
      form->cancelButton->click();
    else
      form->close();
    QVERIFY(closedAndDeleted());
    QVERIFY(settings->isVisible());
    QVERIFY(!main->isEnabled());
    QCOMPARE(storedEntries(book()), QStringList());
  }

  void mappingCheckNeedsAMainField() {
    QVERIFY(open("a,b\r\n"));
    map({{3, 0}, {12, 1}});
    form->okButton->click();
    QCOMPARE(ui->told, QStringList{"'データの関連付け'が設定されていません。設定してください。"});
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->columnChoices[3]->currentIndex(), 1);
    QCOMPARE(storedEntries(book()), QStringList());
  }

  void importRun_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QList<int>>("boxes");  // pairs: box, column
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("address only, one column")
        << QByteArray("a@x.jp\r\nb@x.jp\r\nc@x.jp\r\n") << false << QList<int>{1, 0}
        << QStringList{" |a@x.jp| | ", " |b@x.jp| | ", " |c@x.jp| | "} << QStringList{"友人"};
    QTest::newRow("header skipped, groups in box order")
        << QByteArray("名前,メール,よみ,G1,G2\r\n山田,y@x.jp,やまだ,友人,仕事\r\n") << true
        << QList<int>{0, 0, 1, 1, 2, 2, 3, 4, 4, 3} << QStringList{"山田|y@x.jp|やまだ|仕事/友人/"}
        << QStringList{"友人", "仕事"};
    QTest::newRow("header imported when not marked")
        << QByteArray("名前,メール\r\n山田,y@x.jp\r\n") << false << QList<int>{0, 0, 1, 1}
        << QStringList{"名前|メール| | ", "山田|y@x.jp| | "} << QStringList{"友人"};
    QTest::newRow("new group once, slash made full-width")
        << QByteArray("a,A/B\r\nb,A/B\r\nc,\r\nd,新\r\n") << false << QList<int>{0, 0, 3, 1}
        << QStringList{"a| | |A／B/", "b| | |A／B/", "c| | | ", "d| | |新/"} << QStringList{"友人", "A／B", "新"};
    QTest::newRow("empty line is an entry of blanks")
        << QByteArray("a,b\r\n\r\n") << false << QList<int>{0, 0, 1, 1, 3, 1} << QStringList{"a|b| |b/", " | | | "}
        << QStringList{"友人", "b"};
    QTest::newRow("apostrophe as typed, column of a longer line")
        << QByteArray("o'brien\r\nx,y,z\r\n") << false << QList<int>{0, 0, 2, 2}
        << QStringList{"o'brien| | | ", "x| |z| "} << QStringList{"友人"};
  }
  void importRun() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, header);
    QFETCH(QList<int>, boxes);
    QVERIFY(open(bytes));
    form->headerBox->setChecked(header);
    for (qsizetype i = 0; i + 1 < boxes.size(); i += 2) map({{boxes[i], boxes[i + 1]}});
    form->okButton->click();
    QVERIFY(ui->told.isEmpty());
    QTEST(storedEntries(book()), "entries");
    QTEST(storedGroups(book()), "groups");
    QCOMPARE(query(book(), QStringLiteral("SELECT count(*) FROM メール WHERE 予備１ IS NULL AND 予備２ IS NULL")),
             QStringList{QString::number(storedEntries(book()).size())});

    // Both windows closed, the main window usable and refreshed with no group chosen.
    QVERIFY(closedAndDeleted());
    QVERIFY(!settings->isVisible());
    QVERIFY(main->isEnabled());
    QCOMPARE(main->groupFilter->currentIndex(), -1);
    QCOMPARE(main->groupFilter->count(), storedGroups(book()).size() + 3);
    QCOMPARE(list_cells::rows(main->addressList), storedEntries(book()).size());
  }

  // Bytes that are not text in the encoding read are never stored: a first line that does not
  // read refuses the file before the mapping; a later one stops the run like a failing line.
  void fileNotTextInItsEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("badLine");  // 0: none
    QTest::addColumn<QStringList>("stored");
    const QString twoLines = QStringLiteral("山田,y@x.jp\r\n鈴木,s@x.jp\r\n");
    const QByteArray cp932 = text_codec::encodeCp932(twoLines);
    QByteArray utf16(reinterpret_cast<const char*>(twoLines.utf16()), twoLines.size() * 2);
    QTest::newRow("UTF-16LE with byte-order mark")
        << QByteArray("\xFF\xFE" + utf16) << 0 << QStringList{"山田|y@x.jp| | ", "鈴木|s@x.jp| | "};
    QTest::newRow("CP932 lead byte before a comma")
        << QByteArray(cp932 + "\x82,b@x.jp\r\n" + cp932) << 3 << QStringList{"山田|y@x.jp| | ", "鈴木|s@x.jp| | "};
    QTest::newRow("CP932 pair without a character") << QByteArray("\x85\x40,a@x.jp\r\n" + cp932) << 1 << QStringList{};
    QTest::newRow("CP932 lead byte cut off at the end")
        << QByteArray(cp932 + "\x82") << 3 << QStringList{"山田|y@x.jp| | ", "鈴木|s@x.jp| | "};
    QTest::newRow("NUL bytes") << QByteArray(cp932 + QByteArray("c,c\0@x.jp\r\n", 12)) << 3
                               << QStringList{"山田|y@x.jp| | ", "鈴木|s@x.jp| | "};
    QTest::newRow("0x1A byte") << QByteArray("a,a@x.jp\x1A\r\n" + cp932) << 1 << QStringList{};
    QTest::newRow("0x1A end-of-file mark")
        << QByteArray(cp932 + "\x1A") << 3 << QStringList{"山田|y@x.jp| | ", "鈴木|s@x.jp| | "};
    QTest::newRow("vCard note in no character of its CHARSET")
        << QByteArray(
               "BEGIN:VCARD\r\nFN:a\r\nEMAIL:a@x.jp\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:b\r\nEMAIL:b@x.jp\r\n"
               "NOTE;CHARSET=UTF-8:\x97\xE9\r\nEND:VCARD\r\n")
        << 5 << QStringList{"a|a@x.jp| | "};
    QTest::newRow("clean CP932, tab kept")
        << text_codec::encodeCp932(QStringLiteral("髙橋①㈱,t@x.jp\r\nｶﾀｶﾅ,k\t@x.jp\r\n波〜,w@x.jp")) << 0
        << QStringList{"髙橋①㈱|t@x.jp| | ", "ｶﾀｶﾅ|k\t@x.jp| | ", "波～|w@x.jp| | "};
  }
  void fileNotTextInItsEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, badLine);
    const QString unreadable = QStringLiteral("文字を読み取れませんでした。（文字コードが違う可能性があります）");
    open(bytes);
    if (badLine == 1) {
      QVERIFY(!form->isVisible());
      QVERIFY(closedAndDeleted());
      QCOMPARE(ui->told, QStringList{QStringLiteral("ファイル「%1」を読み込めませんでした。\n1行目の%2")
                                         .arg(home->file(QStringLiteral("in.csv")), unreadable)});
    } else {
      map({{0, 0}, {1, 1}});
      form->skipKnownBox->setChecked(false);  // the rows repeat lines
      form->okButton->click();
      const QString failure = QStringLiteral("%1行目を登録できませんでした。それより前の行は登録されています。\n%2");
      QCOMPARE(ui->told, badLine ? QStringList{failure.arg(badLine).arg(unreadable)} : QStringList{});
      QVERIFY(closedAndDeleted());
    }
    QTEST(storedEntries(book()), "stored");
  }

  // The message names the line of the file, also after a record of several lines.
  void failingLineIsReported_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("before");
    QTest::newRow("one line a record") << QByteArray("head\r\na\r\nbad\r\nc\r\n") << 3 << "a| | | ";
    QTest::newRow("after a quoted line break")
        << QByteArray("head\r\n\"a\r\nb\"\r\nbad\r\nc\r\n") << 4 << "a\r\nb| | | ";
  }
  void failingLineIsReported() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, before);
    book().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON メール WHEN NEW.名前 = 'bad' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QVERIFY(open(bytes));
    form->headerBox->setChecked(true);
    map({{0, 0}});
    form->okButton->click();
    QCOMPARE(ui->told.size(), 1);
    QVERIFY2(ui->told[0].startsWith(
                 QStringLiteral("%1行目を登録できませんでした。それより前の行は登録されています。\n").arg(line)),
             qPrintable(ui->told[0]));
    QCOMPARE(storedEntries(book()), QStringList{before});
    QVERIFY(closedAndDeleted());
    QVERIFY(main->isEnabled());
  }
};

QTEST_MAIN(TestImportPreview)
#include "tst_import_preview.moc"
