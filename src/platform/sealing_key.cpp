// GLib's headers name a member "signals", which Qt's headers define as a keyword: they come first.
#include <libsecret/secret.h>

#include "platform/sealing_key.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/safe_file.h"

namespace sealing_key {

namespace {

constexpr qsizetype kKeySize = crypto_secretbox_KEYBYTES;

// The desktop's secret store (Secret Service), reached through libsecret.

constexpr const char* kUse = "use";
constexpr const char* kUseValue = "presented passwords";
constexpr const char* kLabel = "Nubrelo 共有パスワードの暗号鍵";

const SecretSchema* schema() {
  static const SecretSchema schema = [] {
    SecretSchema made{};  // the attribute after the last is the empty one that ends the list
    made.name = "org.nubrelo.SealingKey";
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0] = {kUse, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
  }();
  return &schema;
}

// Long enough for a person to unlock the keyring when the store asks, but a store that never
// answers does not hold the program.
constexpr auto kSecretStoreWait = std::chrono::seconds(30);

// One conversation with the secret store, cancelled when it outlasts kSecretStoreWait.
class SecretStoreCall {
 public:
  SecretStoreCall() : cancellable_(g_cancellable_new()), watch_([this] { cancelWhenLate(); }) {}
  ~SecretStoreCall() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    finishedChanged_.notify_one();
    watch_.join();
    g_object_unref(cancellable_);
  }
  SecretStoreCall(const SecretStoreCall&) = delete;
  SecretStoreCall& operator=(const SecretStoreCall&) = delete;

  GCancellable* cancellable() const { return cancellable_; }

 private:
  void cancelWhenLate() {
    std::unique_lock lock(mutex_);
    if (!finishedChanged_.wait_for(lock, kSecretStoreWait, [this] { return finished_; }))
      g_cancellable_cancel(cancellable_);
  }

  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable finishedChanged_;
  bool finished_ = false;
  std::thread watch_;  // last, so that it starts once the rest is made
};

// The store is asked only on a session bus that is already there (none is launched for us) and
// only when it already runs (the bus starts no service for us either).
bool secretStoreRunning(GCancellable* cancellable) {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return false;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, nullptr);
  if (!bus) return false;
  // The shared connection would otherwise end the program when the bus goes away.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"),
                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable, nullptr);
  g_object_unref(bus);
  if (!reply) return false;
  gboolean running = FALSE;
  g_variant_get(reply, "(b)", &running);
  g_variant_unref(reply);
  return running;
}

SecretStoreDouble* storeDouble = nullptr;

// Any failure of the store counts as no store: the key file serves instead.
std::optional<QByteArray> lookUpInSecretStore() {
  if (storeDouble) return storeDouble->running ? storeDouble->key : std::nullopt;
  SecretStoreCall call;
  if (!secretStoreRunning(call.cancellable())) return std::nullopt;
  gchar* text = secret_password_lookup_sync(schema(), call.cancellable(), nullptr, kUse, kUseValue, nullptr);
  if (!text) return std::nullopt;
  const QByteArray key = QByteArray::fromBase64(text);
  secret_password_free(text);
  if (key.size() != kKeySize) return std::nullopt;
  return key;
}

bool keptInSecretStore(const QByteArray& key) {
  if (storeDouble) {
    if (storeDouble->running) storeDouble->key = key;
    return storeDouble->running;
  }
  SecretStoreCall call;
  return secretStoreRunning(call.cancellable()) &&
         secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, kLabel, key.toBase64().constData(),
                                    call.cancellable(), nullptr, kUse, kUseValue, nullptr);
}

// The key file.

[[noreturn]] void fail(const QString& what, const QString& reason) {
  throw std::runtime_error((what + QLatin1Char('\n') + keyFile() + QLatin1Char('\n') + reason).toStdString());
}
[[noreturn]] void cannotRead(const QString& reason) {
  fail(QStringLiteral("共有パスワードの暗号鍵を読み込めませんでした。"), reason);
}
[[noreturn]] void cannotKeep(const QString& reason) {
  fail(QStringLiteral("共有パスワードの暗号鍵を保存できませんでした。"), reason);
}

// Closes the descriptor on every way out.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

std::optional<QByteArray> readKeyFile() {
  // Opened without following a link: the key is a file of ours, not whatever a link points at.
  const QByteArray path = QFile::encodeName(keyFile());
  const OpenFile file{::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0 && errno == ENOENT) return std::nullopt;
  if (file.fd < 0 && errno == ELOOP) cannotRead(QStringLiteral("リンクになっています。"));
  if (file.fd < 0) cannotRead(safe_file::describeErrno(errno));
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) cannotRead(safe_file::describeErrno(errno));
  if (!S_ISREG(status.st_mode)) cannotRead(QStringLiteral("通常のファイルではありません。"));
  if (status.st_uid != ::geteuid()) cannotRead(QStringLiteral("別のユーザーのファイルです。"));
  // Others could read it until now; from now on they cannot.
  if ((status.st_mode & 077) != 0 && ::fchmod(file.fd, 0600) != 0) cannotRead(safe_file::describeErrno(errno));
  // One byte more than a key, so that a longer file is told apart.
  QByteArray key(kKeySize + 1, '\0');
  const ssize_t got = ::read(file.fd, key.data(), size_t(key.size()));
  if (got < 0) cannotRead(safe_file::describeErrno(errno));
  if (got != kKeySize) cannotRead(QStringLiteral("鍵の長さが正しくありません。"));
  key.truncate(kKeySize);
  return key;
}

void writeKeyFile(const QByteArray& key) {
  const QString file = keyFile();
  const QString folder = QFileInfo(file).absolutePath();
  if (!safe_file::makePrivateFolder(folder)) cannotKeep(safe_file::describeErrno(errno));
  if (const QString failure = safe_file::replace(file, key, true); !failure.isEmpty()) cannotKeep(failure);
}

}  // namespace

QString keyFile() {
  QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  // The base directory rules ignore a relative path.
  if (!QDir::isAbsolutePath(configHome)) configHome = QDir::homePath() + QStringLiteral("/.config");
  return configHome + QStringLiteral("/nubrelo/sealing-key");
}

std::optional<QByteArray> existing() {
  if (std::optional<QByteArray> key = lookUpInSecretStore()) return key;
  return readKeyFile();
}

QByteArray obtain() {
  if (std::optional<QByteArray> key = existing()) return *key;
  if (sodium_init() < 0) cannotKeep(QStringLiteral("libsodium could not start"));
  QByteArray key(kKeySize, '\0');
  randombytes_buf(key.data(), size_t(key.size()));
  if (!keptInSecretStore(key)) writeKeyFile(key);
  return key;
}

std::vector<QByteArray> everyKey() {
  std::vector<QByteArray> keys;
  if (std::optional<QByteArray> key = lookUpInSecretStore()) keys.push_back(*key);
  if (std::optional<QByteArray> key = readKeyFile(); key && (keys.empty() || keys.front() != *key))
    keys.push_back(*key);
  return keys;
}

SecretStoreDouble::SecretStoreDouble() { storeDouble = this; }

SecretStoreDouble::~SecretStoreDouble() { storeDouble = nullptr; }

}  // namespace sealing_key
