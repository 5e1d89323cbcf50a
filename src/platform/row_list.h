#pragma once
// A read-only list over a table model, as the windows' lists are designed: whole rows selected
// (by dragging, with Shift or Ctrl, Ctrl+A for all), a one-line heading, grid lines, columns sized in twips,
// and one column taking the width the others leave so the list never scrolls sideways.
#include <QTableView>
#include <vector>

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
  // The selected rows, ascending; the current row when none is selected; none when empty.
  std::vector<int> selectedRows() const;
  // Makes row current and the only one selected, clamped to the rows there are.
  void selectOnly(int row);
  // Selects exactly these rows (ascending) and makes current one of them.
  void selectRows(const std::vector<int>& rows, int current);

 protected:
  void updateGeometries() override;
  void changeEvent(QEvent* event) override;

 private:
  int fillColumn_ = -1;
};
