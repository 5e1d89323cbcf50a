#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "platform/flex_grid.h"

namespace {

QString cellName(int row, int col) { return QStringLiteral("%1,%2").arg(row).arg(col); }

void fillNamed(FlexGrid& grid) {
  for (int row = 0; row < grid.Rows(); ++row) {
    for (int col = 0; col < grid.Cols(); ++col) {
      grid.setTextMatrix(row, col, cellName(row, col));
    }
  }
}

QModelIndex modelIndex(const FlexGrid& grid, int row, int col) {
  return grid.model()->index(row - grid.FixedRows(), col);
}

QPoint cellCentre(const FlexGrid& grid, int row, int col) {
  return grid.visualRect(modelIndex(grid, row, col)).center();
}

void showAndWait(FlexGrid& grid) {
  grid.resize(400, 300);
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
}

// Rows named as fillNamed names them below one fixed row; counts the texts asked for.
class NamedRows : public FlexGridRows {
 public:
  NamedRows(int count, int* asked) : count_(count), asked_(asked) {}
  int count() const override { return count_; }
  QString text(int row, int col) const override {
    ++*asked_;
    return cellName(row + 1, col);
  }

 private:
  int count_;
  int* asked_;
};

}  // namespace

class TestFlexGrid : public QObject {
  Q_OBJECT

 private slots:
  void rowsShrinkAndGrowKeepRemainingTexts();
  void colsShrinkAndGrowKeepRemainingTexts();
  void headingIsTheHeaderOnlyWithAFixedRow();
  void currentCellAndSelection_data();
  void currentCellAndSelection();
  void clearEmptiesEveryTextButKeepsCounts();
  void shownRowsReadOnDemandAndTakenOverOnChange_data();
  void shownRowsReadOnDemandAndTakenOverOnChange();
  void colWidth_data();
  void colWidth();
  void cellAlignmentWinsOverColumn_data();
  void cellAlignmentWinsOverColumn();
  void paintsSelectionAndCellColours();
  void cellColourBringsItsTextColour_data();
  void cellColourBringsItsTextColour();
  void mouse_data();
  void mouse();
  void keyboard_data();
  void keyboard();
  void announcesEditsOneByOneOnlyWhileShown();
  void largeHiddenFillReadsBackAfterShow_data();
  void largeHiddenFillReadsBackAfterShow();
  void onlyKeysScrollSideways_data();
  void onlyKeysScrollSideways();
  void fillColumnLeavesNoSidewaysScroll();
};

void TestFlexGrid::rowsShrinkAndGrowKeepRemainingTexts() {
  FlexGrid grid;
  grid.setCols(3);
  grid.setRows(5);
  fillNamed(grid);

  grid.setRows(1);
  QCOMPARE(grid.Rows(), 1);
  QCOMPARE(grid.model()->rowCount(), 0);
  for (int col = 0; col < 3; ++col) {
    QCOMPARE(grid.TextMatrix(0, col), cellName(0, col));
  }

  grid.setRows(5);
  QCOMPARE(grid.model()->rowCount(), 4);
  QCOMPARE(grid.TextMatrix(0, 2), cellName(0, 2));
  for (int row = 1; row < 5; ++row) {
    for (int col = 0; col < 3; ++col) {
      QVERIFY(grid.TextMatrix(row, col).isEmpty());
    }
  }

  grid.setRows(0);
  QCOMPARE(grid.Rows(), 1);  // never fewer than the fixed rows
}

void TestFlexGrid::colsShrinkAndGrowKeepRemainingTexts() {
  FlexGrid grid;
  grid.setRows(4);
  grid.setCols(4);
  fillNamed(grid);

  grid.setCols(2);
  grid.setCols(3);
  QCOMPARE(grid.Cols(), 3);
  QCOMPARE(grid.model()->columnCount(), 3);
  for (int row = 0; row < 4; ++row) {
    QCOMPARE(grid.TextMatrix(row, 0), cellName(row, 0));
    QCOMPARE(grid.TextMatrix(row, 1), cellName(row, 1));
    QVERIFY(grid.TextMatrix(row, 2).isEmpty());
  }
}

