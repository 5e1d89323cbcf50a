#include "platform/database.h"

#include "platform/pg_engine.h"
#include "platform/sqlite_engine.h"

namespace {

constexpr char kDefaultFilePassword[] = "Nb7kQ2xW9p";

quint64 nextOpening() {
  static quint64 openings = 0;
  return ++openings;
}

}  // namespace

void Database::setWaitObserver(WaitObserver observer) { SqliteEngine::setWaitObserver(std::move(observer)); }

Database::Database() = default;

Database::~Database() { close(); }

Database::OpenError Database::open(const QString& path, const QString& filePassword) {
  OpenError error = OpenError::None;
  std::unique_ptr<SqliteEngine> engine = SqliteEngine::open(path, filePassword, error);
  if (engine) use(std::move(engine));
  return error;
}

void Database::openServer(std::unique_ptr<pg::Connection> connection) {
  use(std::make_unique<PgEngine>(std::move(connection)));
}

void Database::use(std::unique_ptr<Engine> engine) {
  close();
  engine_ = std::move(engine);
  opening_ = nextOpening();
}

void Database::close() { engine_.reset(); }

Engine& Database::engine() const {
  if (!engine_) throw DbError(QStringLiteral("no database is open"));
  return *engine_;
}

pg::Connection* Database::server() const {
  const auto* server = dynamic_cast<const PgEngine*>(engine_.get());
  return server ? &server->connection() : nullptr;
}

sqlite3* Database::handle() const {
  const auto* file = dynamic_cast<const SqliteEngine*>(engine_.get());
  return file ? file->handle() : nullptr;
}

void Database::execute(const QString& sql, const QVariantList& values) { engine().execute(sql, values); }

Recordset Database::openRecordset(const QString& sql, const QVariantList& values) {
  return engine().readAll(sql, values);
}

bool Database::forEachRow(const QString& sql, const QVariantList& values,
                          const std::function<bool(const Row&)>& visit) {
  return engine().forEachRow(sql, values, visit);
}

Database::ChangeMark Database::changeMark(const QString& table) {
  ChangeMark mark = engine().changeMark(table);
  mark.opening = opening_;
  return mark;
}

qint64 Database::lastInsertRowId() { return engine_ ? engine_->lastInsertId() : 0; }

QString Database::writeProblem() { return engine_ ? engine_->writeProblem() : QString(); }

void Database::snapshotInto(const QString& target) { engine().snapshotInto(target); }

void Database::createFile(const QString& path, const QString& filePassword) {
  SqliteEngine::createFile(path, filePassword);
}

Database::LargeSorts::LargeSorts(Database& db) : engine_(db.engine_.get()) {
  if (engine_) engine_->setLargeSorts(true);
}

Database::LargeSorts::~LargeSorts() {
  if (engine_) engine_->setLargeSorts(false);
}

Database::Transaction::Transaction(Database& db)
    // Inside another transaction this one is part of it: the outer one commits or rolls back.
    : db_(db), done_(db.engine_ && db.engine_->inTransaction()) {
  if (!done_) db_.engine().beginWriting();
}

Database::Transaction::~Transaction() {
  if (done_) return;
  try {
    db_.execute(QStringLiteral("ROLLBACK"));
  } catch (const DbError&) {
    // The engine already rolled back (it does so on some errors); nothing is left to undo.
  }
}

void Database::Transaction::commit() {
  if (done_) return;
  db_.execute(QStringLiteral("COMMIT"));
  done_ = true;
}

QString describe(Database::OpenError error) {
  switch (error) {
    case Database::OpenError::None:
      return QString();
    case Database::OpenError::Missing:
      return QStringLiteral("アドレス帳のファイルが見つかりません。");
    case Database::OpenError::NotABook:
      return QStringLiteral("このファイルはNubreloのアドレス帳ではありません。");
    case Database::OpenError::WrongPassword:
      return QStringLiteral("アドレス帳ファイルのパスワードが一致しません。");
    case Database::OpenError::ReadOnly:
      return QStringLiteral("アドレス帳のファイルに書き込めません。");
    case Database::OpenError::Unreadable:
      return QStringLiteral("アドレス帳のファイルを読み込めません。");
  }
  return QString();
}

QString bookFilePassword() {
  const QString configured = qEnvironmentVariable("NUBRELO_BOOK_PASSWORD");
  return configured.isEmpty() ? QString::fromLatin1(kDefaultFilePassword) : configured;
}
