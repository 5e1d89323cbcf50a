#include "platform/pg_connection.h"

#include <QUrl>
#include <QUrlQuery>
#include <libpq-fe.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace pg {

namespace {

const QString kScheme = QStringLiteral("postgresql://");

// Type OIDs of the server's built-in types that are not read as text.
constexpr Oid kBool = 16;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

ParsedUrl refused(const QString& reason) { return {{}, reason}; }

QVariant cell(const PGresult* result, int row, int column, Oid type) {
  if (PQgetisnull(result, row, column)) return QVariant();
  const char* value = PQgetvalue(result, row, column);
  switch (type) {
    case kBool:  // a number, as the local engine gives a flag
      return QVariant(qlonglong(value[0] == 't'));
    case kInt2:
    case kInt4:
    case kInt8:
      return QVariant(qlonglong(std::strtoll(value, nullptr, 10)));
    case kFloat4:
    case kFloat8:
    case kNumeric:
      return QVariant(std::strtod(value, nullptr));
    default:
      return QVariant(QString::fromUtf8(value, PQgetlength(result, row, column)));
  }
}

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

QString trimmed(const char* message) { return QString::fromUtf8(message).trimmed(); }

// The one setting a URL may carry after the name: how strictly TLS is asked for. Weaker modes
// than libpq's own default are refused, so a URL can only make the connection safer.
ParsedUrl sslmodeOf(const QUrl& url) {
  if (!url.hasQuery()) return {};
  const QStringList modes = {QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
  const QUrlQuery query(url);
  const auto items = query.queryItems(QUrl::FullyDecoded);
  if (items.size() != 1 || items.front().first != QLatin1String("sslmode") || !modes.contains(items.front().second))
    return refused(
        QStringLiteral("URLのデータベース名の後に「?」で書けるのは「sslmode=require」「sslmode=verify-ca」"
                       "「sslmode=verify-full」のどれか一つだけです。"));
  ParsedUrl parsed;
  parsed.address.sslmode = items.front().second;
  return parsed;
}

// SQLSTATEs of a statement that ended at a time limit.
constexpr char kLockNotAvailable[] = "55P03";
constexpr char kQueryCanceled[] = "57014";

// The limits as server settings. They are set after each login (a reconnection too) rather than
// given in the start-up message, which a connection pooler or proxy may refuse or mishandle.
QByteArray timeLimits() {
  return QStringLiteral("SET lock_timeout = '%1s'; SET statement_timeout = '%2s'")
      .arg(kLockTimeoutSeconds)
      .arg(kStatementTimeoutSeconds)
      .toLatin1();
}

}  // namespace

bool isPostgresUrl(const QString& text) { return text.startsWith(kScheme, Qt::CaseInsensitive); }

ParsedUrl parseUrl(const QString& text) {
  const QString form = QStringLiteral("「postgresql://ホスト名[:ポート番号]/データベース名」の形で書いてください。");
  if (!isPostgresUrl(text)) return refused(form);
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid()) return refused(QStringLiteral("URLとして読めません。") + form);
  if (text.contains(QLatin1Char('@')) || !url.userInfo().isEmpty())
    return refused(QStringLiteral(
        "URLに利用者名やパスワードは書けません。ユーザー名とパスワードは「共有設定」に入れてください。"));
  if (url.host().isEmpty()) return refused(QStringLiteral("URLにホスト名がありません。") + form);
  if (url.port(-1) == 0) return refused(QStringLiteral("ポート番号が正しくありません。"));
  if (url.hasFragment()) return refused(QStringLiteral("URLのデータベース名の後に「#」は書けません。"));
  const QString database = url.path(QUrl::FullyDecoded).mid(1);
  if (database.isEmpty()) return refused(QStringLiteral("URLにデータベース名がありません。") + form);
  if (database.contains(QLatin1Char('/'))) return refused(QStringLiteral("データベース名に「/」は使えません。"));
  const ParsedUrl tls = sslmodeOf(url);
  if (!tls.error.isEmpty()) return tls;
  return {{url.host(QUrl::FullyDecoded), qMax(url.port(0), 0), database, tls.address.sslmode}, QString()};
}

