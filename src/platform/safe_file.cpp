#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safe_file {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// A rename is only durable once the folder that holds the name is synced.
void syncFolder(const QString& file) {
  const int dir = ::open(native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

QString describeErrno(int error) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return QStringLiteral("ディスクの空き容量が足りません。");
  return QString::fromLocal8Bit(std::strerror(error));
}

PrivateTemp::PrivateTemp(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {
  const QFileInfo info(target_);
  QByteArray pattern = native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  // mkostemp creates with O_EXCL and mode 0600: a name planted in the folder is never opened.
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = describeErrno(errno);
    return;
  }
  path_ = QFile::decodeName(pattern);
}

PrivateTemp::~PrivateTemp() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.isEmpty()) ::unlink(native(path_).constData());
}

QString PrivateTemp::keepTargetMode() {
  if (fd_ < 0) return error_;
  struct stat target {};
  // A link in place is replaced, not followed, so its target's bits are none of ours.
  if (::lstat(native(target_).constData(), &target) != 0 || !S_ISREG(target.st_mode)) return QString();
  return ::fchmod(fd_, target.st_mode & 0777) == 0 ? QString() : describeErrno(errno);
}

QString PrivateTemp::write(const QByteArray& bytes) {
  if (fd_ < 0) return error_;
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, data, size_t(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return describeErrno(errno);
    }
    data += written;
    left -= written;
  }
  return QString();
}

QString PrivateTemp::commit(bool sync) {
  if (fd_ < 0) return error_;
  if (sync && ::fsync(fd_) != 0) return describeErrno(errno);
  // close() can be the first to report a full disk on some file systems.
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return describeErrno(errno);
  if (::rename(native(path_).constData(), native(target_).constData()) != 0) return describeErrno(errno);
  path_.clear();
  if (sync) syncFolder(target_);
  return QString();
}

QString replace(const QString& target, const QByteArray& bytes, bool sync) {
  PrivateTemp temp(target);
  QString failure = temp.write(bytes);
  if (failure.isEmpty()) failure = temp.commit(sync);
  return failure;
}

QString copyOver(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return in.errorString();
  PrivateTemp out(target);
  if (!out.error().isEmpty()) return out.error();
  constexpr qint64 kChunk = 1 << 20;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunk);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return in.errorString();
    if (const QString failure = out.write(chunk); !failure.isEmpty()) return failure;
  }
  return out.commit(true);
}

bool makePrivateFolder(const QString& path) {
  if (QFileInfo(path).isDir()) return true;
  const QString parent = QFileInfo(QDir::cleanPath(path)).absolutePath();
  if (parent != path && !QFileInfo(parent).isDir() && !makePrivateFolder(parent)) return false;
  return ::mkdir(native(path).constData(), 0700) == 0 || errno == EEXIST;
}

void tighten(const QString& path) {
  // Opened without following a link, so the mode changed is the one of the file looked at.
  const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) &&
      status.st_uid == ::geteuid() && (status.st_mode & 077) != 0)
    ::fchmod(fd, status.st_mode & 0700);
  ::close(fd);
}

}  // namespace safe_file