void TestFlexGrid::headingIsTheHeaderOnlyWithAFixedRow() {
  FlexGrid grid;
  grid.setRows(3);
  grid.setCols(2);
  grid.setRow(0);
  grid.setCol(1);
  grid.setText(QStringLiteral("名前"));
  grid.setTextMatrix(1, 1, QStringLiteral("山田"));

  QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名前"));
  QCOMPARE(grid.model()->data(grid.model()->index(0, 1)).toString(), QStringLiteral("山田"));
  QVERIFY(!grid.horizontalHeader()->isHidden());

  grid.setFixedRows(0);
  QVERIFY(grid.horizontalHeader()->isHidden());
  QCOMPARE(grid.Rows(), 3);
  QCOMPARE(grid.model()->rowCount(), 3);
  QCOMPARE(grid.model()->data(grid.model()->index(0, 1)).toString(), QStringLiteral("名前"));
  grid.setRows(1);
  QCOMPARE(grid.Rows(), 1);
}

// Steps: R/C set Row/Col, r/c set RowSel/ColSel, e.g. "R3 c2".
void TestFlexGrid::currentCellAndSelection_data() {
  QTest::addColumn<QString>("steps");
  QTest::addColumn<QList<int>>("expected");  // Row, Col, RowSel, ColSel

  QTest::newRow("ColSel widens the current row") << "R3 C0 c2" << QList<int>{3, 0, 3, 2};
  QTest::newRow("RowSel extends downwards") << "R2 C1 r4" << QList<int>{2, 1, 4, 1};
  QTest::newRow("Row collapses the selection") << "R2 r4 c2 R1" << QList<int>{1, 0, 1, 0};
  QTest::newRow("Col collapses the selection") << "R2 r4 c2 C1" << QList<int>{2, 1, 2, 1};
  QTest::newRow("out of range values clamp") << "R99 C-5 c9" << QList<int>{4, 0, 4, 2};
}

void TestFlexGrid::currentCellAndSelection() {
  QFETCH(QString, steps);
  QFETCH(QList<int>, expected);
  FlexGrid grid;
  grid.setRows(5);
  grid.setCols(3);
  fillNamed(grid);

  for (const QString& step : steps.split(QLatin1Char(' '))) {
    const int value = step.mid(1).toInt();
    switch (step.at(0).unicode()) {
      case 'R':
        grid.setRow(value);
        break;
      case 'C':
        grid.setCol(value);
        break;
      case 'r':
        grid.setRowSel(value);
        break;
      case 'c':
        grid.setColSel(value);
        break;
    }
  }
  QCOMPARE((QList<int>{grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel()}), expected);
  QCOMPARE(grid.Text(), cellName(expected[0], expected[1]));
}

void TestFlexGrid::clearEmptiesEveryTextButKeepsCounts() {
  FlexGrid grid;
  grid.setRows(4);
  grid.setCols(3);
  fillNamed(grid);
  grid.setRow(2);
  grid.setCellBackColor(Qt::red);

  grid.Clear();
  QCOMPARE(grid.Rows(), 4);
  QCOMPARE(grid.Cols(), 3);
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      QVERIFY(grid.TextMatrix(row, col).isEmpty());
    }
  }
  QVERIFY(grid.model()->headerData(0, Qt::Horizontal).toString().isEmpty());
  QVERIFY(!grid.CellBackColor().isValid());
}

void TestFlexGrid::shownRowsReadOnDemandAndTakenOverOnChange_data() {
  QTest::addColumn<QString>("change");
  QTest::newRow("cell written") << "write";
  QTest::newRow("rows added") << "rows";
  QTest::newRow("column added") << "cols";
  QTest::newRow("cleared") << "clear";
}