Connection::Connection(const ServerAddress& address, const QString& user, const QString& password)
    : sslmode_(address.sslmode) {
  std::vector<std::pair<const char*, QByteArray>> settings = {
      {"host", address.host.toUtf8()}, {"dbname", address.database.toUtf8()}, {"client_encoding", "UTF8"},
      {"connect_timeout", "10"},       {"application_name", "nubrelo"},
  };
  if (!address.sslmode.isEmpty()) settings.emplace_back("sslmode", address.sslmode.toUtf8());
  if (address.port > 0) settings.emplace_back("port", QByteArray::number(address.port));
  if (!user.isEmpty()) settings.emplace_back("user", user.toUtf8());
  if (!password.isEmpty()) settings.emplace_back("password", password.toUtf8());
  std::vector<const char*> keywords;
  std::vector<const char*> values;
  for (const auto& [keyword, value] : settings) {
    keywords.push_back(keyword);
    values.push_back(value.constData());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  // expand_dbname 0: a database name is only a name, never read as connection settings.
  handle_ = PQconnectdbParams(keywords.data(), values.data(), 0);
  if (!handle_) throw LoginError(QStringLiteral("out of memory"), false);
  if (PQstatus(handle_) != CONNECTION_OK || !setTimeLimits()) {
    const QString reason = failure();
    const bool passwordNeeded = PQconnectionNeedsPassword(handle_) == 1;
    PQfinish(handle_);
    handle_ = nullptr;
    throw LoginError(reason, passwordNeeded);
  }
}

bool Connection::setTimeLimits() {
  const Result result(PQexec(handle_, timeLimits().constData()));
  return result && PQresultStatus(result.get()) == PGRES_COMMAND_OK;
}

Connection::~Connection() { PQfinish(handle_); }

QString Connection::failure() const { return trimmed(PQerrorMessage(handle_)); }

void Connection::execute(const QString& sql, const QVariantList& values) { openRecordset(sql, values); }

Recordset Connection::openRecordset(const QString& sql, const QVariantList& values) {
  std::vector<QByteArray> texts;
  texts.reserve(size_t(values.size()));
  std::vector<const char*> parameters;
  for (const QVariant& value : values) {
    // As in Database: a null text is the empty text, not NULL.
    if (value.isNull() && value.typeId() != QMetaType::QString) {
      parameters.push_back(nullptr);
      continue;
    }
    texts.push_back(value.toString().toUtf8());
    parameters.push_back(texts.back().constData());
  }
  if (!reconnectIfCut(sql)) return Recordset();
  // Parameter types are left to the server, which takes them from where each $n stands.
  const Result result(PQexecParams(handle_, sql.toUtf8().constData(), int(parameters.size()), nullptr,
                                   parameters.data(), nullptr, nullptr, 0));
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw DbError(statementFailure(result.get()));
  transactionOpen_ = inTransaction();
  Recordset rows;
  rows.columns_ = PQnfields(result.get());
  rows.rows_ = PQntuples(result.get());
  rows.cells_.reserve(size_t(rows.rows_ * rows.columns_));
  std::vector<Oid> types;
  for (int column = 0; column < rows.columns_; ++column) types.push_back(PQftype(result.get(), column));
  for (int row = 0; row < rows.rows_; ++row)
    for (int column = 0; column < rows.columns_; ++column)
      rows.cells_.push_back(cell(result.get(), row, column, types[size_t(column)]));
  return rows;
}

QString Connection::statementFailure(const PGresult* result) const {
  const QString reason = result ? trimmed(PQresultErrorMessage(result)) : failure();
  if (PQstatus(handle_) == CONNECTION_BAD) return cutMessage() + QLatin1Char('\n') + reason;
  const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
  if (state == kLockNotAvailable)
    return QStringLiteral(
               "アドレス帳をほかのプログラムが使っていて%1秒待っても空かなかったため、操作を取りやめました。"
               "途中の変更は保存されていません。しばらくしてからもう一度操作してください。\n")
               .arg(kLockTimeoutSeconds) +
           reason;
  if (state == kQueryCanceled)
    return QStringLiteral(
               "サーバーでの処理が%1秒で終わらなかったため、操作を取りやめました。途中の変更は保存されていません。\n")
               .arg(kStatementTimeoutSeconds) +
           reason;
  return reason;
}

QString Connection::quoted(char* (*escape)(PGconn*, const char*, size_t), const QString& text) const {
  const QByteArray utf8 = text.toUtf8();
  char* quoted = escape(handle_, utf8.constData(), size_t(utf8.size()));
  if (!quoted) throw DbError(failure());
  const QString result = QString::fromUtf8(quoted);
  PQfreemem(quoted);
  return result;
}

QString Connection::literal(const QString& text) const { return quoted(PQescapeLiteral, text); }

QString Connection::identifier(const QString& text) const { return quoted(PQescapeIdentifier, text); }

QString Connection::encryptedPassword(const QString& password, const QString& role) const {
  // The server's password_encryption decides the method (SCRAM-SHA-256 by default).
  char* encrypted = PQencryptPasswordConn(handle_, password.toUtf8().constData(), role.toUtf8().constData(), nullptr);
  if (!encrypted) throw DbError(failure());
  const QString result = QString::fromUtf8(encrypted);
  PQfreemem(encrypted);
  return result;
}

QString Connection::database() const { return QString::fromUtf8(PQdb(handle_)); }

QString Connection::user() const { return QString::fromUtf8(PQuser(handle_)); }

QString Connection::url() const {
  QUrl url;
  url.setScheme(QStringLiteral("postgresql"));
  url.setHost(QString::fromUtf8(PQhost(handle_)));
  url.setPort(QByteArray(PQport(handle_)).toInt());
  url.setPath(QLatin1Char('/') + database());
  if (!sslmode_.isEmpty()) url.setQuery(QStringLiteral("sslmode=") + sslmode_);
  return url.toString();
}

QString Connection::cutMessage() {
  return QStringLiteral(
      "サーバーとの接続が切れました。途中の変更は保存されていません。もう一度操作すると接続し直します。");
}

bool Connection::reconnectIfCut(const QString& sql) {
  if (PQstatus(handle_) != CONNECTION_BAD) return true;
  // The server rolled back the transaction that was open when the connection went. Its other
  // statements must not run on a new connection, each on its own: they fail until the rollback.
  const bool rollback = sql == QLatin1String("ROLLBACK");
  if (transactionOpen_ && !rollback) throw DbError(cutMessage());
  transactionOpen_ = false;
  PQreset(handle_);
  if (PQstatus(handle_) != CONNECTION_OK || !setTimeLimits())
    throw DbError(QStringLiteral("サーバーに接続できません。\n") + failure());
  return !rollback;
}

bool Connection::inTransaction() const {
  // A cut connection holds no transaction any more.
  const PGTransactionStatusType status = PQtransactionStatus(handle_);
  return status == PQTRANS_ACTIVE || status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void Connection::beginExclusive() {
  // Asked once: a connection made again logs in as the same role.
  if (!takesWriteLock_)
    takesWriteLock_ =
        openRecordset(QStringLiteral("SELECT has_table_privilege('nubrelo_write_lock', 'UPDATE')")).Fields(0).toBool();
  execute(QStringLiteral("BEGIN"));
  if (!*takesWriteLock_) return;
  try {
    // EXCLUSIVE conflicts with itself and with writes, never with plain reads.
    execute(QStringLiteral("LOCK TABLE nubrelo_write_lock IN EXCLUSIVE MODE"));
  } catch (const DbError&) {
    // No guard exists yet to roll back: without this, a cut while waiting would leave the
    // transaction counted as open, and every later statement would fail as part of it.
    rollBack();
    throw;
  }
}

void Connection::rollBack() {
  try {
    execute(QStringLiteral("ROLLBACK"));
  } catch (const DbError&) {
    // The connection is gone; the server rolls the transaction back itself.
  }
}

qint64 Connection::changeCount(const QString& table) {
  return openRecordset(QStringLiteral("SELECT changes FROM nubrelo_changes WHERE name = $1"), {table})
      .Fields(0)
      .toLongLong();
}

Connection::Transaction::Transaction(Connection& connection) : connection_(connection) {
  connection_.execute(QStringLiteral("BEGIN"));
}

Connection::Transaction::~Transaction() {
  if (!done_) connection_.rollBack();
}

void Connection::Transaction::commit() {
  connection_.execute(QStringLiteral("COMMIT"));
  done_ = true;
}

}  // namespace pg
