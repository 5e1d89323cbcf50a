#include "bare_sqlite.h"

#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

#include "platform/jet_like.h"

namespace bench {

namespace {

constexpr int kBusyTimeoutMs = 10000;

[[noreturn]] void fail(sqlite3* handle, const char* what) {
  throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(handle));
}

}  // namespace

BareConnection::BareConnection(const QString& path) {
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string message = handle_ ? sqlite3_errmsg(handle_) : "out of memory";
    sqlite3_close(handle_);
    throw std::runtime_error("cannot open " + path.toStdString() + ": " + message);
  }
  sqlite3_busy_timeout(handle_, kBusyTimeoutMs);
  jet::registerFunctions(handle_);
}

BareConnection::~BareConnection() { sqlite3_close_v2(handle_); }

void BareConnection::execute(const QString& sql) {
  BareStatement statement(handle_, sql);
  while (statement.step()) {
  }
}

int BareConnection::readAll(const QString& sql, const QVariantList& values) {
  BareStatement statement(handle_, sql);
  statement.bind(values);
  int rows = 0;
  while (statement.step()) {
    statement.touchColumns();
    ++rows;
  }
  return rows;
}

int BareConnection::changes() const { return sqlite3_changes(handle_); }

BareStatement::BareStatement(sqlite3* handle, const QString& sql) : handle_(handle) {
  check(sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * sizeof(char16_t)), &stmt_, nullptr));
}

BareStatement::~BareStatement() { sqlite3_finalize(stmt_); }

void BareStatement::bind(const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) bindOne(i + 1, values[i]);
}

void BareStatement::bindOne(int index, const QVariant& value) {
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString();
    check(sqlite3_bind_text16(stmt_, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT));
  } else {
    check(sqlite3_bind_int64(stmt_, index, value.toLongLong()));
  }
}

bool BareStatement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(handle_, "step");
}

void BareStatement::touchColumns() {
  const int columns = sqlite3_column_count(stmt_);
  for (int i = 0; i < columns; ++i) {
    if (sqlite3_column_text16(stmt_, i)) bytesRead_ += sqlite3_column_bytes16(stmt_, i);
  }
}

QString BareStatement::text(int column) const {
  const auto* utf16 = static_cast<const QChar*>(sqlite3_column_text16(stmt_, column));
  return QString(utf16, sqlite3_column_bytes16(stmt_, column) / 2);
}

void BareStatement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

void BareStatement::run(const QVariantList& values) {
  bind(values);
  while (step()) {
  }
  reset();
}

void BareStatement::check(int rc) const {
  if (rc != SQLITE_OK) fail(handle_, "statement");
}

}  // namespace bench