void TestFlexGrid::shownRowsReadOnDemandAndTakenOverOnChange() {
  QFETCH(QString, change);
  FlexGrid grid;
  grid.setCols(3);
  grid.setRows(7);
  fillNamed(grid);
  grid.setRow(6);
  grid.setCellBackColor(Qt::red);
  int asked = 0;
  grid.showRows(std::make_unique<NamedRows>(100000, &asked));
  QCOMPARE(grid.Rows(), 100001);
  QCOMPARE(grid.model()->rowCount(), 100000);
  QCOMPARE(grid.TextMatrix(0, 1), cellName(0, 1));  // the heading stays the grid's
  QCOMPARE(grid.TextMatrix(70000, 2), cellName(70000, 2));
  grid.setRow(6);
  QVERIFY(!grid.CellBackColor().isValid());  // the rows before went, formats too
  QCOMPARE(asked, 1);

  if (change == "write") {
    grid.setTextMatrix(5, 1, QStringLiteral("new"));
    QCOMPARE(grid.TextMatrix(5, 1), QStringLiteral("new"));
  } else if (change == "rows") {
    grid.setRows(grid.Rows() + 1);
    QVERIFY(grid.TextMatrix(100001, 0).isEmpty());
  } else if (change == "cols") {
    grid.setCols(4);
    QVERIFY(grid.TextMatrix(3, 3).isEmpty());
  } else {
    grid.Clear();
    QCOMPARE(grid.Rows(), 100001);
    QVERIFY(grid.TextMatrix(3, 1).isEmpty());
    QVERIFY(grid.TextMatrix(0, 1).isEmpty());
    return;
  }
  // Taken over once: the texts are the grid's from now on.
  asked = 0;
  QCOMPARE(grid.TextMatrix(99999, 0), cellName(99999, 0));
  QCOMPARE(grid.TextMatrix(4, 1), cellName(4, 1));
  QCOMPARE(asked, 0);
}

void TestFlexGrid::colWidth_data() {
  QTest::addColumn<int>("twips");  // -1: never set
  QTest::addColumn<int>("expectedTwips");
  QTest::addColumn<int>("expectedPixels");  // 0: hidden

  QTest::newRow("default") << -1 << 960 << 64;
  QTest::newRow("exact pixels") << 1500 << 1500 << 100;
  QTest::newRow("rounded to pixels") << 1013 << 1013 << 68;
  QTest::newRow("zero hides") << 0 << 0 << 0;
}

void TestFlexGrid::colWidth() {
  QFETCH(int, twips);
  QFETCH(int, expectedTwips);
  QFETCH(int, expectedPixels);
  FlexGrid grid;
  grid.setCols(3);
  if (twips >= 0) {
    grid.setColWidth(1, twips);
  }
  QCOMPARE(grid.ColWidth(1), expectedTwips);
  QCOMPARE(grid.isColumnHidden(1), expectedPixels == 0);
  if (expectedPixels > 0) {
    QCOMPARE(grid.columnWidth(1), expectedPixels);
  }

  grid.setColWidth(1, 900);
  QVERIFY(!grid.isColumnHidden(1));
  QCOMPARE(grid.columnWidth(1), 60);
}

void TestFlexGrid::cellAlignmentWinsOverColumn_data() {
  QTest::addColumn<int>("colAlignment");
  QTest::addColumn<int>("cellAlignment");  // 0: not set
  QTest::addColumn<int>("expected");

  const int leftCentre = int(Qt::AlignLeft | Qt::AlignVCenter);
  const int rightCentre = int(Qt::AlignRight | Qt::AlignVCenter);
  QTest::newRow("default") << 0 << 0 << leftCentre;
  QTest::newRow("column") << 7 << 0 << rightCentre;
  QTest::newRow("cell wins") << 7 << FlexGrid::kAlignLeftCenter << leftCentre;
  QTest::newRow("centre") << 0 << 4 << int(Qt::AlignCenter);
}

void TestFlexGrid::cellAlignmentWinsOverColumn() {
  QFETCH(int, colAlignment);
  QFETCH(int, cellAlignment);
  QFETCH(int, expected);
  FlexGrid grid;
  grid.setRows(3);
  if (colAlignment) {
    grid.setColAlignment(1, colAlignment);
  }
  grid.setRow(2);
  grid.setCol(1);
  if (cellAlignment) {
    grid.setCellAlignment(cellAlignment);
  }
  const QVariant shown = grid.model()->data(modelIndex(grid, 2, 1), Qt::TextAlignmentRole);
  QCOMPARE(shown.toInt(), expected);
  QCOMPARE(grid.CellAlignment(), cellAlignment ? cellAlignment : grid.ColAlignment(1));
}

