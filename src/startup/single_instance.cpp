#include "startup/single_instance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProgressDialog>
#include <QThread>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/safe_file.h"
#include "platform/ui_seams.h"

namespace startup {

namespace {

const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");
// What a closing program writes into its lock file.
const QByteArray kClosing = QByteArrayLiteral("closing\n");

// How long a second start keeps trying: the first may have taken the lock a moment before it
// listens, or be busy for a while in a query.
constexpr int kAskForMs = 5000;
// A wait for a closing program shorter than this goes unexplained.
constexpr int kNoticeAfterMs = 500;

// Derived from the folder as the file system resolves it, so two names of one folder meet.
QString nameFor(const QString& folder) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  const QByteArray hash = QCryptographicHash::hash(
      (canonical.isEmpty() ? QDir(folder).absolutePath() : canonical).toUtf8(), QCryptographicHash::Sha256);
  return QStringLiteral("nubrelo-") + QString::fromLatin1(hash.toHex().left(24));
}

// A real folder (not a link), the user's own, that no one else may enter.
bool isPrivateFolderOfOurs(const QString& path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

QString cacheHome() {
  const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  // The base directory rules ignore a relative path.
  return QDir::isAbsolutePath(cache) ? cache : QDir::homePath() + QStringLiteral("/.cache");
}

// Where the lock and the socket live: a folder only the user can enter, so that no other user can
// take their names first or answer in our place. The user's runtime folder when there is one;
// else a folder named after the user in the temporary folder, made 0700 and then checked, since
// another user may have made it, or a link under its name, first. The temporary folder is
// sticky, so a folder of ours there stays ours. One that fails the check is never used: the
// user's cache folder serves instead.
QString privateFolder() {
  if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
      QDir::isAbsolutePath(runtime) && isPrivateFolderOfOurs(runtime))
    return runtime;
  const QString temporary = QDir::tempPath() + QStringLiteral("/nubrelo-%1").arg(::geteuid());
  ::mkdir(QFile::encodeName(temporary).constData(), 0700);  // one already there is checked alike
  if (isPrivateFolderOfOurs(temporary)) return temporary;
  const QString cache = cacheHome() + QStringLiteral("/nubrelo");
  safe_file::makePrivateFolder(cache);
  return cache;  // lock() checks it too, and refuses it when it is not private either
}

bool isTopWindow(const QWidget* widget) {
  const Qt::WindowType type = widget->windowType();
  return widget->isVisible() && widget->isEnabled() && (type == Qt::Window || type == Qt::Dialog);
}

void showInFront(QWidget* window) {
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->raise();
  window->activateWindow();
}

// Says why the start waits; no button: it ends when the other program does.
std::unique_ptr<QProgressDialog> showClosingNotice() {
  auto notice = std::make_unique<QProgressDialog>(
      QStringLiteral("前回の終了処理（バックアップ）が終わるのを待っています…"), QString(), 0, 0);
  notice->setObjectName(QStringLiteral("closingNotice"));
  notice->setWindowTitle(QStringLiteral("処理中"));
  notice->setCancelButton(nullptr);
  notice->setMinimumDuration(0);
  notice->show();
  return notice;
}

}  // namespace

