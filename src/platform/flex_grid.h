#pragma once
// A grid of text cells with the properties the windows rely on: counts, a current cell, a
// selection rectangle, per-column width and alignment, per-cell alignment and background colour.
// Row 0 is a fixed heading when FixedRows is 1. Widths are in twips.
#include <QColor>
#include <QTableView>
#include <memory>
#include <vector>

class FlexGridModel;

// Rows a grid shows without holding their texts: it asks for the cells it needs.
class FlexGridRows {
 public:
  virtual ~FlexGridRows() = default;
  virtual int count() const = 0;
  virtual QString text(int row, int col) const = 0;  // row 0 is the first below the fixed rows
};
class FlexGridDelegate;

class FlexGrid : public QTableView {
  Q_OBJECT
 public:
  explicit FlexGrid(QWidget* parent = nullptr);
  ~FlexGrid() override;

  // Alignment value the windows use: left and centred vertically.
  static constexpr int kAlignLeftCenter = 1;

  int Rows() const;
  void setRows(int rows);  // larger adds empty rows at the end, smaller drops from the end
  int Cols() const;
  void setCols(int cols);
  int FixedRows() const;
  void setFixedRows(int fixedRows);  // 0 or 1

  int Row() const;
  void setRow(int row);  // collapses the selection: RowSel = Row, ColSel = Col
  int Col() const;
  void setCol(int col);
  int RowSel() const;
  void setRowSel(int row);  // extends the selection from the current cell
  int ColSel() const;
  void setColSel(int col);

  QString Text() const;  // the current cell
  void setText(const QString& text);
  QString TextMatrix(int row, int col) const;
  void setTextMatrix(int row, int col, const QString& text);

  int ColWidth(int col) const;                 // twips
  void setColWidth(int col, int twips);        // 0 hides the column
  int ColWidthFor(const QString& text) const;  // twips a column needs to show text whole
  // The column takes the width the other columns leave (none when they fill the grid), so the
  // grid never needs a horizontal scroll bar.
  void setFillCol(int col);
  int ColAlignment(int col) const;
  void setColAlignment(int col, int alignment);
  int CellAlignment() const;  // of the current cell
  void setCellAlignment(int alignment);
  QColor CellBackColor() const;  // of the current cell; invalid when not set
  void setCellBackColor(const QColor& color);
  int FocusRect() const;
  void setFocusRect(int focusRect);  // 0: no focus rectangle on the current cell

  void Clear();  // empties every cell's text, fixed ones included; Rows and Cols stay

  // Every row below the fixed ones becomes one of rows, in one step, without the cell formats of
  // those before; Rows is FixedRows plus their count. Writing a cell, Rows, Cols or FixedRows
  // copies their texts into the grid first; Clear lets them go.
  void showRows(std::unique_ptr<const FlexGridRows> rows);

  // Look: colours of the selected cells and of the grid lines.
  void setSelectionColors(const QColor& background, const QColor& foreground);
  void setGridLineColor(const QColor& color);

 signals:
  void Click();     // the user clicked a cell (sent on release, once per double-click too)
  void DblClick();  // the user double-clicked a cell

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void updateGeometries() override;

 private:
  struct Cell {
    int row;
    int col;
  };

  void setupLook();
  int clampRow(int row) const;
  int clampCol(int col) const;
  // Only the keys move the view sideways: the program and the mouse never slide the names
  // out of sight to reach a column.
  enum class Reveal { RowOnly, Cell };
  void moveCurrentTo(Cell cell, Reveal reveal = Reveal::RowOnly);
  void extendSelectionTo(Cell cell, Reveal reveal = Reveal::RowOnly);
  void extendSelectionTo(Cell cell, Cell shown, Reveal reveal);
  void selectionStateChanged();
  void mirrorIntoSelectionModel();
  void scrollCellIntoView(Cell cell, Reveal reveal);
  void fitFillCol();
  void applyColWidth(int col);
  bool cellAt(const QPoint& pos, Cell* cell) const;
  Cell cellNear(const QPoint& pos) const;
  bool keyTarget(const QKeyEvent* event, Cell* target) const;
  int visibleColFrom(int col, int step) const;
  int rowsPerPage() const;

  FlexGridModel* model_;
  FlexGridDelegate* delegate_;
  // The grid's own current cell and selection corner; the item view's selection model only
  // mirrors them.
  int row_ = 0;
  int col_ = 0;
  int rowSel_ = 0;
  int colSel_ = 0;
  int focusRect_ = 1;
  std::vector<int> colTwips_;  // -1: never set
  int fillCol_ = -1;
  bool dragging_ = false;
  bool clickPending_ = false;  // Click goes out on release, once per click or double-click
};
