#include <QtTest>

#include "editor_fixture.h"

namespace {

// One roster row with a different text in each of the nine detail columns.
const QStringList kFull = {"姓", "名", "090", "備考", "100-0001", "03-1", "03-2", "住所１", "住所２"};

QVariantList blankExcept(int column, const QString& text) {
  QVariantList values(9, QStringLiteral(" "));
  values[column] = text;
  return values;
}

QStringList boxes(const EntryEditor* editor) {
  QStringList texts;
  for (const QLineEdit* box : editor->detailBoxes) texts << box->text();
  return texts;
}

}  // namespace

class TestDetails : public QObject {
  Q_OBJECT

  EditorFixture f;

  QString newest(const char* sql) { return f.row(sql, {}, 1).value(0).toString(); }
  DetailSearch* openAssociation(EntryEditor* editor) {
    editor->detailSearchButton->click();
    return f.shown<DetailSearch>();
  }

 private slots:
  void init() { f.setUp(); }
  void cleanup() { f.tearDown(); }

  void newDetailsMakeARosterRowWithBlanks() {
    EntryEditor* editor = f.openNew();
    editor->entryBoxes[1]->setText(QStringLiteral("y@x.jp"));
    editor->detailBoxes[4]->setText(QStringLiteral("100-0001"));
    editor->registerButton->click();
    const QString id = newest("SELECT MAX(ID) FROM メール");
    const QString roster = newest("SELECT MAX(ID) FROM 名簿");
    QCOMPARE(f.roster(roster), blankExcept(4, QStringLiteral("100-0001")) << QVariant() << QVariant());
    QCOMPARE(f.entry(id).value(4), QVariant(roster));

    editor = f.openEdit(id);
    QCOMPARE(boxes(editor), QStringList({"", "", "", "", "100-0001", "", "", "", ""}));
    QCOMPARE(editor->linkedRosterId_, roster);
    QVERIFY(editor->rosterIdLinkingHere_.isEmpty());
  }

  void entrySideLinkIsWrittenThenUnlinked() {
    const QString roster = f.addRoster(kFull);
    const QString id =
        f.addEntry(QStringLiteral("山田"), QStringLiteral("y@x.jp"), QStringLiteral(" "), QStringLiteral(" "), roster);
    EntryEditor* editor = f.openEdit(id);
    QCOMPARE(boxes(editor), kFull);
    editor->detailBoxes[1]->clear();
    editor->registerButton->click();
    QVariantList expected;
    for (const QString& text : kFull) expected << text;
    expected[1] = QStringLiteral(" ");
    expected << QVariant() << QVariant();
    QCOMPARE(f.roster(roster), expected);
    QCOMPARE(f.entry(id).value(4), QVariant(roster));

    // "クリア" and register: the entry lets go, the roster row stays as it was.
    editor = f.openEdit(id);
    editor->clearDetailsButton->click();
    QCOMPARE(boxes(editor), QStringList(9, QString()));
    editor->registerButton->click();
    QCOMPARE(f.entry(id).value(4), QVariant(" "));
    QCOMPARE(f.roster(roster), expected);
  }

