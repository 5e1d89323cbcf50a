// Trying another installation's book.
#include "startup/shared_book.h"

#include "platform/database.h"
#include "platform/secrets.h"
#include "store/book.h"
#include "store/server_book.h"
#include "store/settings.h"

namespace shared_book {

namespace {

bool presented(Database& db, const QString& code, const QString& password) {
  const std::optional<QString> demanded = settings::read(db, code);
  return demanded && secrets::verifyPassword(*demanded, password);
}

// The role's connection when the server accepts the password and holds a book there; else
// nothing, with the reason in reason.
std::unique_ptr<pg::Connection> logIn(const pg::ServerAddress& address, const QString& role, const QString& password,
                                      QString& reason) {
  if (password.isEmpty()) return nullptr;
  try {
    auto connection = std::make_unique<pg::Connection>(address, role, password);
    reason = server_book::missingPart(*connection);
    if (reason.isEmpty()) return connection;
  } catch (const DbError& error) {
    reason = error.message();
  }
  return nullptr;
}

}  // namespace

ServerAttempt tryServer(const QString& url, const QString& accessPassword, const QString& updatePassword) {
  const pg::ParsedUrl parsed = pg::parseUrl(url);
  if (!parsed.error.isEmpty()) return {kError, parsed.error, nullptr};
  const server_book::Roles roles = server_book::roles(parsed.address.database);
  QString reason = QStringLiteral("パスワードが設定されていません。");
  if (auto writer = logIn(parsed.address, roles.writer, updatePassword, reason))
    return {kUpdates, QString(), std::move(writer)};
  if (auto reader = logIn(parsed.address, roles.reader, accessPassword, reason))
    return {kReadOnly, QString(), std::move(reader)};
  return {kError, reason, nullptr};
}

QString shrset(Database& db, const QString& path, const QString& accessPassword, const QString& updatePassword) {
  try {
    if (db.open(path, bookFilePassword()) != Database::OpenError::None) return kError;
    if (!book::missingPart(db).isEmpty()) return kError;
    QString status = presented(db, settings::kAccessPassword, accessPassword) ? kReadOnly : kAccessRefused;
    if (presented(db, settings::kUpdatePassword, updatePassword)) status = kUpdates;
    return status;
  } catch (const DbError&) {
    return kError;
  }
}

Opened open(Database& db, const QString& path, const QString& accessPassword, const QString& updatePassword) {
  if (!pg::isServerUrl(path)) return {shrset(db, path, accessPassword, updatePassword), QString()};
  ServerAttempt attempt = tryServer(path, accessPassword, updatePassword);
  if (attempt.connection) db.openServer(std::move(attempt.connection));
  return {attempt.status, attempt.reason};
}

}  // namespace shared_book
