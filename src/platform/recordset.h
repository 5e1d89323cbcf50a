#pragma once
// What a statement gives back, whichever engine ran it, and how it fails.
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

class SqliteEngine;
namespace pg {
class Connection;
}

// A statement the engine refused, with the engine's own words.
class DbError : public std::runtime_error {
 public:
  explicit DbError(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

// A result held in memory, so that no read lock stays on a shared book while it is walked.
// The cursor names follow the recordsets the windows were written against; EOF itself is a C
// macro, hence Eof.
class Recordset {
 public:
  bool Eof() const { return position_ >= rows_; }
  void MoveNext() {
    if (position_ < rows_) ++position_;
  }
  void MoveLast() { position_ = rows_ > 0 ? rows_ - 1 : 0; }
  void MoveFirst() { position_ = 0; }
  int RecordCount() const { return int(rows_); }
  int FieldCount() const { return columns_; }
  // The value of column i of the current row; a Null column gives a null QVariant. Held by the
  // recordset: reading it copies nothing.
  const QVariant& Fields(int i) const;
  // Column i of any row, whatever the cursor; Null as Fields gives it.
  const QVariant& at(qsizetype row, int i) const;
  // The column as text; Null gives the empty text.
  QString text(int i) const { return Fields(i).toString(); }
  // The rows put in the order of the READING collation over the columns, the first deciding
  // (a Null before every text, as the engine sorts); rows alike in all keep their order. Each
  // text is folded once, which makes a large list far quicker than a collation in the engine.
  void sortByReading(const std::vector<int>& columns);
  // Leaves only the rows keep accepts, in their order.
  void keepRows(const std::function<bool(const Recordset& rows, qsizetype row)>& keep);

 private:
  friend class SqliteEngine;
  friend class pg::Connection;
  int columns_ = 0;
  qsizetype rows_ = 0;
  qsizetype position_ = 0;
  std::vector<QVariant> cells_;
};

// One row of a statement while it runs; its columns as Recordset::Fields gives them.
class Row {
 public:
  virtual ~Row() = default;
  virtual QVariant value(int column) const = 0;
  QString text(int column) const { return value(column).toString(); }
};
