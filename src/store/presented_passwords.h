#pragma once
// The passwords this installation presents to a shared book (ｓｈｒｐａｓｓ１, ｓｈｒｐａｓｓ２).
// They must be recoverable, so they are stored sealed under the installation's sealing key.
#include <QString>
#include <optional>
#include <stdexcept>

class Database;

namespace presented_passwords {

// The stored form of password. Makes the sealing key on first use; throws std::runtime_error
// (Japanese) when the key cannot be read or kept.
QString sealed(const QString& password);

// A stored password that no key of the user opens: it was sealed under a key that is gone. Its
// text (Japanese) tells the user to type the password again.
class KeyNotFound : public std::runtime_error {
 public:
  KeyNotFound();
};

// The password stored under code in db, opened with whichever of the user's keys sealed it:
// nothing when none is stored. One sealed under another key than the one in use, or the older
// way, is sealed anew under the key in use and stored back. Throws KeyNotFound when no key
// opens it, std::runtime_error (Japanese) when the key cannot be read.
std::optional<QString> read(Database& db, const QString& code);

}  // namespace presented_passwords