// The lock is a file of ours in the private folder, not one in the book folder: there another
// user who can write to the folder could plant it and keep us from starting. Another user's
// program on the same folder is not held off by it, but a book folder is its owner's alone.
SingleInstance::SingleInstance(const QString& folder)
    : serverName_(privateFolder() + QLatin1Char('/') + nameFor(folder)),
      lockPath_(serverName_ + QStringLiteral(".lock")),
      raise_([] { bringToFront(nullptr); }) {
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() {
  server_.close();
  // The file stays: removing it could free the name for a start that opened it a moment ago.
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::optional<int> SingleInstance::claim() {
  for (;;) {
    const int error = lock();
    if (error == 0) {
      // A mark left by a program killed while closing.
      if (::ftruncate(lockFd_, 0) != 0) std::perror("nubrelo: lock file");
      listen();
      return std::nullopt;
    }
    if (error != EWOULDBLOCK) {
      seams::messages().tell(nullptr, QStringLiteral("ロックファイル（%1）を作成できませんでした。\n%2")
                                          .arg(lockPath_, safe_file::describeErrno(error)));
      return 1;
    }
    if (holderIsClosing()) {
      waitWhileHolderCloses();
      continue;
    }
    if (askHolderToRaise()) return 0;
    // A holder that began to close while it was asked is waited for like any other.
    if (holderIsClosing()) continue;
    seams::messages().tell(nullptr, QStringLiteral("この住所録は既に別のNubreloで開かれています。"));
    return 1;
  }
}

void SingleInstance::closing() {
  // Marked before the name goes, so that a start that finds no one to ask knows why.
  if (::ftruncate(lockFd_, 0) != 0 || ::pwrite(lockFd_, kClosing.constData(), kClosing.size(), 0) != kClosing.size())
    std::perror("nubrelo: lock file");
  server_.close();
  // A request already taken in is not answered either: the window it would raise is gone.
  for (QLocalSocket* socket : server_.findChildren<QLocalSocket*>()) socket->abort();
}

int SingleInstance::lock() {
  if (lockFd_ < 0)
    if (const int error = openLockFile(); error != 0) return error;
  return ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

int SingleInstance::openLockFile() {
  if (!isPrivateFolderOfOurs(QFileInfo(lockPath_).path())) return EACCES;
  // flock is released by the kernel when the program ends in any way, so a killed program's lock
  // never blocks a start; close-on-exec keeps it out of the mail program the hand-off starts.
  // O_NONBLOCK: a pipe under the name must not hang the start.
  const int fd =
      ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return errno;
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0)
    error = errno;
  else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
    error = EINVAL;
  if (error != 0) {
    ::close(fd);
    return error;
  }
  lockFd_ = fd;
  return 0;
}

bool SingleInstance::holderIsClosing() const {
  QByteArray mark(kClosing.size(), '\0');
  return ::pread(lockFd_, mark.data(), mark.size(), 0) == mark.size() && mark == kClosing;
}

// Polls rather than blocks on the lock: the notice is drawn meanwhile, and a holder that is no
// longer closing (a new program took the folder) is asked to come to the front instead.
void SingleInstance::waitWhileHolderCloses() {
  std::fprintf(stderr, "nubrelo: waiting for the program closing on this book folder to end\n");
  QElapsedTimer waited;
  waited.start();
  std::unique_ptr<QProgressDialog> notice;
  while (holderIsClosing() && lock() == EWOULDBLOCK) {
    if (!notice && waited.elapsed() >= kNoticeAfterMs) notice = showClosingNotice();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(100);
  }
}

bool SingleInstance::askHolderToRaise() {
  const QDeadlineTimer deadline(kAskForMs);
  while (!deadline.hasExpired() && !holderIsClosing()) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (socket.waitForConnected(int(deadline.remainingTime()))) {
      socket.write(kRaise);
      while (socket.bytesAvailable() < kDone.size() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
      }
      return socket.readAll() == kDone;
    }
    QThread::msleep(100);
  }
  return false;
}

void SingleInstance::listen() {
  // Only the lock's holder listens, so a socket left by a killed program is ours to remove.
  QLocalServer::removeServer(serverName_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // Without the socket the book still works here; later starts then say that it is open.
  if (!server_.listen(serverName_))
    std::fprintf(stderr, "nubrelo: a second start cannot reach this one: %s\n", qPrintable(server_.errorString()));
}

void SingleInstance::answer() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() < kRaise.size()) return;
      if (socket->read(kRaise.size()) == kRaise) {
        raise_();
        socket->write(kDone);
      }
      socket->disconnectFromServer();
    });
  }
}

void bringToFront(QWidget* mainWindow) {
  if (mainWindow && mainWindow->isVisible()) showInFront(mainWindow);
  // Only one window takes input at a time: the main window's children disable it while open.
  QWidget* front = QApplication::activeModalWidget();
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (!front && widget != mainWindow && isTopWindow(widget)) front = widget;
  if (front) showInFront(front);
}

}  // namespace startup
