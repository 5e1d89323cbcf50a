#include "platform/secrets.h"

#include <sodium.h>

#include <stdexcept>

namespace secrets {

namespace {

void ensureSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

const QByteArray kSealPrefix = QByteArrayLiteral("sealed1:");

QByteArray sealingKey(const QString& keyPhrase) {
  static const QByteArray kContext = QByteArrayLiteral("nubrelo presented passwords");
  const QByteArray phrase = keyPhrase.toUtf8();
  QByteArray key(crypto_secretbox_KEYBYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()),
                     reinterpret_cast<const unsigned char*>(phrase.constData()), size_t(phrase.size()),
                     reinterpret_cast<const unsigned char*>(kContext.constData()), size_t(kContext.size()));
  return key;
}

}  // namespace

QString seal(const QString& plain, const QString& keyPhrase) {
  ensureSodium();
  const QByteArray key = sealingKey(keyPhrase);
  const QByteArray message = plain.toUtf8();
  QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(box.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()),
                        nonce, reinterpret_cast<const unsigned char*>(key.constData()));
  return QString::fromLatin1(kSealPrefix + box.toBase64());
}

std::optional<QString> unseal(const QString& sealed, const QString& keyPhrase) {
  ensureSodium();
  const QByteArray text = sealed.toLatin1();
  if (!text.startsWith(kSealPrefix)) return std::nullopt;
  const QByteArray box = QByteArray::fromBase64(text.mid(kSealPrefix.size()));
  const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  if (box.size() < overhead) return std::nullopt;
  const QByteArray key = sealingKey(keyPhrase);
  QByteArray message(box.size() - overhead, '\0');
  const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                 nonce + crypto_secretbox_NONCEBYTES,
                                 size_t(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                 reinterpret_cast<const unsigned char*>(key.constData())) != 0)
    return std::nullopt;
  return QString::fromUtf8(message);
}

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
