// Trying another installation's book.
#include "startup/shared_book.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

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

// A connection to a server book and what it may do there.
struct Login {
  std::unique_ptr<pg::Connection> connection;
  server_book::Access access = server_book::Access::None;
};

// The role's login when the server accepts the password, holds a book there and gives the role
// its reading or writing rights; else no connection, with the reason in reason.
Login logIn(const pg::ServerAddress& address, const QString& role, const QString& password, QString& reason) {
  try {
    auto connection = std::make_unique<pg::Connection>(address, role, password);
    reason = server_book::missingPart(*connection);
    if (!reason.isEmpty()) return {};
    const server_book::Access access = server_book::accessOf(*connection);
    if (access != server_book::Access::None) return {std::move(connection), access};
    reason = QStringLiteral("ユーザー「%1」はこのアドレス帳の読み取り用にも更新用にも登録されていません。").arg(role);
  } catch (const DbError& error) {
    reason = error.message();
  }
  return {};
}

// The role and password of each login to try, in order, each once and none without a password. A
// named login is the person's own role whichever box holds its password; without one, each
// password belongs to one of the book's shared roles.
std::vector<std::pair<QString, QString>> loginsToTry(const server_book::Roles& roles, const QString& user,
                                                     const QString& accessPassword, const QString& updatePassword) {
  const std::pair<QString, QString> candidates[] = {{user.isEmpty() ? roles.writer : user, updatePassword},
                                                    {user.isEmpty() ? roles.reader : user, accessPassword}};
  std::vector<std::pair<QString, QString>> logins;
  for (const auto& login : candidates)
    if (!login.second.isEmpty() && std::find(logins.begin(), logins.end(), login) == logins.end())
      logins.push_back(login);
  return logins;
}

// Why the shared book file that opened was not used, when a later version made it.
QString newerBookReason(Database& db, const QString& path) {
  if (db.path() != QFileInfo(path).absoluteFilePath()) return QString();
  try {
    return book::newerVersion(db);
  } catch (const DbError&) {
    return QString();
  }
}

}  // namespace

ServerAttempt tryServer(const QString& url, const QString& user, const QString& accessPassword,
                        const QString& updatePassword) {
  const pg::ParsedUrl parsed = pg::parseUrl(url);
  if (!parsed.error.isEmpty()) return {kError, parsed.error, nullptr};
  QString reason = QStringLiteral("パスワードが設定されていません。");
  for (const auto& [role, password] :
       loginsToTry(server_book::roles(parsed.address.database), user, accessPassword, updatePassword)) {
    Login login = logIn(parsed.address, role, password, reason);
    if (login.connection)
      return {login.access == server_book::Access::Updates ? kUpdates : kReadOnly, QString(),
              std::move(login.connection)};
  }
  return {kError, reason, nullptr};
}

QString shrset(Database& db, const QString& path, const QString& accessPassword, const QString& updatePassword) {
  try {
    if (db.open(path, bookFilePassword()) != Database::OpenError::None) return kError;
    if (!book::newerVersion(db).isEmpty() || !book::missingPart(db).isEmpty()) return kError;
    QString status = presented(db, settings::kAccessPassword, accessPassword) ? kReadOnly : kAccessRefused;
    if (presented(db, settings::kUpdatePassword, updatePassword)) status = kUpdates;
    return status;
  } catch (const DbError&) {
    return kError;
  }
}

Opened open(Database& db, const QString& path, const QString& accessPassword, const QString& updatePassword) {
  if (!pg::isPostgresUrl(path)) {
    const QString status = shrset(db, path, accessPassword, updatePassword);
    return {status, status == kError ? newerBookReason(db, path) : QString()};
  }
  const QString user = settings::read(db, settings::kSharedUser).value_or(QString());
  ServerAttempt attempt = tryServer(path, user, accessPassword, updatePassword);
  if (attempt.connection) db.openServer(std::move(attempt.connection));
  return {attempt.status, attempt.reason};
}

}  // namespace shared_book
