#include "platform/sqlite_engine.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>
#include <sqlite3.h>

#include "platform/jet_like.h"
#include "platform/safe_file.h"

namespace {

// PRAGMA application_id of every book: "NBRL".
constexpr int kBookMarker = 0x4E42524C;
// Two programs on one shared book wait this long for each other's writes.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

// A wait for another program that ran out is said in words the user can act on.
QString engineMessage(sqlite3* handle) {
  if ((sqlite3_errcode(handle) & 0xff) == SQLITE_BUSY)
    return QStringLiteral(
               "ほかのプログラムがアドレス帳に書き込んでいるため、%1 秒待っても読み書きできませんでした。"
               "しばらくしてから、もう一度お試しください。")
        .arg(kBusyTimeoutMs / 1000);
  return QString::fromUtf8(sqlite3_errmsg(handle));
}

Database::WaitObserver& waitObserver() {
  static Database::WaitObserver observer;
  return observer;
}

// Instead of the engine's own timeout: the same limit, and the observer told while it lasts.
int waitForOtherProgram(void*, int attempt) {
  thread_local QElapsedTimer waited;
  if (attempt == 0) waited.start();
  const qint64 elapsed = waited.elapsed();
  if (elapsed >= kBusyTimeoutMs) return 0;
  if (waitObserver()) waitObserver()(int(elapsed));
  constexpr useconds_t kFirstPollsUs = 2000, kLaterPollsUs = 20000;
  ::usleep(attempt < 10 ? kFirstPollsUs : kLaterPollsUs);
  return 1;
}

void waitForOthers(sqlite3* handle, bool wait) {
  sqlite3_busy_handler(handle, wait ? waitForOtherProgram : nullptr, nullptr);
}

sqlite3_stmt* prepare(sqlite3* handle, const QString& sql, unsigned flags) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare16_v3(handle, sql.utf16(), int(sql.size() * sizeof(char16_t)), flags, &stmt, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt);
    throw DbError(engineMessage(handle));
  }
  return stmt;
}

// A prepared statement for the length of one call: owned, or lent by the connection's cache
// and reset for the next caller.
class Statement {
 public:
  Statement(sqlite3* handle, const QString& sql) : handle_(handle), stmt_(prepare(handle, sql, 0)), owned_(true) {}
  Statement(sqlite3* handle, sqlite3_stmt* cached) : handle_(handle), stmt_(cached), owned_(false) {}
  ~Statement() {
    if (owned_) {
      sqlite3_finalize(stmt_);
    } else {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind(const QVariantList& values) {
    if (values.size() != sqlite3_bind_parameter_count(stmt_)) throw DbError(QStringLiteral("parameter count mismatch"));
    for (int i = 0; i < values.size(); ++i) bindOne(i + 1, values[i]);
  }

  // True while a row is ready.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DbError(engineMessage(handle_));
  }

  int columnCount() const { return sqlite3_column_count(stmt_); }

  QVariant column(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
      case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, i));
      case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)), sqlite3_column_bytes(stmt_, i)));
      case SQLITE_TEXT: {
        const auto* text = static_cast<const QChar*>(sqlite3_column_text16(stmt_, i));
        return QVariant(QString(text, sqlite3_column_bytes16(stmt_, i) / 2));
      }
      default:
        return QVariant();
    }
  }

 private:
  void bindOne(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    if (value.isNull() && value.typeId() != QMetaType::QString) {
      rc = sqlite3_bind_null(stmt_, index);
    } else {
      switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
          rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
          break;
        case QMetaType::Double:
          rc = sqlite3_bind_double(stmt_, index, value.toDouble());
          break;
        case QMetaType::QByteArray: {
          const QByteArray bytes = value.toByteArray();
          rc = sqlite3_bind_blob(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
          break;
        }
        default: {
          // An empty text stays a text: the program stores "" on purpose in a few places.
          const QString text = value.toString();
          const void* data = text.isNull() ? static_cast<const void*>(u"") : text.utf16();
          rc = sqlite3_bind_text16(stmt_, index, data, int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        }
      }
    }
    if (rc != SQLITE_OK) throw DbError(engineMessage(handle_));
  }

  sqlite3* handle_;
  sqlite3_stmt* stmt_ = nullptr;
  bool owned_;
};