void TestFlexGrid::paintsSelectionAndCellColours() {
  FlexGrid grid;
  grid.setRows(6);
  grid.setCols(3);
  grid.setFocusRect(0);
  grid.setSelectionColors(QColor(200, 0, 0), Qt::white);
  grid.setRow(4);
  grid.setCol(0);
  grid.setCellBackColor(QColor(0, 0, 200));
  grid.setRow(2);
  grid.setRowSel(3);
  grid.setColSel(2);
  showAndWait(grid);

  const QImage image = grid.viewport()->grab().toImage();
  auto colourAt = [&](int row, int col) { return image.pixelColor(cellCentre(grid, row, col)); };
  QCOMPARE(colourAt(2, 0), QColor(200, 0, 0));
  QCOMPARE(colourAt(3, 2), QColor(200, 0, 0));
  QCOMPARE(colourAt(4, 0), QColor(0, 0, 200));
  QCOMPARE(colourAt(1, 1), grid.palette().color(QPalette::Base));
  const QPoint belowLastRow(5, grid.visualRect(modelIndex(grid, 5, 0)).bottom() + 10);
  QCOMPARE(image.pixelColor(belowLastRow), grid.palette().color(QPalette::Base));
}

// A dark desktop palette's light text never lands on a light cell colour, nor dark on dark.
void TestFlexGrid::cellColourBringsItsTextColour_data() {
  QTest::addColumn<QColor>("back");
  QTest::addColumn<QColor>("text");
  QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
  QTest::newRow("light yellow") << QColor(255, 255, 192) << QColor(Qt::black);
  QTest::newRow("dark grey") << QColor(53, 53, 53) << QColor(Qt::white);
  QTest::newRow("none: the palette's") << QColor() << QColor();
}

void TestFlexGrid::cellColourBringsItsTextColour() {
  QFETCH(QColor, back);
  QFETCH(QColor, text);
  FlexGrid grid;
  grid.setRows(2);
  grid.setCols(2);
  grid.setRow(1);
  grid.setCol(1);
  grid.setCellBackColor(back);
  const QVariant shown = grid.model()->data(modelIndex(grid, 1, 1), Qt::ForegroundRole);
  QCOMPARE(shown.isValid() ? shown.value<QBrush>().color() : QColor(), text);
  QVERIFY(!grid.model()->data(modelIndex(grid, 1, 0), Qt::ForegroundRole).isValid());
}

enum class Gesture { Click, ShiftClick, Drag, DoubleClick, HeadingClick };
Q_DECLARE_METATYPE(Gesture)

void TestFlexGrid::mouse_data() {
  QTest::addColumn<Gesture>("gesture");
  QTest::addColumn<int>("targetRow");
  QTest::addColumn<int>("expectedRow");
  QTest::addColumn<int>("expectedRowSel");
  QTest::addColumn<int>("clicks");
  QTest::addColumn<int>("doubleClicks");

  // The current cell starts at row 2, column 1.
  QTest::newRow("click") << Gesture::Click << 5 << 5 << 5 << 1 << 0;
  QTest::newRow("shift-click") << Gesture::ShiftClick << 5 << 2 << 5 << 1 << 0;
  QTest::newRow("drag") << Gesture::Drag << 6 << 3 << 6 << 1 << 0;
  QTest::newRow("double-click") << Gesture::DoubleClick << 4 << 4 << 4 << 1 << 1;
  QTest::newRow("heading") << Gesture::HeadingClick << 0 << 2 << 2 << 0 << 0;
}

