#include "platform/secrets.h"

#include <sodium.h>

#include <stdexcept>

namespace secrets {

namespace {

void ensureSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

}  // namespace

QString hashPassword(const QString& password) {
  ensureSodium();
  const QByteArray utf8 = password.toUtf8();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, utf8.constData(), size_t(utf8.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("out of memory while hashing a password");
  return QString::fromLatin1(hash);
}

bool verifyPassword(const QString& storedHash, const QString& typed) {
  ensureSodium();
  const QByteArray hash = storedHash.toLatin1();
  if (hash.size() >= crypto_pwhash_STRBYTES) return false;
  const QByteArray utf8 = typed.toUtf8();
  return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), size_t(utf8.size())) == 0;
}

}  // namespace secrets
