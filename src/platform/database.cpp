#include "platform/database.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <numeric>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>
#include <sqlite3.h>

#include "platform/jet_like.h"
#include "platform/pg_connection.h"
#include "platform/safe_file.h"

namespace {

// PRAGMA application_id of every book: "NBRL".
constexpr int kBookMarker = 0x4E42524C;
// Two programs on one shared book wait this long for each other's writes.
constexpr int kBusyTimeoutMs = 10000;
constexpr char kDefaultFilePassword[] = "Nb7kQ2xW9p";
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

void callTextFunction(sqlite3_context* context, int count, sqlite3_value** values) {
  QStringList arguments;
  arguments.reserve(count);
  for (int i = 0; i < count; ++i) {
    if (sqlite3_value_type(values[i]) == SQLITE_NULL) {
      sqlite3_result_null(context);
      return;
    }
    const void* text = sqlite3_value_text16(values[i]);
    arguments << QString(static_cast<const QChar*>(text), sqlite3_value_bytes16(values[i]) / qsizetype(sizeof(QChar)));
  }
  try {
    const QString result = (*static_cast<const Database::TextFunction*>(sqlite3_user_data(context)))(arguments);
    sqlite3_result_text16(context, result.utf16(), int(result.size() * qsizetype(sizeof(QChar))), SQLITE_TRANSIENT);
  } catch (const std::exception& error) {
    sqlite3_result_error(context, error.what(), -1);
  }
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

// The server's placeholders for SQLite's: ?N becomes $N, a bare ? the next number after the
// highest so far, as SQLite counts them. Texts in quotes are left alone.
QString serverStatement(const QString& sql) {
  QString result;
  result.reserve(sql.size() + 8);
  int highest = 0;
  QChar quote;
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      result += c;
    } else if (c == u'\'' || c == u'"') {
      quote = c;
      result += c;
    } else if (c == u'?') {
      qsizetype end = i + 1;
      while (end < sql.size() && sql[end].isDigit()) ++end;
      const int number = end > i + 1 ? sql.mid(i + 1, end - i - 1).toInt() : highest + 1;
      highest = qMax(highest, number);
      result += QLatin1Char('$') + QString::number(number);
      i = end - 1;
    } else {
      result += c;
    }
  }
  return result;
}

quint64 nextOpening() {
  static quint64 openings = 0;
  return ++openings;
}

}  // namespace

void Database::setWaitObserver(WaitObserver observer) { waitObserver() = std::move(observer); }

DbError::DbError(const QString& message) : std::runtime_error(message.toStdString()) {}

void Recordset::sortByReading(const std::vector<int>& columns) {
  struct Key {
    bool null;
    QString folded;
  };
  const auto rowCount = size_t(rows_);
  std::vector<Key> keys;
  keys.reserve(rowCount * columns.size());
  for (size_t row = 0; row < rowCount; ++row)
    for (const int column : columns) {
      const QVariant& cell = cells_[row * size_t(columns_) + size_t(column)];
      keys.push_back({cell.isNull(), cell.isNull() ? QString() : jet::fold(cell.toString())});
    }
  std::vector<size_t> order(rowCount);
  std::iota(order.begin(), order.end(), size_t(0));
  const size_t width = columns.size();
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (size_t k = 0; k < width; ++k) {
      const Key& x = keys[a * width + k];
      const Key& y = keys[b * width + k];
      if (x.null != y.null) return x.null;
      const int compared = QStringView(x.folded).compare(QStringView(y.folded));
      if (compared != 0) return compared < 0;
    }
    return false;
  });
  std::vector<QVariant> sorted;
  sorted.reserve(cells_.size());
  for (const size_t row : order)
    for (int column = 0; column < columns_; ++column)
      sorted.push_back(std::move(cells_[row * size_t(columns_) + size_t(column)]));
  cells_ = std::move(sorted);
  position_ = 0;
}