  // "self" stands for the entry's ID.
  void rosterSideLinkIsCut_data() {
    QTest::addColumn<QVariant>("mail");
    QTest::addColumn<QVariant>("mobile");
    QTest::addColumn<QVariant>("mailAfter");
    QTest::addColumn<QVariant>("mobileAfter");
    QTest::newRow("through 携帯メール") << QVariant("99") << QVariant("self") << QVariant("99") << QVariant(" ");
    QTest::newRow("through メール") << QVariant("self") << QVariant() << QVariant(" ") << QVariant();
    QTest::newRow("from both sides loses メール only")
        << QVariant("self") << QVariant("self") << QVariant(" ") << QVariant("self");
  }
  void rosterSideLinkIsCut() {
    QFETCH(QVariant, mail);
    QFETCH(QVariant, mobile);
    QFETCH(QVariant, mailAfter);
    QFETCH(QVariant, mobileAfter);
    const QString id = f.addEntry(QStringLiteral("山田"), QStringLiteral("y@x.jp"));
    auto self = [&](const QVariant& v) { return v == QVariant("self") ? QVariant(id) : v; };
    const QString roster = f.addRoster(kFull, self(mail), self(mobile));
    EntryEditor* editor = f.openEdit(id);
    QCOMPARE(boxes(editor), kFull);
    QCOMPARE(editor->rosterIdLinkingHere_, roster);
    QVERIFY(editor->linkedRosterId_.isEmpty());
    editor->clearDetailsButton->click();
    editor->registerButton->click();
    const QVariantList after = f.roster(roster);
    QCOMPARE(after.mid(9), QVariantList({self(mailAfter), self(mobileAfter)}));
    QCOMPARE(after.value(0), QVariant("姓"));
    QVERIFY(f.entry(id).value(4).isNull());
  }

  void rosterSideLinkOfASpouseKeepsItsSide() {
    const QString id = f.addEntry(QStringLiteral("山田"), QStringLiteral("y@x.jp"));
    const QString roster = f.addRoster({"山田", "花子", QString(), QString(), "100-0001"}, QVariant(), id, true);
    EntryEditor* editor = f.openEdit(id);
    for (int i = 0; i < 9; ++i) QCOMPARE(editor->detailBoxes[i]->isEnabled(), i < 4);
    editor->detailBoxes[2]->setText(QStringLiteral("090"));
    editor->registerButton->click();
    QCOMPARE(f.roster(roster),
             QVariantList({"山田", "花子", "090", " ", "100-0001", " ", " ", " ", " ", QVariant(), id}));
    QVERIFY(f.entry(id).value(4).isNull());
  }

  void linkToAMissingRosterRowShowsNothing() {
    const QString id = f.addEntry(QStringLiteral("山田"), QStringLiteral("y@x.jp"), QStringLiteral(" "),
                                  QStringLiteral(" "), QStringLiteral("999"));
    EntryEditor* editor = f.openEdit(id);
    QCOMPARE(boxes(editor), QStringList(9, QString()));
    QVERIFY(editor->linkedRosterId_.isEmpty() && editor->rosterIdLinkingHere_.isEmpty());
    editor->detailBoxes[1]->setText(QStringLiteral("太郎"));
    editor->registerButton->click();
    const QString roster = newest("SELECT MAX(ID) FROM 名簿");
    QCOMPARE(f.roster(roster).value(1), QVariant("太郎"));
    QCOMPARE(f.entry(id).value(4), QVariant(roster));
  }

