#pragma once
// The key that seals the passwords this installation presents to shared books. It is random and
// made once per user, kept in the desktop's secret store when one is running, else in a private
// file of the user's configuration folder: never in the program and never beside a book.
#include <QByteArray>
#include <QString>
#include <optional>

namespace sealing_key {

// Where the key is kept when there is no secret store: $XDG_CONFIG_HOME/nubrelo/sealing-key
// (~/.config/nubrelo/sealing-key).
QString keyFile();

// The key made before; nothing when none was made. Throws std::runtime_error (a Japanese text
// for the user) when the key file is there but cannot be read, or is not a key of ours: it is
// never replaced, because values stored under it would be lost.
std::optional<QByteArray> existing();

// The key, made and kept on first use. Throws std::runtime_error (Japanese) when it cannot be
// read or kept.
QByteArray obtain();

}  // namespace sealing_key
