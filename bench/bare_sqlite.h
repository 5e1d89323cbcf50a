#pragma once
// SQLite with nothing of the program around it: the floor each measured operation is compared
// with, and the fast path that fills the benchmark book.
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// A read-write connection to an existing book, with the program's jet_like and READING
// registered so the program's own statements run unchanged.
class BareConnection {
 public:
  explicit BareConnection(const QString& path);
  ~BareConnection();
  BareConnection(const BareConnection&) = delete;
  BareConnection& operator=(const BareConnection&) = delete;

  sqlite3* handle() const { return handle_; }
  void execute(const QString& sql);
  // Prepares, binds, steps every row and reads every column as UTF-16 text. Returns the rows.
  int readAll(const QString& sql, const QVariantList& values = {});
  // Rows the last INSERT, UPDATE or DELETE changed.
  int changes() const;

 private:
  sqlite3* handle_ = nullptr;
};

class BareStatement {
 public:
  BareStatement(sqlite3* handle, const QString& sql);
  ~BareStatement();
  BareStatement(const BareStatement&) = delete;
  BareStatement& operator=(const BareStatement&) = delete;

  void bind(const QVariantList& values);  // text or integers
  bool step();                            // true while a row is ready
  void touchColumns();                    // every column of the current row as UTF-16 text
  QString text(int column) const;
  void reset();
  // bind, step to the end and reset: one execution of an INSERT or DELETE.
  void run(const QVariantList& values);

 private:
  void bindOne(int index, const QVariant& value);
  void check(int rc) const;

  sqlite3* handle_;
  sqlite3_stmt* stmt_ = nullptr;
  qint64 bytesRead_ = 0;  // keeps the column reads observable
};

}  // namespace bench
