#pragma once
// What the program asks of the engine that keeps a book: a book file's or a server's. Callers ask
// what an engine can do, never which one it is.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include "platform/recordset.h"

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

// Quick reads every page once; Thorough also compares every index with its table.
enum class IntegrityCheck { Quick, Thorough };

class Engine {
 public:
  virtual ~Engine() = default;

  // The book file's absolute path, or the server book's postgresql:// address.
  virtual QString location() const = 0;

  // Statements are written with ? and ?N placeholders whatever the engine; every value is bound.
  // Each throws DbError when the engine refuses the statement.
  virtual void execute(const QString& sql, const QVariantList& values) = 0;
  virtual Recordset readAll(const QString& sql, const QVariantList& values) = 0;
  // Hands each row to visit until it returns false (then false); visit may run other statements.
  virtual bool forEachRow(const QString& sql, const QVariantList& values,
                          const std::function<bool(const Row&)>& visit) = 0;
  virtual qint64 lastInsertId() = 0;
  // The statement in the engine's own placeholders.
  virtual QString inOwnPlaceholders(const QString& sql) const = 0;

  virtual bool inTransaction() const = 0;
  // Begins a transaction holding the book's write lock, so that writers queue up one after
  // another instead of failing half way. COMMIT and ROLLBACK end it.
  virtual void beginWriting() = 0;

  // The mark without its opening, which the caller counts.
  virtual ChangeMark changeMark(const QString& table) = 0;

  // The catalog. Names compare as the engine compares unquoted names.
  virtual QStringList columns(const QString& table) = 0;  // empty when there is no such table
  virtual bool hasIndex(const QString& name) = 0;
  // The damage the engine's own check finds, in its words; empty when sound.
  virtual QString damage(IntegrityCheck depth) = 0;
  // The shape of the tables as the book records it; none when the book does not record it.
  virtual std::optional<int> schemaVersion() = 0;
  virtual void setSchemaVersion(int version) = 0;

  // What the engine can do.
  // An expression for the version of a row, which changes with each write of it; empty when the
  // engine keeps none.
  virtual QString rowVersion() const = 0;
  // The program may drop the book's indexes and make them again (it owns the book's tables).
  virtual bool canSetIndexesAside() const = 0;
  // The engine itself refuses the changes the reading login may not make.
  virtual bool guardsReadOnlyItself() const = 0;
  // The passwords the book demands are the passwords of the engine's login roles.
  virtual bool logsInWithRoles() const = 0;
  // Each statement costs a round trip, so many rows to a statement pay.
  virtual bool prefersManyRowsPerStatement() const = 0;
  // The words an INSERT puts before VALUES so that a counter column takes the number given, as
  // for a row put back with its old ID; empty where it takes it anyway.
  virtual QString givenCounterWords() const = 0;

  // Why the book cannot take a change now, in Japanese; empty when it can or when the engine
  // tells it at each change.
  virtual QString writeProblem() = 0;
  // Copies the whole book as one consistent state into the empty file at target. Throws DbError,
  // also where the engine keeps its copies itself.
  virtual void snapshotInto(const QString& target) = 0;
  // Settings for sorts far larger than the engine's cache, on or back to the usual.
  virtual void setLargeSorts(bool on) = 0;
};
