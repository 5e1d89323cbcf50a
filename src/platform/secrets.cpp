#include "platform/secrets.h"

#include <sodium.h>

#include <stdexcept>

namespace secrets {

namespace {

void ensureSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

// The prefix tells which key a value was sealed under: sealed1 the phrase-derived one of earlier
// versions, sealed2 the installation's random key.
const QByteArray kOldSealPrefix = QByteArrayLiteral("sealed1:");
const QByteArray kSealPrefix = QByteArrayLiteral("sealed2:");

// A secret's bytes: UTF-8, except that an unpaired surrogate keeps its own three bytes
// (ED A0..BF xx, which UTF-8 never holds) where Qt would write '?' and make two secrets one.
// Valid text gives exactly its UTF-8, so hashes and sealed values already stored stay good.
QByteArray secretBytes(QStringView text) {
  QByteArray bytes;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
      continue;
    }
    if (!c.isSurrogate()) continue;
    bytes += text.sliced(start, i - start).toUtf8();
    const char16_t unit = c.unicode();
    bytes += char(0xE0 | unit >> 12);
    bytes += char(0x80 | (unit >> 6 & 0x3F));
    bytes += char(0x80 | (unit & 0x3F));
    start = i + 1;
  }
  return bytes + text.sliced(start).toUtf8();
}

// The text secretBytes made the bytes from.
QString secretText(QByteArrayView bytes) {
  QString text;
  qsizetype start = 0;
  for (qsizetype i = 0; i + 2 < bytes.size(); ++i) {
    if (quint8(bytes[i]) != 0xED || quint8(bytes[i + 1]) < 0xA0) continue;
    text += QString::fromUtf8(bytes.sliced(start, i - start));
    text += QChar(char16_t(0xD000 | (quint8(bytes[i + 1]) & 0x3F) << 6 | (quint8(bytes[i + 2]) & 0x3F)));
    i += 2;
    start = i + 1;
  }
  return text + QString::fromUtf8(bytes.sliced(start));
}

QByteArray phraseKey(const QString& keyPhrase) {
  static const QByteArray kContext = QByteArrayLiteral("nubrelo presented passwords");
  const QByteArray phrase = secretBytes(keyPhrase);
  QByteArray key(crypto_secretbox_KEYBYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()),
                     reinterpret_cast<const unsigned char*>(phrase.constData()), size_t(phrase.size()),
                     reinterpret_cast<const unsigned char*>(kContext.constData()), size_t(kContext.size()));
  return key;
}

void checkKey(const QByteArray& key) {
  if (key.size() != crypto_secretbox_KEYBYTES) throw std::runtime_error("a sealing key of the wrong size");
}

std::optional<QString> open(const QString& sealed, const QByteArray& prefix, const QByteArray& key) {
  ensureSodium();
  const QByteArray text = sealed.toLatin1();
  if (!text.startsWith(prefix)) return std::nullopt;
  const QByteArray box = QByteArray::fromBase64(text.mid(prefix.size()));
  const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  if (box.size() < overhead) return std::nullopt;
  QByteArray message(box.size() - overhead, '\0');
  const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
                                 size_t(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                 reinterpret_cast<const unsigned char*>(key.constData())) != 0)
    return std::nullopt;
  return secretText(message);
}

}  // namespace

QString seal(const QString& plain, const QByteArray& key) {
  ensureSodium();
  checkKey(key);
  const QByteArray message = secretBytes(plain);
  QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(box.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()), nonce,
                        reinterpret_cast<const unsigned char*>(key.constData()));
  return QString::fromLatin1(kSealPrefix + box.toBase64());
}

std::optional<QString> unseal(const QString& sealed, const QByteArray& key) {
  checkKey(key);
  return open(sealed, kSealPrefix, key);
}

std::optional<QString> unsealOld(const QString& sealed, const QString& keyPhrase) {
  return open(sealed, kOldSealPrefix, phraseKey(keyPhrase));
}

QString hashPassword(const QString& password) {
  ensureSodium();
  const QByteArray bytes = secretBytes(password);
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, bytes.constData(), size_t(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("out of memory while hashing a password");
  return QString::fromLatin1(hash);
}

bool verifyPassword(const QString& storedHash, const QString& typed) {
  ensureSodium();
  const QByteArray hash = storedHash.toLatin1();
  if (hash.size() >= crypto_pwhash_STRBYTES) return false;
  const QByteArray bytes = secretBytes(typed);
  return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), size_t(bytes.size())) == 0;
}

}  // namespace secrets
