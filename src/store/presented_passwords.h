#pragma once
// The passwords this installation presents to a shared book (ｓｈｒｐａｓｓ１, ｓｈｒｐａｓｓ２).
// They must be recoverable, so they are stored sealed under the installation's sealing key.
#include <QString>
#include <optional>

class Database;

namespace presented_passwords {

// The stored form of password. Makes the sealing key on first use; throws std::runtime_error
// (Japanese) when the key cannot be read or kept.
QString sealed(const QString& password);

// The password stored under code in db, opened: nothing when none is stored, the empty text
// when it cannot be opened. One still sealed the older way is sealed anew and stored back.
std::optional<QString> read(Database& db, const QString& code);

}  // namespace presented_passwords
