#pragma once
// A book on a PostgreSQL server, reached through libpq: the same bound-values-only shape as
// Database, with the server's own words in every DbError.
#include <QString>
#include <QVariantList>
#include <optional>

#include "platform/recordset.h"

struct pg_conn;
struct pg_result;

namespace pg {

// Where a server book lives, read from a "postgresql://host[:port]/dbname[?sslmode=mode]" text.
struct ServerAddress {
  QString host;
  int port = 0;  // 0: libpq's default
  QString database;
  QString sslmode;  // empty: libpq's own choice (PGSSLMODE, else TLS when the server offers it)
};

// How long a statement waits for a lock another program holds, and how long it may run, before
// it fails with a message instead of leaving the window frozen.
constexpr int kLockTimeoutSeconds = 10;
constexpr int kStatementTimeoutSeconds = 30;

// The address, or why the text is not one (in Japanese).
struct ParsedUrl {
  ServerAddress address;
  QString error;
};

// True when the text names a server book rather than a folder or file.
bool isPostgresUrl(const QString& text);

// Accepts only postgresql://host[:port]/dbname, optionally with ?sslmode=require, verify-ca or
// verify-full. A user name or password in the text is refused: the login comes from the
// settings, never from the text.
ParsedUrl parseUrl(const QString& text);

// A login the server refused; passwordNeeded when it asked for a password that was not given,
// so the caller may prompt for one.
class LoginError : public DbError {
 public:
  LoginError(const QString& message, bool passwordNeeded) : DbError(message), passwordNeeded_(passwordNeeded) {}
  bool passwordNeeded() const { return passwordNeeded_; }

 private:
  bool passwordNeeded_;
};

class Connection {
 public:
  // Logs in as user; an empty user or password leaves them to libpq's own rules (PGUSER,
  // PGPASSWORD, ~/.pgpass). TLS as the address asks, else when the server offers it. Every
  // statement has the lock and statement time limits above. Throws LoginError with the server's
  // reason when the login is refused.
  Connection(const ServerAddress& address, const QString& user, const QString& password);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Both throw DbError when the server refuses the statement or cannot be reached. Values are
  // bound as $1, $2 …; a null QVariant is SQL NULL. A connection that was cut is made again
  // first; the statement that met the cut fails, with a message that says so, as does one that
  // outlasted a time limit.
  void execute(const QString& sql, const QVariantList& values = {});
  Recordset openRecordset(const QString& sql, const QVariantList& values = {});

  // For statements that take no parameters (role DDL): the text quoted as an SQL literal or an
  // identifier by libpq, which knows the connection's encoding.
  QString literal(const QString& text) const;
  QString identifier(const QString& text) const;

  // The stored form of a role's password, made here so the clear text never reaches the server
  // (nor its log).
  QString encryptedPassword(const QString& password, const QString& role) const;

  QString database() const;
  QString user() const;
  // postgresql://host:port/dbname of this connection, with the sslmode its address asked for.
  QString url() const;

  bool inTransaction() const;
  // BEGIN, then the book's write lock for the rest of the transaction, so that writers queue up
  // one after another as on a book file. The lock is a table only writers may lock, so a reader
  // cannot hold writers up with it; a reader's few changes (the selection, the window settings)
  // go without it, kept apart by the rows' own locks. When the lock is not had, no transaction
  // is left open.
  void beginExclusive();
  // Ends the open transaction without its changes; never fails, since a cut connection has
  // ended it already.
  void rollBack();
  // How many statements have changed the table since the book was made, as the book's triggers
  // count them in nubrelo_changes.
  qint64 changeCount(const QString& table);

  // Statements stored together or not at all; rolls back unless commit() was called.
  class Transaction {
   public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    Connection& connection_;
    bool done_ = false;
  };

 private:
  // A connection the server or the network cut is made again before the next statement; false
  // when that statement is the rollback of the transaction the cut ended, which is done already.
  bool reconnectIfCut(const QString& sql);
  // False when the server refused them; the reason is then the connection's failure.
  bool setTimeLimits();
  static QString cutMessage();
  QString failure() const;
  // The statement's failure in words the user can act on: a cut, a lock or time limit, else the
  // server's own.
  QString statementFailure(const pg_result* result) const;
  QString quoted(char* (*escape)(pg_conn*, const char*, size_t), const QString& text) const;
  pg_conn* handle_ = nullptr;
  QString sslmode_;
  std::optional<bool> takesWriteLock_;  // whether the role may take the book's write lock
  bool transactionOpen_ = false;        // after the last statement that reached the server
};

}  // namespace pg