QByteArray fileDigest(const QByteArray& salt, const QString& password) {
  const QByteArray utf8 = password.toUtf8();
  QByteArray digest(kDigestBytes, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), kDigestBytes,
                     reinterpret_cast<const unsigned char*>(utf8.constData()), utf8.size(),
                     reinterpret_cast<const unsigned char*>(salt.constData()), salt.size());
  return digest;
}

void ensureSodium() {
  if (sodium_init() < 0) throw DbError(QStringLiteral("libsodium could not start"));
}

// The engine's memory statistics take a lock on every allocation, which costs a sort of
// 100,000 rows about a fifth of its time; the program never reads them.
void configureEngineOnce() {
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

// The usual settings: the lists scan the whole book on every refill, which the engine's small
// default cache would read from the system each time, and a statement that changes many rows
// inside a transaction (a group rename's updates) keeps an undo copy of the pages it changes,
// which past 64 KiB would go to a temporary file. For a large sort, a small cache (each sorted
// run fits the processor's cache), temporary files (the engine reads memory-held temporary data
// back in small pieces) and a second thread.
void applySettings(sqlite3* handle, bool forLargeSorts) {
  static constexpr std::array<const char*, 3> kUsual{"PRAGMA cache_size = -32768", "PRAGMA temp_store = MEMORY",
                                                     "PRAGMA threads = 0"};
  static constexpr std::array<const char*, 3> kLargeSorts{"PRAGMA cache_size = -4096", "PRAGMA temp_store = FILE",
                                                          "PRAGMA threads = 2"};
  for (const char* pragma : forLargeSorts ? kLargeSorts : kUsual)
    sqlite3_exec(handle, pragma, nullptr, nullptr, nullptr);
}

sqlite3* openHandle(const QString& path, int flags) {
  configureEngineOnce();
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(handle);
    return nullptr;
  }
  waitForOthers(handle, true);
  sqlite3_extended_result_codes(handle, 1);
  applySettings(handle, false);
  return handle;
}

// A full disk is told as such; the engine says only "disk I/O error" when a write was refused.
QString copyFailure(sqlite3* copy, int rc) {
  const int error = sqlite3_system_errno(copy);
  if (rc == SQLITE_FULL || error == ENOSPC || error == EDQUOT || error == EFBIG)
    return safe_file::describeErrno(ENOSPC);
  return engineMessage(copy);
}

// Checks the marker and the password record of a freshly opened handle.
Database::OpenError checkBook(sqlite3* handle, const QString& filePassword) {
  try {
    Statement marker(handle, QStringLiteral("PRAGMA application_id"));
    if (!marker.step() || marker.column(0).toInt() != kBookMarker) return Database::OpenError::NotABook;
    Statement record(handle, QStringLiteral("SELECT salt, digest FROM nubrelo_file_password"));
    if (!record.step()) return Database::OpenError::NotABook;
    const QByteArray salt = record.column(0).toByteArray();
    const QByteArray digest = record.column(1).toByteArray();
    const QByteArray expected = fileDigest(salt, filePassword);
    if (digest.size() != expected.size() ||
        sodium_memcmp(digest.constData(), expected.constData(), size_t(expected.size())) != 0)
      return Database::OpenError::WrongPassword;
  } catch (const DbError&) {
    const int code = sqlite3_errcode(handle) & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_ERROR ? Database::OpenError::NotABook
                                                         : Database::OpenError::Unreadable;
  }
  if (sqlite3_db_readonly(handle, "main") == 1) return Database::OpenError::ReadOnly;
  return Database::OpenError::None;
}

class StatementRow : public Row {
 public:
  explicit StatementRow(const Statement& statement) : statement_(statement) {}
  QVariant value(int column) const override { return statement_.column(column); }

 private:
  const Statement& statement_;
};

}  // namespace

void SqliteEngine::setWaitObserver(Database::WaitObserver observer) { waitObserver() = std::move(observer); }