  void search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("empty: every row with a value, by reading, Null reading first")
        << "" << QStringList{"佐藤", "阿部", "O'Brien", "山田"};
    QTest::newRow("any column") << "東京" << QStringList{"佐藤", "山田"};
    QTest::newRow("kana type and width ignored") << "ﾄｳｷｮｳ" << QStringList{"佐藤"};
    QTest::newRow("apostrophe as a character") << "'" << QStringList{"O'Brien"};
    QTest::newRow("nothing found") << "zzz" << QStringList{""};
  }
  void search() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    f.addRoster({"山田", QString(), QString(), QString(), QString(), QString(), QString(), "東京都"}, {}, {}, false,
                "やまだ");
    f.addRoster({"阿部", QString(), QString(), QString(), QString(), "03-1"}, {}, {}, false, "アベ");
    f.addRoster({"O'Brien"}, {}, {}, false, "おぶらいえん");
    f.addRoster({}, {}, {}, false, "ん");
    f.addRoster({"佐藤", QString(), QString(), "とうきょう会", QString(), QString(), QString(), QString(), "東京"});
    DetailSearch* association = openAssociation(f.openNew());
    association->searchBox->setText(text);
    QTest::keyClick(association->searchBox, Qt::Key_Return);
    FlexGrid* grid = association->results;
    QCOMPARE(f.listed(grid, 1), found);
    QCOMPARE(grid->Row(), found == QStringList{""} ? 0 : 1);
    if (grid->Row() == 1) QCOMPARE(grid->ColSel(), 9);
    QCOMPARE(grid->ColWidth(9), 0);
  }

  // Postal codes and phone numbers show whole in the results, never cut to "150-0…".
  void numbersShowWhole_data() {
    QTest::addColumn<int>("detail");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::newRow("postal code") << 4 << 3 << "150-0001";
    QTest::newRow("mobile") << 2 << 2 << "090-1234-5678";
    QTest::newRow("TEL") << 5 << 6 << "0467-12-3456";
    QTest::newRow("FAX") << 6 << 7 << "050-1234-5678";
  }
  void numbersShowWhole() {
    QFETCH(int, detail);
    QFETCH(int, column);
    QFETCH(QString, value);
    QStringList details(9);
    details[detail] = value;
    f.addRoster(details);
    DetailSearch* association = openAssociation(f.openNew());
    association->searchButton->click();
    FlexGrid* grid = association->results;
    QCOMPARE(grid->TextMatrix(1, column), value);
    // What the style leaves a cell's text: the column less the grid line and its text margins.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int room = grid->columnWidth(column) - 1 - 2 * margin;
    QCOMPARE(grid->fontMetrics().elidedText(value, Qt::ElideRight, room), value);
    const int designed[] = {750, 750, 1350, 900, 4000, 4000, 1350, 1350, 1500};
    for (int col = 0; col < 9; ++col) QVERIFY(grid->ColWidth(col) >= designed[col]);
  }

  void decideOnAFoundRowLinksTheEntry() {
    const QString id = f.addEntry(QStringLiteral("山田"), QStringLiteral("y@x.jp"));
    const QString old = f.addRoster({"旧"}, id);
    const QString chosen = f.addRoster(kFull);
    EntryEditor* editor = f.openEdit(id);
    QCOMPARE(editor->rosterIdLinkingHere_, old);
    DetailSearch* association = openAssociation(editor);
    QVERIFY(!editor->isEnabled());
    QCOMPARE(association->pos(), f.main->pos());
    association->searchBox->setText(QStringLiteral("備考"));
    association->searchButton->click();
    association->chooseButton->click();
    QVERIFY(!f.shown<DetailSearch>());
    QVERIFY(editor->isEnabled());
    QCOMPARE(boxes(editor), kFull);
    QCOMPARE(editor->linkedRosterId_, chosen);
    QVERIFY(editor->rosterIdLinkingHere_.isEmpty());
    editor->registerButton->click();
    QCOMPARE(f.entry(id).value(4), QVariant(chosen));
    QCOMPARE(f.roster(old).mid(0, 2), QVariantList({"旧", QVariant()}));
  }

  void decideOnTheHeaderRowUnlinks() {
    const QString roster = f.addRoster(kFull);
    const QString id =
        f.addEntry(QStringLiteral("山田"), QStringLiteral("y@x.jp"), QStringLiteral(" "), QStringLiteral(" "), roster);
    EntryEditor* editor = f.openEdit(id);
    DetailSearch* association = openAssociation(editor);
    association->searchBox->setText(QStringLiteral("zzz"));
    association->searchButton->click();
    QCOMPARE(association->results->Rows(), 2);
    association->chooseButton->click();
    QCOMPARE(boxes(editor), kFull);
    QVERIFY(editor->linkedRosterId_.isEmpty() && editor->rosterIdLinkingHere_.isEmpty());
    // With both links gone the register makes a new roster row.
    editor->registerButton->click();
    QCOMPARE(f.count("名簿"), 2);
    const QString fresh = newest("SELECT MAX(ID) FROM 名簿");
    QCOMPARE(f.entry(id).value(4), QVariant(fresh));
    QVERIFY(f.row("SELECT ID FROM 名簿 WHERE 姓 LIKE '%++++%'", {}, 1).isEmpty());
  }
};

QTEST_MAIN(TestDetails)
#include "tst_details.moc"