void TestFlexGrid::mouse() {
  QFETCH(Gesture, gesture);
  QFETCH(int, targetRow);
  QFETCH(int, expectedRow);
  QFETCH(int, expectedRowSel);
  QFETCH(int, clicks);
  QFETCH(int, doubleClicks);
  FlexGrid grid;
  grid.setRows(10);
  grid.setCols(3);
  fillNamed(grid);
  showAndWait(grid);
  grid.setRow(2);
  grid.setCol(1);
  QSignalSpy clickSpy(&grid, &FlexGrid::Click);
  QSignalSpy doubleClickSpy(&grid, &FlexGrid::DblClick);

  QWidget* viewport = grid.viewport();
  const QPoint target = cellCentre(grid, targetRow, 0);
  switch (gesture) {
    case Gesture::Click:
      QTest::mouseClick(viewport, Qt::LeftButton, {}, target);
      break;
    case Gesture::ShiftClick:
      QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, target);
      break;
    case Gesture::Drag:
      QTest::mousePress(viewport, Qt::LeftButton, {}, cellCentre(grid, 3, 0));
      QTest::mouseMove(viewport, cellCentre(grid, 5, 0));
      QTest::mouseMove(viewport, target);
      QTest::mouseRelease(viewport, Qt::LeftButton, {}, target);
      break;
    case Gesture::DoubleClick:  // through the window, so Qt sends the whole press/release series
      QTest::mouseDClick(grid.windowHandle(), Qt::LeftButton, {}, viewport->mapTo(&grid, target));
      break;
    case Gesture::HeadingClick:
      QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
      break;
  }

  QCOMPARE(grid.Row(), expectedRow);
  QCOMPARE(grid.RowSel(), expectedRowSel);
  QCOMPARE(grid.Col(), gesture == Gesture::HeadingClick || gesture == Gesture::ShiftClick ? 1 : 0);
  QCOMPARE(grid.ColSel(), gesture == Gesture::HeadingClick ? 1 : 0);
  QCOMPARE(clickSpy.count(), clicks);
  QCOMPARE(doubleClickSpy.count(), doubleClicks);
}

void TestFlexGrid::keyboard_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<QList<int>>("expected");  // Row, Col, RowSel, ColSel

  // The current cell starts at row 1, column 0; column 1 is hidden; rows 1..20 hold data.
  const Qt::KeyboardModifiers none;
  QTest::newRow("down") << int(Qt::Key_Down) << none << QList<int>{2, 0, 2, 0};
  QTest::newRow("shift+down extends") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                      << QList<int>{1, 0, 2, 0};
  QTest::newRow("up stays off the heading") << int(Qt::Key_Up) << none << QList<int>{1, 0, 1, 0};
  QTest::newRow("right skips hidden column") << int(Qt::Key_Right) << none << QList<int>{1, 2, 1, 2};
  QTest::newRow("shift+end") << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ShiftModifier) << QList<int>{1, 0, 1, 2};
  QTest::newRow("ctrl+end") << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << QList<int>{20, 2, 20, 2};
  QTest::newRow("page down") << int(Qt::Key_PageDown) << none << QList<int>{-1, 0, -1, 0};
}

void TestFlexGrid::keyboard() {
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(QList<int>, expected);
  FlexGrid grid;
  grid.setRows(21);
  grid.setCols(3);
  grid.setColWidth(1, 0);
  showAndWait(grid);
  grid.setFocus();

  QTest::keyClick(&grid, Qt::Key(key), modifiers);
  if (expected[0] < 0) {  // a page: more than one row, within the grid, and still visible
    QVERIFY(grid.Row() > 2 && grid.Row() < 21);
    expected[0] = expected[2] = grid.Row();
    QVERIFY(grid.viewport()->rect().contains(cellCentre(grid, grid.Row(), 0)));
  }
  QCOMPARE((QList<int>{grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel()}), expected);
}

void TestFlexGrid::announcesEditsOneByOneOnlyWhileShown() {
  FlexGrid grid;
  grid.setRows(5);
  showAndWait(grid);
  QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);

  grid.setTextMatrix(3, 1, QStringLiteral("shown"));
  QCOMPARE(changed.count(), 1);
  QCOMPARE(changed.at(0).at(0).toModelIndex(), modelIndex(grid, 3, 1));
  QCOMPARE(changed.at(0).at(1).toModelIndex(), modelIndex(grid, 3, 1));

  grid.hide();
  changed.clear();
  for (int row = 1; row < 5; ++row) {
    grid.setTextMatrix(row, 0, cellName(row, 0));
  }
  QCOMPARE(changed.count(), 0);
  grid.show();
  QCOMPARE(changed.count(), 1);
}

