#pragma once
// The look the windows' lists and grids share: read-only cells on one line, a fixed one-line
// heading without a row heading, grid lines in a chosen colour, and a column that takes the width
// the others leave, so that nothing needs sideways scrolling.
#include <QColor>

class QTableView;

namespace table_look {

void setUp(QTableView* view);
void applyRowHeight(QTableView* view);  // after a change of font
void setGridLineColor(QTableView* view, const QColor& color);
void fitFillColumn(QTableView* view, int col);

}  // namespace table_look
