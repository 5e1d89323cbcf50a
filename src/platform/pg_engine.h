#pragma once
// A book on a PostgreSQL server, through a connection already logged in. The statements stay
// the program's: ? and ?N become the server's $N.
#include <memory>

#include "platform/engine.h"
#include "platform/pg_connection.h"

namespace pg {

// The one-row table that keeps the shape of a server book's tables, as user_version does in a
// book file.
inline constexpr char kVersionTable[] = "nubrelo_schema";
// None in a book made before the shape was kept there.
std::optional<int> storedVersion(Connection& connection);
// Makes the table in a book that has none; only the book's owner may change it.
void storeVersion(Connection& connection, int version);

}  // namespace pg

class PgEngine final : public Engine {
 public:
  explicit PgEngine(std::unique_ptr<pg::Connection> connection);

  pg::Connection& connection() const { return *connection_; }

  QString location() const override { return connection_->url(); }
  void execute(const QString& sql, const QVariantList& values) override;
  Recordset readAll(const QString& sql, const QVariantList& values) override;
  bool forEachRow(const QString& sql, const QVariantList& values,
                  const std::function<bool(const Row&)>& visit) override;
  qint64 lastInsertId() override;
  QString inOwnPlaceholders(const QString& sql) const override;
  bool inTransaction() const override { return connection_->inTransaction(); }
  void beginWriting() override { connection_->beginExclusive(); }
  ChangeMark changeMark(const QString& table) override;
  QStringList columns(const QString& table) override;
  bool hasIndex(const QString& name) override;
  // The server keeps its own pages whole; a book there has nothing for the program to check.
  QString damage(IntegrityCheck) override { return QString(); }
  std::optional<int> schemaVersion() override { return pg::storedVersion(*connection_); }
  void setSchemaVersion(int version) override { pg::storeVersion(*connection_, version); }
  QString rowVersion() const override;
  bool canSetIndexesAside() const override { return false; }
  bool guardsReadOnlyItself() const override { return true; }
  bool logsInWithRoles() const override { return true; }
  bool prefersManyRowsPerStatement() const override { return true; }
  QString givenCounterWords() const override { return QStringLiteral("OVERRIDING SYSTEM VALUE"); }
  // The server tells its rights at each change.
  QString writeProblem() override { return QString(); }
  void snapshotInto(const QString& target) override;
  void setLargeSorts(bool) override {}

 private:
  std::unique_ptr<pg::Connection> connection_;
};
