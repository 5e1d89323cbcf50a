#pragma once
// The one way the program talks to a book: an SQLite file opened read-write (never created
// here), or a book on a PostgreSQL server, with every value bound as a parameter. The engine
// behind it does the work; this front keeps the opening count and the transaction guard.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

#include "platform/engine.h"

struct sqlite3;
namespace pg {
class Connection;
}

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
  bool isOpen() const { return engine_ != nullptr; }
  // The server book's connection, for the administration of its roles; null for a book file.
  pg::Connection* server() const;
  // The book file's absolute path, or the server book's address; empty when none is open.
  QString path() const { return engine_ ? engine_->location() : QString(); }

  // Both throw DbError when the engine refuses the statement.
  void execute(const QString& sql, const QVariantList& values = {});
  Recordset openRecordset(const QString& sql, const QVariantList& values = {});
  // Hands each row to visit as the statement reads it, holding no result, until visit returns
  // false (then false). For reads of many rows; the statement is its own, so visit may run others.
  bool forEachRow(const QString& sql, const QVariantList& values, const std::function<bool(const Row&)>& visit);
  qint64 lastInsertRowId();

  using ChangeMark = ::ChangeMark;
  ChangeMark changeMark(const QString& table);

  // The catalog, as the engine keeps it (see Engine).
  QStringList columns(const QString& table) { return engine().columns(table); }
  bool hasIndex(const QString& name) { return engine().hasIndex(name); }
  QString damage(IntegrityCheck depth) { return engine().damage(depth); }
  std::optional<int> schemaVersion() { return engine().schemaVersion(); }
  void setSchemaVersion(int version) { engine().setSchemaVersion(version); }

  // What the engine can do (see Engine); nothing while no book is open.
  QString rowVersion() const { return engine_ ? engine_->rowVersion() : QString(); }
  bool keepsRowVersions() const { return !rowVersion().isEmpty(); }
  bool canSetIndexesAside() const { return can(&Engine::canSetIndexesAside); }
  bool guardsReadOnlyItself() const { return can(&Engine::guardsReadOnlyItself); }
  bool logsInWithRoles() const { return can(&Engine::logsInWithRoles); }
  bool prefersManyRowsPerStatement() const { return can(&Engine::prefersManyRowsPerStatement); }
  QString givenCounterWords() const { return engine_ ? engine_->givenCounterWords() : QString(); }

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
    Engine* engine_;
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

  // The book file's connection, for tests that watch the engine; null for a server book.
  sqlite3* handle() const;

 private:
  // The open book's engine; throws DbError when none is open.
  Engine& engine() const;
  bool can(bool (Engine::*ability)() const) const { return engine_ && (engine_.get()->*ability)(); }
  void use(std::unique_ptr<Engine> engine);

  std::unique_ptr<Engine> engine_;
  quint64 opening_ = 0;
};

// Japanese text telling the user why a book could not be opened.
QString describe(Database::OpenError error);

// The file password every book carries: the setting NUBRELO_BOOK_PASSWORD, or the built-in one.
QString bookFilePassword();