void TestFlexGrid::largeHiddenFillReadsBackAfterShow_data() {
  QTest::addColumn<bool>("throughCurrentCell");
  QTest::newRow("TextMatrix") << false;
  QTest::newRow("Row, Col and Text") << true;
}

void TestFlexGrid::largeHiddenFillReadsBackAfterShow() {
  QFETCH(bool, throughCurrentCell);
  constexpr int kRows = 100001;
  FlexGrid grid;
  grid.setCols(3);
  grid.resize(400, 300);
  grid.setVisible(false);
  grid.setRows(kRows);
  for (int col = 0; col < 3; ++col) {
    grid.setTextMatrix(0, col, QStringLiteral("見出し%1").arg(col));
  }
  for (int row = 1; row < kRows; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (throughCurrentCell) {
        grid.setRow(row);
        grid.setCol(col);
        grid.setText(cellName(row, col));
      } else {
        grid.setTextMatrix(row, col, cellName(row, col));
      }
    }
  }
  grid.setVisible(true);
  QVERIFY(QTest::qWaitForWindowExposed(&grid));

  QCOMPARE(grid.model()->rowCount(), kRows - 1);
  QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("見出し2"));
  for (const int row : {1, 2, 50000, kRows - 1}) {
    for (int col = 0; col < 3; ++col) {
      QCOMPARE(grid.TextMatrix(row, col), cellName(row, col));
      QCOMPARE(grid.model()->data(modelIndex(grid, row, col)).toString(), cellName(row, col));
    }
  }
}

// A grid wider than its view, as the address list was: the program and the mouse move the
// current cell without sliding the first column out of sight; the arrow keys do scroll.
void TestFlexGrid::onlyKeysScrollSideways_data() {
  QTest::addColumn<QString>("move");
  QTest::addColumn<bool>("slides");
  QTest::newRow("program sets the last column") << "setCol" << false;
  QTest::newRow("program selects the whole row") << "setColSel" << false;
  QTest::newRow("click on the wide column") << "click" << false;
  QTest::newRow("End key") << "End" << true;
}
void TestFlexGrid::onlyKeysScrollSideways() {
  QFETCH(QString, move);
  QFETCH(bool, slides);
  FlexGrid grid;
  grid.setCols(3);
  grid.setRows(40);
  fillNamed(grid);
  grid.setColWidth(0, 1500);
  grid.setColWidth(1, 5000);
  grid.setColWidth(2, 500);
  showAndWait(grid);
  QVERIFY(grid.horizontalScrollBar()->maximum() > 0);
  grid.setRow(3);
  if (move == "setCol") grid.setCol(2);
  if (move == "setColSel") grid.setColSel(2);
  if (move == "click") QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 5, 1));
  if (move == "End") QTest::keyClick(&grid, Qt::Key_End);
  QCOMPARE(grid.horizontalScrollBar()->value() > 0, slides);
  // Moving down still brings the row into view.
  grid.setRow(39);
  QVERIFY(grid.verticalScrollBar()->value() > 0);
}

void TestFlexGrid::fillColumnLeavesNoSidewaysScroll() {
  FlexGrid grid;
  grid.setCols(3);
  grid.setRows(2);
  grid.setColWidth(0, 1500);
  grid.setColWidth(1, 5000);
  grid.setColWidth(2, 500);
  grid.setFillCol(1);
  showAndWait(grid);
  QCOMPARE(grid.horizontalScrollBar()->maximum(), 0);
  // Rows enough for a vertical scroll bar narrow the view; the fill column gives way again.
  grid.setRows(200);
  QTest::qWait(0);
  QCOMPARE(grid.horizontalScrollBar()->maximum(), 0);
  QCOMPARE(grid.ColWidth(1), 5000);
}

QTEST_MAIN(TestFlexGrid)
#include "tst_flex_grid.moc"
