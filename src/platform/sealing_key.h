#pragma once
// The key that seals the passwords this installation presents to shared books. It is random and
// made once per user, kept in the desktop's secret store when one is running, else in a private
// file of the user's configuration folder: never in the program and never beside a book.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace sealing_key {

// Where the key is kept when there is no secret store: $XDG_CONFIG_HOME/nubrelo/sealing-key
// (~/.config/nubrelo/sealing-key).
QString keyFile();

// The key in use: the secret store's when it runs and holds one, else the key file's; nothing
// when none was made. Throws std::runtime_error (a Japanese text for the user) when the key file
// is there but cannot be read, or is not a key of ours: it is never replaced, because values
// stored under it would be lost.
std::optional<QByteArray> existing();

// The key, made and kept on first use. Throws std::runtime_error (Japanese) when it cannot be
// read or kept.
QByteArray obtain();

// Every key the user has, the one in use first: the secret store's and the key file's. A value
// sealed while the store was away is under the file's key. Throws as existing() does.
std::vector<QByteArray> everyKey();

// While it lives, stands in for the desktop's secret store, so that a test can make the store go
// away and come back without a desktop.
class SecretStoreDouble {
 public:
  SecretStoreDouble();
  ~SecretStoreDouble();
  SecretStoreDouble(const SecretStoreDouble&) = delete;
  SecretStoreDouble& operator=(const SecretStoreDouble&) = delete;

  bool running = true;
  std::optional<QByteArray> key;  // the key the store holds
};

}  // namespace sealing_key
