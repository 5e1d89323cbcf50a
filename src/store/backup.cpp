#include "store/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

#include "platform/database.h"
#include "platform/safe_file.h"
#include "store/book.h"

namespace backup {

namespace {

QString generationPattern(const QString& backupPath) {
  return QFileInfo(backupPath).completeBaseName() + QStringLiteral("-\?\?\?\?-\?\?-\?\?.mdb");
}

// A link costs no space and no time; a file system without links gets a copy.
QString placeCopy(const QString& source, const QString& target) {
  const QString linking = target + QStringLiteral(".link");
  QFile::remove(linking);
  if (::link(QFile::encodeName(source).constData(), QFile::encodeName(linking).constData()) != 0)
    return safe_file::copyOver(source, target);
  if (::rename(QFile::encodeName(linking).constData(), QFile::encodeName(target).constData()) != 0) {
    const QString failure = safe_file::describeErrno(errno);
    QFile::remove(linking);
    return failure;
  }
  return QString();
}

// A book without entries has nothing worth keeping; the backup of a fuller day stays.
bool hasEntries(const QString& path, const QString& filePassword) {
  Database db;
  return db.open(path, filePassword) == Database::OpenError::None &&
         !db.openRecordset(QStringLiteral("SELECT 1 FROM メール LIMIT 1")).Eof();
}

}  // namespace

QString problem(const QString& path, const QString& filePassword) {
  Database db;
  const Database::OpenError error = db.open(path, filePassword);
  if (error != Database::OpenError::None) return describe(error);
  try {
    return book::problem(db, book::Check::Thorough);
  } catch (const DbError& failure) {
    return QStringLiteral("ファイルが壊れています（%1）。").arg(failure.message());
  }
}

QString take(const QString& bookPath, const QString& backupPath, const QString& filePassword) {
  safe_file::PrivateTemp snapshot(backupPath);
  if (!snapshot.error().isEmpty()) return snapshot.error();
  try {
    Database book;
    const Database::OpenError error = book.open(bookPath, filePassword);
    if (error != Database::OpenError::None) return describe(error);
    book.snapshotInto(snapshot.path());
  } catch (const DbError& error) {
    return error.message();
  }
  if (const QString fault = problem(snapshot.path(), filePassword); !fault.isEmpty())
    return QStringLiteral("アドレス帳に問題があるため、以前のバックアップを残しました。\n") + fault;
  if (!hasEntries(snapshot.path(), filePassword)) return QString();
  return snapshot.commit(true);
}

QString generationFile(const QString& backupPath, const QDate& day) {
  const QFileInfo info(backupPath);
  return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') +
         day.toString(Qt::ISODate) + QStringLiteral(".mdb");
}

QString keepGeneration(const QString& backupPath, const QDate& today) {
  if (const QString failure = placeCopy(backupPath, generationFile(backupPath, today)); !failure.isEmpty())
    return failure;
  QDir folder = QFileInfo(backupPath).absoluteDir();
  // ISO dates sort by name; the newest come first.
  const QStringList copies =
      folder.entryList({generationPattern(backupPath)}, QDir::Files, QDir::Name | QDir::Reversed);
  for (qsizetype i = kGenerations; i < copies.size(); ++i) folder.remove(copies[i]);
  return QString();
}

}  // namespace backup