std::unique_ptr<SqliteEngine> SqliteEngine::open(const QString& path, const QString& filePassword,
                                                 Database::OpenError& error) {
  ensureSodium();
  const QFileInfo info(path);
  error = path.isEmpty() || !info.exists() ? Database::OpenError::Missing
          : !info.isFile()                 ? Database::OpenError::NotABook
                                           : Database::OpenError::None;
  if (error != Database::OpenError::None) return nullptr;
  sqlite3* handle = openHandle(path, SQLITE_OPEN_READWRITE);
  if (!handle) {
    error = Database::OpenError::Unreadable;
    return nullptr;
  }
  error = checkBook(handle, filePassword);
  if (error != Database::OpenError::None) {
    sqlite3_close(handle);
    return nullptr;
  }
  jet::registerFunctions(handle);
  return std::unique_ptr<SqliteEngine>(new SqliteEngine(handle, info.absoluteFilePath()));
}

SqliteEngine::SqliteEngine(sqlite3* handle, const QString& path) : handle_(handle), path_(path) {
  sqlite3_update_hook(handle_, countRowChange, this);
}

SqliteEngine::~SqliteEngine() {
  finalizeCache();
  sqlite3_close_v2(handle_);
}

// Statements are kept prepared: the windows run the same few texts over and over, often in
// loops of thousands of rows.
sqlite3_stmt* SqliteEngine::cached(const QString& sql) {
  if (auto it = cache_.find(sql); it != cache_.end()) return it->second;
  constexpr size_t kCacheSize = 64;
  if (cache_.size() >= kCacheSize) finalizeCache();
  sqlite3_stmt* stmt = prepare(handle_, sql, SQLITE_PREPARE_PERSISTENT);
  cache_.emplace(sql, stmt);
  return stmt;
}

void SqliteEngine::finalizeCache() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  cache_.clear();
}

void SqliteEngine::execute(const QString& sql, const QVariantList& values) {
  Statement statement(handle_, cached(sql));
  statement.bind(values);
  while (statement.step()) {
  }
}

Recordset SqliteEngine::readAll(const QString& sql, const QVariantList& values) {
  Statement statement(handle_, cached(sql));
  statement.bind(values);
  Recordset result;
  result.columns_ = statement.columnCount();
  while (statement.step()) {
    for (int i = 0; i < result.columns_; ++i) result.cells_.push_back(statement.column(i));
    ++result.rows_;
  }
  return result;
}

bool SqliteEngine::forEachRow(const QString& sql, const QVariantList& values,
                              const std::function<bool(const Row&)>& visit) {
  Statement statement(handle_, sql);
  statement.bind(values);
  const StatementRow row(statement);
  while (statement.step())
    if (!visit(row)) return false;
  return true;
}

qint64 SqliteEngine::lastInsertId() { return sqlite3_last_insert_rowid(handle_); }

bool SqliteEngine::inTransaction() const { return !sqlite3_get_autocommit(handle_); }

// IMMEDIATE takes the write lock at once.
void SqliteEngine::beginWriting() { execute(QStringLiteral("BEGIN IMMEDIATE"), {}); }

void SqliteEngine::countRowChange(void* self, int, const char*, const char* table, long long) {
  ++static_cast<SqliteEngine*>(self)->writes_[table];
}

ChangeMark SqliteEngine::changeMark(const QString& table) {
  ChangeMark mark;
  mark.dataVersion = readAll(QStringLiteral("PRAGMA data_version"), {}).Fields(0).toLongLong();
  if (const auto found = writes_.find(table.toStdString()); found != writes_.end()) mark.writes = found->second;
  // A DELETE without WHERE may empty a table without reporting each row; the last row tells
  // that without counting them all.
  mark.lastRow = readAll(QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(table), {}).Fields(0).toLongLong();
  return mark;
}

QStringList SqliteEngine::columns(const QString& table) {
  QStringList names;
  for (Recordset rs = readAll(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}); !rs.Eof();
       rs.MoveNext())
    names << rs.text(0);
  return names;
}

