#pragma once
// A read-only list over a table model, as the windows' lists are designed: whole rows selected
// (one block, by dragging or with Shift), a one-line heading, grid lines, columns sized in twips,
// and one column taking the width the others leave so the list never scrolls sideways.
#include <QTableView>
#include <utility>

class RowList : public QTableView {
  Q_OBJECT
 public:
  explicit RowList(QWidget* parent = nullptr);

  void setColumnTwips(int col, int twips);  // 0 hides the column
  void setFillColumn(int col);
  void setGridLineColor(const QColor& color);
  // The selection keeps the active colours while the window or the list is not active.
  void keepSelectionColors();

  int currentRow() const;  // -1 when none
  // The first and last selected rows, the current row when none is selected; {-1, -1} when empty.
  std::pair<int, int> selectedRows() const;
  // Makes row current and the only one selected, clamped to the rows there are.
  void selectOnly(int row);

 protected:
  void updateGeometries() override;
  void changeEvent(QEvent* event) override;

 private:
  int fillColumn_ = -1;
};
