#pragma once
// A book file, kept by SQLite: opened read-write (never created here), waiting for other programs
// on the same shared file instead of failing.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/database.h"
#include "platform/engine.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteEngine final : public Engine {
 public:
  // The book file at path, when it is one of this program's with that file password; else null
  // and the reason in error. The file is not changed either way.
  static std::unique_ptr<SqliteEngine> open(const QString& path, const QString& filePassword,
                                            Database::OpenError& error);
  // See Database::createFile and Database::setWaitObserver.
  static void createFile(const QString& path, const QString& filePassword);
  static void setWaitObserver(Database::WaitObserver observer);

  ~SqliteEngine() override;
  SqliteEngine(const SqliteEngine&) = delete;
  SqliteEngine& operator=(const SqliteEngine&) = delete;

  sqlite3* handle() const { return handle_; }

  QString location() const override { return path_; }
  void execute(const QString& sql, const QVariantList& values) override;
  Recordset readAll(const QString& sql, const QVariantList& values) override;
  bool forEachRow(const QString& sql, const QVariantList& values,
                  const std::function<bool(const Row&)>& visit) override;
  qint64 lastInsertId() override;
  QString inOwnPlaceholders(const QString& sql) const override { return sql; }
  bool inTransaction() const override;
  void beginWriting() override;
  ChangeMark changeMark(const QString& table) override;
  QStringList columns(const QString& table) override;
  bool hasIndex(const QString& name) override;
  QString damage(IntegrityCheck depth) override;
  std::optional<int> schemaVersion() override;
  void setSchemaVersion(int version) override;
  QString rowVersion() const override { return QString(); }
  bool canSetIndexesAside() const override { return true; }
  bool guardsReadOnlyItself() const override { return false; }
  bool logsInWithRoles() const override { return false; }
  bool prefersManyRowsPerStatement() const override { return false; }
  QString givenCounterWords() const override { return QString(); }
  QString writeProblem() override;
  void snapshotInto(const QString& target) override;
  void setLargeSorts(bool on) override;

 private:
  SqliteEngine(sqlite3* handle, const QString& path);
  sqlite3_stmt* cached(const QString& sql);
  void finalizeCache();
  static void countRowChange(void* self, int operation, const char* database, const char* table, long long rowId);

  sqlite3* handle_;
  QString path_;
  std::unordered_map<QString, sqlite3_stmt*> cache_;
  std::unordered_map<std::string, quint64> writes_;  // rows changed by this connection, by table
};
