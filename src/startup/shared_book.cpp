// Trying another installation's book.
#include "startup/shared_book.h"

#include "platform/database.h"
#include "platform/secrets.h"
#include "store/book.h"
#include "store/settings.h"

namespace shared_book {

namespace {

bool presented(Database& db, const QString& code, const QString& password) {
  const std::optional<QString> demanded = settings::read(db, code);
  return demanded && secrets::verifyPassword(*demanded, password);
}

}  // namespace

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

}  // namespace shared_book
