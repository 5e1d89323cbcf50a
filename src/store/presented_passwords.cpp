#include "store/presented_passwords.h"

#include "platform/database.h"
#include "platform/sealing_key.h"
#include "platform/secrets.h"
#include "store/settings.h"

namespace presented_passwords {

QString sealed(const QString& password) { return secrets::seal(password, sealing_key::obtain()); }

std::optional<QString> read(Database& db, const QString& code) {
  const QString stored = settings::read(db, code).value_or(QString());
  if (stored.isEmpty()) return std::nullopt;
  // Earlier versions sealed under the built-in file password, which anyone can know.
  if (const std::optional<QString> old = secrets::unsealOld(stored, bookFilePassword())) {
    settings::replace(db, code, sealed(*old));
    return old;
  }
  const std::optional<QByteArray> key = sealing_key::existing();
  return key ? secrets::unseal(stored, *key).value_or(QString()) : QString();
}

}  // namespace presented_passwords
