#pragma once
// Files written so that a crash leaves either the old file or the new one, never half of one,
// and so that nothing planted in the folder (a link, a pipe) is ever written through.
#include <QByteArray>
#include <QString>

namespace safe_file {

// A private file (0600) created exclusively beside its target, never through a link. It is
// removed unless commit() renamed it over the target.
class PrivateTemp {
 public:
  explicit PrivateTemp(const QString& target);
  ~PrivateTemp();
  PrivateTemp(const PrivateTemp&) = delete;
  PrivateTemp& operator=(const PrivateTemp&) = delete;

  // The reason the file could not be made; empty when it is ready.
  QString error() const { return error_; }
  QString path() const { return path_; }
  // Takes the permission bits of the target when that is a regular file already: a user's own
  // document keeps who may read it; a new one stays private. The reason on failure.
  QString keepTargetMode();
  // Appends bytes; the reason on failure (a full disk is named as such), empty on success.
  QString write(const QByteArray& bytes);
  // Optionally syncs the file, then renames it over the target (a link there is replaced, not
  // followed) and syncs the folder. The reason on failure; the target is then unchanged.
  QString commit(bool sync);

 private:
  QString target_;
  QString path_;
  QString error_;
  int fd_ = -1;
};

// Writes bytes as the new content of target through a PrivateTemp. The reason on failure
// (empty on success); the target is then unchanged.
QString replace(const QString& target, const QByteArray& bytes, bool sync);

// Copies source over target through a PrivateTemp that is synced and renamed into place.
// Returns the reason on failure (empty on success); target is then unchanged.
QString copyOver(const QString& source, const QString& target);

// The reason behind an errno value, in Japanese where the user can act on it (a full disk).
QString describeErrno(int error);

// Makes a folder (and its parents) that only its owner can enter; an existing one is left alone.
bool makePrivateFolder(const QString& path);

// A regular file or folder of ours that others may use is made private (0600, 0700); links are
// left alone.
void tighten(const QString& path);

}  // namespace safe_file
