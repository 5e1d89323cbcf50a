#pragma once
// The one way the program talks to a book: an SQLite file opened read-write (never created
// here), or a book on a PostgreSQL server, with every value bound as a parameter.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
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
  friend class Database;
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

class Database {
 public:
  enum class OpenError { None, Missing, NotABook, WrongPassword, ReadOnly, Unreadable };

  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Told, on the thread that waits, while a statement of a book file waits for another
  // program's write, with the milliseconds waited so far; the wait ends after ten seconds with
  // an error that says so. A window shows a notice through it.
  using WaitObserver = std::function<void(int waitedMs)>;
  static void setWaitObserver(WaitObserver observer);

  // Opens an existing book for reading and writing. On failure the database that was open
  // stays open and the reason is returned.
  OpenError open(const QString& path, const QString& filePassword);
  // Works on a server book through a connection already logged in; the open book is closed.
  // The statements stay the same: ? and ?N become the server's $N.
  void openServer(std::unique_ptr<pg::Connection> connection);
  void close();
  bool isOpen() const { return handle_ != nullptr || server_ != nullptr; }
  bool isServer() const { return server_ != nullptr; }
  // The server book's connection; null for a book file.
  pg::Connection* server() const { return server_.get(); }
  QString path() const { return path_; }

  // Both throw DbError when the engine refuses the statement.
  void execute(const QString& sql, const QVariantList& values = {});
  Recordset openRecordset(const QString& sql, const QVariantList& values = {});
  // Hands each row to visit as the statement reads it, holding no result, until visit returns
  // false (then false). For reads of many rows; the statement is its own, so visit may run others.
  bool forEachRow(const QString& sql, const QVariantList& values, const std::function<bool(const Row&)>& visit);
  qint64 lastInsertRowId();

  // Differs from an earlier mark when rows of the table may have changed since: a write of this
  // connection, a commit of another program, a new open, another last row. On a server book the
  // server counts the changes of each table (see server_book).
  struct ChangeMark {
    quint64 opening = 0;
    qint64 dataVersion = -1;
    quint64 writes = 0;
    qint64 lastRow = -1;  // 0 for an empty table
    bool operator==(const ChangeMark&) const = default;
  };
  ChangeMark changeMark(const QString& table);

  // Why this book file cannot take a change now (a full disk, a read-only folder or file), in
  // Japanese; empty when it can, when another program's write is in the way (that passes), and
  // for a server book, whose rights the server tells at each change.
  QString writeProblem();

  // Copies the whole book, as one consistent state, into the empty file at target (which must
  // exist). Other programs may go on writing meanwhile; the copy sees none of it half done.
  // Throws DbError on failure, and for a server book, which the server keeps.
  void snapshotInto(const QString& target);

  // Makes an empty file that open() accepts: the book marker and the file password record.
  // The caller adds the tables. Fails when the path exists.
  static void createFile(const QString& path, const QString& filePassword);

  // Lets this book file's statements call name(…) with text arguments and a text result; a Null
  // argument gives Null. The first definition of a name stays while the book is open. Nothing for
  // a server book.
  using TextFunction = std::function<QString(const QStringList& arguments)>;
  void defineTextFunction(const char* name, int arguments, const TextFunction& fn);

  // While it lives, the engine is set for sorts far larger than its cache: an index built anew
  // over a million entries takes half the time. Its temporary files are private (0600) and
  // deleted as they open. Nothing for a server book.
  class LargeSorts {
   public:
    explicit LargeSorts(Database& db);
    ~LargeSorts();
    LargeSorts(const LargeSorts&) = delete;
    LargeSorts& operator=(const LargeSorts&) = delete;

   private:
    sqlite3* handle_;
  };

  // Several statements stored together or not at all. Rolls back unless commit() was called.
  // Nested in another, it belongs to the outer one.
  class Transaction {
   public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    Database& db_;
    bool done_;
  };

  sqlite3* handle() const { return handle_; }

 private:
  bool inTransaction() const;
  sqlite3_stmt* cached(const QString& sql);
  void finalizeCache();

  static void countRowChange(void* self, int operation, const char* database, const char* table, long long rowId);

  sqlite3* handle_ = nullptr;
  std::unique_ptr<pg::Connection> server_;
  QString path_;
  std::unordered_map<QString, sqlite3_stmt*> cache_;
  quint64 opening_ = 0;
  std::unordered_map<std::string, quint64> writes_;  // rows changed by this connection, by table
  std::unordered_set<std::string> functions_;        // defined on the open book
};

// Japanese text telling the user why a book could not be opened.
QString describe(Database::OpenError error);

// The file password every book carries: the setting NUBRELO_BOOK_PASSWORD, or the built-in one.
QString bookFilePassword();
