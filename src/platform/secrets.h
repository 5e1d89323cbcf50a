#pragma once
// Passwords a book demands are kept only as salted, slow hashes.
#include <QByteArray>
#include <QString>
#include <optional>

namespace secrets {

// An Argon2id hash string of the password (libsodium's crypto_pwhash_str form).
QString hashPassword(const QString& password);

// True when typed is exactly the password the stored hash was made from. A stored value that is
// not such a hash never matches.
bool verifyPassword(const QString& storedHash, const QString& typed);

// Passwords this installation presents to another book must be recoverable, so they are kept
// sealed (libsodium's secretbox) under key, a random key kept outside the program
// (platform/sealing_key.h), never in the clear. Throws std::runtime_error for a key of the wrong size.
QString seal(const QString& plain, const QByteArray& key);
// The sealed text opened again; nothing when it was not sealed under key.
std::optional<QString> unseal(const QString& sealed, const QByteArray& key);

// Earlier versions sealed under a key derived from a phrase that anyone can know (the built-in
// file password). Such a value is only opened, so that it can be sealed anew under a real key.
std::optional<QString> unsealOld(const QString& sealed, const QString& keyPhrase);

}  // namespace secrets
