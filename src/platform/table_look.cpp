#include "platform/table_look.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace table_look {

namespace {

constexpr int kMinRowHeight = 16;

}  // namespace

void setUp(QTableView* view) {
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setTabKeyNavigation(false);
  view->setWordWrap(false);
  view->setTextElideMode(Qt::ElideRight);
  view->setShowGrid(true);
  view->setCornerButtonEnabled(false);

  QHeaderView* rowHeading = view->verticalHeader();
  rowHeading->hide();
  rowHeading->setSectionResizeMode(QHeaderView::Fixed);
  rowHeading->setMinimumSectionSize(0);

  QHeaderView* heading = view->horizontalHeader();
  heading->setSectionResizeMode(QHeaderView::Fixed);
  heading->setSectionsClickable(false);
  heading->setHighlightSections(false);
  heading->setStretchLastSection(false);
  heading->setMinimumSectionSize(0);
  heading->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  applyRowHeight(view);
  setGridLineColor(view, Qt::black);
}

void applyRowHeight(QTableView* view) {
  const int height = std::max(kMinRowHeight, view->fontMetrics().height() + 1);
  view->verticalHeader()->setDefaultSectionSize(height);
  view->horizontalHeader()->setFixedHeight(height);
}

void setGridLineColor(QTableView* view, const QColor& color) {
  view->setStyleSheet(QStringLiteral("%1 { gridline-color: rgba(%2, %3, %4, %5); }")
                          .arg(QString::fromLatin1(view->metaObject()->className()))
                          .arg(color.red())
                          .arg(color.green())
                          .arg(color.blue())
                          .arg(color.alpha()));
}

void fitFillColumn(QTableView* view, int col) {
  const QAbstractItemModel* model = view->model();
  if (!model || col < 0 || col >= model->columnCount() || view->isColumnHidden(col)) return;
  int others = 0;
  for (int other = 0; other < model->columnCount(); ++other)
    if (other != col && !view->isColumnHidden(other)) others += view->columnWidth(other);
  const int width = std::max(0, view->viewport()->width() - others);
  if (view->columnWidth(col) != width) view->setColumnWidth(col, width);
}

}  // namespace table_look
