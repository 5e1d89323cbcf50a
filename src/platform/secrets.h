#pragma once
// Passwords a book demands are kept only as salted, slow hashes.
#include <QString>

namespace secrets {

// An Argon2id hash string of the password (libsodium's crypto_pwhash_str form).
QString hashPassword(const QString& password);

// True when typed is exactly the password the stored hash was made from. A stored value that is
// not such a hash never matches.
bool verifyPassword(const QString& storedHash, const QString& typed);

}  // namespace secrets
