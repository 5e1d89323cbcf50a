#pragma once
// Passwords a book demands are kept only as salted, slow hashes.
#include <QString>
#include <optional>

namespace secrets {

// An Argon2id hash string of the password (libsodium's crypto_pwhash_str form).
QString hashPassword(const QString& password);

// True when typed is exactly the password the stored hash was made from. A stored value that is
// not such a hash never matches.
bool verifyPassword(const QString& storedHash, const QString& typed);

// Passwords this installation presents to another book must be recoverable, so they are kept
// sealed (libsodium's secretbox) under a key derived from keyPhrase, never in the clear.
QString seal(const QString& plain, const QString& keyPhrase);
// The sealed text opened again; nothing when it was not sealed under keyPhrase.
std::optional<QString> unseal(const QString& sealed, const QString& keyPhrase);

}  // namespace secrets
