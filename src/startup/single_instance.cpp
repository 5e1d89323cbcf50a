#include "startup/single_instance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>
#include <cerrno>
#include <cstdio>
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

// How long a second start keeps trying: the first may have taken the lock a moment before it
// listens, or be busy for a while in a query.
constexpr int kAskForMs = 5000;

// Derived from the folder as the file system resolves it, so two names of one folder meet, and
// named after the user, since a socket in the shared temporary folder is seen by every user.
QString serverNameFor(const QString& folder) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  const QByteArray hash = QCryptographicHash::hash(
      (canonical.isEmpty() ? QDir(folder).absolutePath() : canonical).toUtf8(), QCryptographicHash::Sha256);
  const QString name = QStringLiteral("nubrelo-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash.toHex().left(24)));
  // The user's runtime folder is private; without one Qt uses the temporary folder, where the
  // socket is still made for its owner only.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime + QLatin1Char('/') + name;
  return name;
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

}  // namespace

SingleInstance::SingleInstance(const QString& folder)
    : lockPath_(QDir(folder).absoluteFilePath(QStringLiteral(".nubrelo.lock"))),
      serverName_(serverNameFor(folder)),
      raise_([] { bringToFront(nullptr); }) {
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() {
  server_.close();
  // The file stays: removing it could free the name for a start that opened it a moment ago.
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::optional<int> SingleInstance::claim() {
  const int error = lock();
  if (error == 0) {
    listen();
    return std::nullopt;
  }
  if (error == EWOULDBLOCK) {
    if (askHolderToRaise()) return 0;
    seams::messages().tell(nullptr, QStringLiteral("この住所録は既に別のNubreloで開かれています。"));
    return 1;
  }
  seams::messages().tell(nullptr, QStringLiteral("ロックファイル（%1）を作成できませんでした。\n%2")
                                      .arg(lockPath_, safe_file::describeErrno(error)));
  return 1;
}

int SingleInstance::lock() {
  // flock is released by the kernel when the program ends in any way, so a killed program's lock
  // never blocks a start; close-on-exec keeps it out of the mail program the hand-off starts.
  // O_NONBLOCK: a pipe planted under the name must not hang the start.
  lockFd_ =
      ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (lockFd_ < 0) return errno;
  struct stat info {};
  if (::fstat(lockFd_, &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return EINVAL;
  if ((info.st_mode & 0077) != 0 && ::fchmod(lockFd_, 0600) != 0) return errno;
  return ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

bool SingleInstance::askHolderToRaise() {
  const QDeadlineTimer deadline(kAskForMs);
  while (!deadline.hasExpired()) {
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