void Recordset::keepRows(const std::function<bool(const Recordset& rows, qsizetype row)>& keep) {
  std::vector<QVariant> kept;
  qsizetype keptRows = 0;
  for (qsizetype row = 0; row < rows_; ++row) {
    if (!keep(*this, row)) continue;
    const auto first = cells_.begin() + row * columns_;
    kept.insert(kept.end(), std::make_move_iterator(first), std::make_move_iterator(first + columns_));
    ++keptRows;
  }
  cells_ = std::move(kept);
  rows_ = keptRows;
  position_ = 0;
}

const QVariant& Recordset::Fields(int i) const {
  static const QVariant kNone;
  if (Eof() || i < 0 || i >= columns_) return kNone;
  return cells_[size_t(position_ * columns_ + i)];
}

const QVariant& Recordset::at(qsizetype row, int i) const {
  static const QVariant kNone;
  if (row < 0 || row >= rows_ || i < 0 || i >= columns_) return kNone;
  return cells_[size_t(row * columns_ + i)];
}

namespace {

class StatementRow : public Row {
 public:
  explicit StatementRow(const Statement& statement) : statement_(statement) {}
  QVariant value(int column) const override { return statement_.column(column); }

 private:
  const Statement& statement_;
};

class RecordsetRow : public Row {
 public:
  explicit RecordsetRow(const Recordset& rows) : rows_(rows) {}
  QVariant value(int column) const override { return rows_.at(index, column); }
  qsizetype index = 0;

 private:
  const Recordset& rows_;
};

}  // namespace

Database::Database() = default;

Database::~Database() { close(); }

Database::OpenError Database::open(const QString& path, const QString& filePassword) {
  ensureSodium();
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return OpenError::Missing;
  if (!info.isFile()) return OpenError::NotABook;
  sqlite3* handle = openHandle(path, SQLITE_OPEN_READWRITE);
  if (!handle) return OpenError::Unreadable;
  const OpenError error = checkBook(handle, filePassword);
  if (error != OpenError::None) {
    sqlite3_close(handle);
    return error;
  }
  jet::registerFunctions(handle);
  close();
  handle_ = handle;
  path_ = info.absoluteFilePath();
  opening_ = nextOpening();
  writes_.clear();
  functions_.clear();
  sqlite3_update_hook(handle_, countRowChange, this);
  return OpenError::None;
}

void Database::openServer(std::unique_ptr<pg::Connection> connection) {
  close();
  server_ = std::move(connection);
  path_ = server_->url();
  opening_ = nextOpening();
  writes_.clear();
}

// Statements are kept prepared: the windows run the same few texts over and over, often in
// loops of thousands of rows.
sqlite3_stmt* Database::cached(const QString& sql) {
  if (auto it = cache_.find(sql); it != cache_.end()) return it->second;
  constexpr size_t kCacheSize = 64;
  if (cache_.size() >= kCacheSize) finalizeCache();
  sqlite3_stmt* stmt = prepare(handle_, sql, SQLITE_PREPARE_PERSISTENT);
  cache_.emplace(sql, stmt);
  return stmt;
}

void Database::finalizeCache() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  cache_.clear();
}

void Database::close() {
  server_.reset();
  path_.clear();
  if (!handle_) return;
  finalizeCache();
  sqlite3_close_v2(handle_);
  handle_ = nullptr;
  path_.clear();
}

void Database::execute(const QString& sql, const QVariantList& values) {
  if (server_) return server_->execute(serverStatement(sql), values);
  if (!handle_) throw DbError(QStringLiteral("no database is open"));
  Statement statement(handle_, cached(sql));
  statement.bind(values);
  while (statement.step()) {
  }
}

