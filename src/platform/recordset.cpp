#include "platform/recordset.h"

#include <numeric>

#include "platform/jet_like.h"

DbError::DbError(const QString& message) : std::runtime_error(message.toStdString()) {}

void Recordset::sortByReading(const std::vector<int>& columns) {
  struct Key {
    bool null;
    QString folded;
  };
  const auto rowCount = size_t(rows_);
  std::vector<Key> keys;
  keys.reserve(rowCount * columns.size());
  for (size_t row = 0; row < rowCount; ++row)
    for (const int column : columns) {
      const QVariant& cell = cells_[row * size_t(columns_) + size_t(column)];
      keys.push_back({cell.isNull(), cell.isNull() ? QString() : jet::fold(cell.toString())});
    }
  std::vector<size_t> order(rowCount);
  std::iota(order.begin(), order.end(), size_t(0));
  const size_t width = columns.size();
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (size_t k = 0; k < width; ++k) {
      const Key& x = keys[a * width + k];
      const Key& y = keys[b * width + k];
      if (x.null != y.null) return x.null;
      const int compared = QStringView(x.folded).compare(QStringView(y.folded));
      if (compared != 0) return compared < 0;
    }
    return false;
  });
  std::vector<QVariant> sorted;
  sorted.reserve(cells_.size());
  for (const size_t row : order)
    for (int column = 0; column < columns_; ++column)
      sorted.push_back(std::move(cells_[row * size_t(columns_) + size_t(column)]));
  cells_ = std::move(sorted);
  position_ = 0;
}

void Recordset::keepRows(const std::function<bool(const Recordset& rows, qsizetype row)>& keep) {
  std::vector<QVariant> kept;
  qsizetype keptRows = 0;
  for (qsizetype row = 0; row < rows_; ++row) {
    if (!keep(*this, row)) continue;
    const auto first = cells_.begin() + row * columns_;
    kept.insert(kept.end(), std::make_move_iterator(first), std::make_move_iterator(first + columns_));
    ++keptRows;
  }
  cells_ = std::move(kept);
  rows_ = keptRows;
  position_ = 0;
}

const QVariant& Recordset::Fields(int i) const {
  static const QVariant kNone;
  if (Eof() || i < 0 || i >= columns_) return kNone;
  return cells_[size_t(position_ * columns_ + i)];
}

const QVariant& Recordset::at(qsizetype row, int i) const {
  static const QVariant kNone;
  if (row < 0 || row >= rows_ || i < 0 || i >= columns_) return kNone;
  return cells_[size_t(row * columns_ + i)];
}