bool SqliteEngine::hasIndex(const QString& name) {
  return !readAll(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"), {name}).Eof();
}

QString SqliteEngine::damage(IntegrityCheck depth) {
  const QString result = readAll(depth == IntegrityCheck::Quick ? QStringLiteral("PRAGMA quick_check(1)")
                                                                : QStringLiteral("PRAGMA integrity_check(1)"),
                                 {})
                             .text(0);
  return result == QLatin1String("ok") ? QString() : result;
}

std::optional<int> SqliteEngine::schemaVersion() {
  return readAll(QStringLiteral("PRAGMA user_version"), {}).Fields(0).toInt();
}

// A pragma takes no bound value; the number is the program's own.
void SqliteEngine::setSchemaVersion(int version) {
  execute(QStringLiteral("PRAGMA user_version = %1").arg(version), {});
}

QString SqliteEngine::writeProblem() {
  // A change of the header's own marker to itself, never committed: the engine still has to
  // make its journal and write a page to it, which is what a full disk or a folder without write
  // permission refuses. Another program's lock is not waited for.
  waitForOthers(handle_, false);
  int rc = sqlite3_exec(handle_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    const QByteArray mark = "PRAGMA application_id = " + QByteArray::number(kBookMarker);
    rc = sqlite3_exec(handle_, mark.constData(), nullptr, nullptr, nullptr);
  }
  const int error = sqlite3_system_errno(handle_);
  const QString message = engineMessage(handle_);
  if (!sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
  waitForOthers(handle_, true);
  if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return QString();
  if ((rc & 0xff) == SQLITE_FULL || error == ENOSPC || error == EDQUOT || error == EFBIG)
    return safe_file::describeErrno(ENOSPC);
  return QStringLiteral("書き込みが許可されていません（%1）。").arg(message);
}

void SqliteEngine::snapshotInto(const QString& target) {
  sqlite3* copy = openHandle(target, SQLITE_OPEN_READWRITE);
  if (!copy) throw DbError(QStringLiteral("cannot open ") + target);
  // The copy is checked and synced by the caller before it is used, so it needs no journal.
  sqlite3_exec(copy, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
  QString failure;
  try {
    // One read transaction around the whole copy (its first read waits for a writer through the
    // busy timeout): a writer elsewhere lands wholly before or after the snapshot.
    execute(QStringLiteral("BEGIN"), {});
    readAll(QStringLiteral("SELECT count(*) FROM sqlite_schema"), {});
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", handle_, "main");
    const int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(copy);
    if (backup) sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) failure = copyFailure(copy, rc);
    execute(QStringLiteral("COMMIT"), {});
  } catch (const DbError& error) {
    failure = error.message();
    if (!sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_close(copy);
  if (!failure.isEmpty()) throw DbError(failure);
}

void SqliteEngine::createFile(const QString& path, const QString& filePassword) {
  ensureSodium();
  // The file is made here, private and exclusively, so the engine never creates it with the
  // folder's default permissions nor opens something planted under the name.
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw DbError(QStringLiteral("cannot create %1: %2").arg(path, safe_file::describeErrno(errno)));
  ::close(fd);
  sqlite3* handle = openHandle(path, SQLITE_OPEN_READWRITE);
  if (!handle) throw DbError(QStringLiteral("cannot create ") + path);
  QByteArray salt(kSaltBytes, '\0');
  randombytes_buf(salt.data(), size_t(salt.size()));
  try {
    // UTF-16 storage: the program's texts, bound values and the reading collation need no
    // conversion.
    const QString setup[] = {
        QStringLiteral("PRAGMA encoding = 'UTF-16le'"), QStringLiteral("PRAGMA application_id = %1").arg(kBookMarker),
        QStringLiteral("CREATE TABLE nubrelo_file_password (salt BLOB NOT NULL, digest BLOB NOT NULL)")};
    for (const QString& sql : setup) {
      Statement statement(handle, sql);
      while (statement.step()) {
      }
    }
    Statement insert(handle, QStringLiteral("INSERT INTO nubrelo_file_password (salt, digest) VALUES (?, ?)"));
    insert.bind({salt, fileDigest(salt, filePassword)});
    insert.step();
  } catch (...) {
    sqlite3_close(handle);
    throw;
  }
  sqlite3_close(handle);
}

void SqliteEngine::setLargeSorts(bool on) { applySettings(handle_, on); }