Recordset Database::openRecordset(const QString& sql, const QVariantList& values) {
  if (server_) return server_->openRecordset(serverStatement(sql), values);
  if (!handle_) throw DbError(QStringLiteral("no database is open"));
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

bool Database::forEachRow(const QString& sql, const QVariantList& values,
                          const std::function<bool(const Row&)>& visit) {
  if (server_) {
    const Recordset rows = server_->openRecordset(serverStatement(sql), values);
    RecordsetRow row(rows);
    for (; row.index < rows.RecordCount(); ++row.index)
      if (!visit(row)) return false;
    return true;
  }
  if (!handle_) throw DbError(QStringLiteral("no database is open"));
  Statement statement(handle_, sql);
  statement.bind(values);
  const StatementRow row(statement);
  while (statement.step())
    if (!visit(row)) return false;
  return true;
}

void Database::countRowChange(void* self, int, const char*, const char* table, long long) {
  ++static_cast<Database*>(self)->writes_[table];
}

Database::ChangeMark Database::changeMark(const QString& table) {
  ChangeMark mark;
  mark.opening = opening_;
  if (server_) {
    mark.dataVersion = server_->changeCount(table);
    return mark;
  }
  mark.dataVersion = openRecordset(QStringLiteral("PRAGMA data_version")).Fields(0).toLongLong();
  if (const auto found = writes_.find(table.toStdString()); found != writes_.end()) mark.writes = found->second;
  // A DELETE without WHERE may empty a table without reporting each row; the last row tells
  // that without counting them all.
  mark.lastRow = openRecordset(QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(table)).Fields(0).toLongLong();
  return mark;
}

qint64 Database::lastInsertRowId() {
  if (server_) return server_->openRecordset(QStringLiteral("SELECT lastval()")).Fields(0).toLongLong();
  return handle_ ? sqlite3_last_insert_rowid(handle_) : 0;
}

bool Database::inTransaction() const {
  if (server_) return server_->inTransaction();
  return handle_ && !sqlite3_get_autocommit(handle_);
}

QString Database::writeProblem() {
  if (!handle_) return QString();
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

void Database::snapshotInto(const QString& target) {
  if (!handle_) throw DbError(QStringLiteral("no book file is open"));
  sqlite3* copy = openHandle(target, SQLITE_OPEN_READWRITE);
  if (!copy) throw DbError(QStringLiteral("cannot open ") + target);
  // The copy is checked and synced by the caller before it is used, so it needs no journal.
  sqlite3_exec(copy, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
  QString failure;
  try {
    // One read transaction around the whole copy (its first read waits for a writer through the
    // busy timeout): a writer elsewhere lands wholly before or after the snapshot.
    execute(QStringLiteral("BEGIN"));
    openRecordset(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", handle_, "main");
    const int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(copy);
    if (backup) sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) failure = copyFailure(copy, rc);
    execute(QStringLiteral("COMMIT"));
  } catch (const DbError& error) {
    failure = error.message();
    if (!sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_close(copy);
  if (!failure.isEmpty()) throw DbError(failure);
}

void Database::createFile(const QString& path, const QString& filePassword) {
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

void Database::defineTextFunction(const char* name, int arguments, const TextFunction& fn) {
  if (!handle_ || !functions_.insert(name).second) return;
  const int rc = sqlite3_create_function_v2(
      handle_, name, arguments, SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, new TextFunction(fn),
      callTextFunction, nullptr, nullptr, [](void* defined) { delete static_cast<TextFunction*>(defined); });
  if (rc == SQLITE_OK) return;
  functions_.erase(name);
  throw DbError(QStringLiteral("cannot define %1: %2").arg(QString::fromUtf8(name), engineMessage(handle_)));
}

Database::LargeSorts::LargeSorts(Database& db) : handle_(db.handle_) {
  if (handle_) applySettings(handle_, true);
}

Database::LargeSorts::~LargeSorts() {
  if (handle_) applySettings(handle_, false);
}

Database::Transaction::Transaction(Database& db)
    // Inside another transaction this one is part of it: the outer one commits or rolls back.
    : db_(db), done_(db.inTransaction()) {
  if (done_) return;
  // IMMEDIATE takes the write lock at once, so two programs on one book queue up here instead of
  // failing half way; on a server the book's own lock does the same.
  if (db_.server_)
    db_.server_->beginExclusive();
  else
    db_.execute(QStringLiteral("BEGIN IMMEDIATE"));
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
