#include "store/presented_passwords.h"

#include "platform/database.h"
#include "platform/sealing_key.h"
#include "platform/secrets.h"
#include "store/settings.h"

namespace presented_passwords {

KeyNotFound::KeyNotFound()
    : std::runtime_error(
          "保存されている共有パスワードの暗号鍵が見つからないため、共有データにアクセスできませんでした。"
          "「共有設定」でパスワードを入力し直してください。") {}

QString sealed(const QString& password) { return secrets::seal(password, sealing_key::obtain()); }

std::optional<QString> read(Database& db, const QString& code) {
  const QString stored = settings::read(db, code).value_or(QString());
  if (stored.isEmpty()) return std::nullopt;
  // Earlier versions sealed under the built-in file password, which anyone can know.
  if (const std::optional<QString> old = secrets::unsealOld(stored, bookFilePassword())) {
    settings::replace(db, code, sealed(*old));
    return old;
  }
  const std::optional<QByteArray> inUse = sealing_key::existing();
  if (std::optional<QString> opened = inUse ? secrets::unseal(stored, *inUse) : std::nullopt) return opened;
  // Typed while the secret store was away, it is under the file's key, or the other way round:
  // it is sealed anew under the key in use, the first.
  const std::vector<QByteArray> keys = sealing_key::everyKey();
  for (const QByteArray& key : keys) {
    const std::optional<QString> opened = secrets::unseal(stored, key);
    if (!opened) continue;
    settings::replace(db, code, secrets::seal(*opened, keys.front()));
    return opened;
  }
  throw KeyNotFound();
}

}  // namespace presented_passwords
