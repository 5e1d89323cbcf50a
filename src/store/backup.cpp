#include "store/backup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/database.h"
#include "platform/safe_file.h"
#include "store/book.h"

namespace backup {

namespace {

QString generationPattern(const QString& backupPath) {
  return QFileInfo(backupPath).completeBaseName() + QStringLiteral("-\?\?\?\?-\?\?-\?\?.mdb");
}

// A book without entries has nothing worth keeping; the backup of a fuller day stays.
bool hasEntries(const QString& path, const QString& filePassword) {
  Database db;
  return db.open(path, filePassword) == Database::OpenError::None &&
         !db.openRecordset(QStringLiteral("SELECT 1 FROM メール LIMIT 1")).Eof();
}

// Whether the book's only damage lay in its indexes, now made anew from its rows.
bool repairedIndexes(const QString& bookPath, const QString& filePassword) {
  Database book;
  if (book.open(bookPath, filePassword) != Database::OpenError::None) return false;
  try {
    return book::repairIndexes(book);
  } catch (const DbError&) {
    return false;
  }
}

// Writes a snapshot of the book into a private temporary file. The reason on failure.
QString writeSnapshot(const QString& bookPath, const QString& filePassword, const safe_file::PrivateTemp& into) {
  if (!into.error().isEmpty()) return into.error();
  try {
    Database book;
    const Database::OpenError error = book.open(bookPath, filePassword);
    if (error != Database::OpenError::None) return describe(error);
    book.snapshotInto(into.path());
  } catch (const DbError& error) {
    return error.message();
  }
  return QString();
}

// When a copy was made. A copy stamped later than now was made while the clock ran ahead; it
// counts as made now, and is stamped so, so that it ages from here like any other.
qint64 madeAt(const QString& path, qint64 now) {
  const qint64 stamped = QFileInfo(path).lastModified().toSecsSinceEpoch();
  if (stamped <= now) return stamped;
  const timespec times[2] = {{0, UTIME_OMIT}, {now, 0}};
  ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
  return now;
}

// The number of names of a regular file of ours, looked at without following a link; else 0.
nlink_t ownNames(const QString& path) {
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != ::geteuid())
    return 0;
  return status.st_nlink;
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

Outcome take(const QString& bookPath, const QString& backupPath, const QString& filePassword) {
  for (bool repaired = false;; repaired = true) {
    safe_file::PrivateTemp temp(backupPath);
    if (const QString failure = writeSnapshot(bookPath, filePassword, temp); !failure.isEmpty())
      return {false, false, failure};
    if (const QString fault = problem(temp.path(), filePassword); !fault.isEmpty()) {
      if (!repaired && repairedIndexes(bookPath, filePassword)) continue;
      return {false, true, QStringLiteral("アドレス帳に問題があるため、以前のバックアップを残しました。\n") + fault};
    }
    if (!hasEntries(temp.path(), filePassword)) return {};
    const QString failure = temp.commit(true);
    return {failure.isEmpty(), false, failure};
  }
}

QString generationFile(const QString& backupPath, const QDate& day) {
  const QFileInfo info(backupPath);
  return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') +
         day.toString(Qt::ISODate) + QStringLiteral(".mdb");
}

QString keepGeneration(const QString& backupPath, const QDate& today) {
  const QString todays = generationFile(backupPath, today);
  if (const QString failure = safe_file::copyOver(backupPath, todays); !failure.isEmpty()) return failure;
  QDir folder = QFileInfo(backupPath).absoluteDir();
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  struct Copy {
    QString name;
    qint64 made;
  };
  std::vector<Copy> older;
  for (const QString& name : folder.entryList({generationPattern(backupPath)}, QDir::Files))
    if (name != QFileInfo(todays).fileName()) older.push_back({name, madeAt(folder.filePath(name), now)});
  // Newest first; copies made in the same second by the date in their names.
  std::ranges::sort(older,
                    [](const Copy& a, const Copy& b) { return a.made != b.made ? a.made > b.made : a.name > b.name; });
  for (size_t i = kGenerations - 1; i < older.size(); ++i) folder.remove(older[i].name);
  return QString();
}

Outcome atClose(const QString& bookPath, const QString& backupPath, const QString& filePassword, const QDate& today) {
  Outcome outcome = take(bookPath, backupPath, filePassword);
  if (outcome.made) {
    if (const QString missed = keepGeneration(backupPath, today); !missed.isEmpty())
      outcome.failure = QStringLiteral("今日の分のバックアップを残せませんでした。\n") + missed;
  } else if (!outcome.failure.isEmpty()) {
    outcome.failure = QStringLiteral("バックアップを作成できませんでした。\n") + outcome.failure;
  }
  if (outcome.damaged) safe_file::replace(checkRequestFile(bookPath), QByteArray(), true);
  return outcome;
}

QString checkRequestFile(const QString& bookPath) {
  const QFileInfo info(bookPath);
  return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".check");
}

void tidy(const QString& bookPath, const QString& backupPath) {
  const QFileInfo info(backupPath);
  QDir folder = info.absoluteDir();
  const QStringList leftovers = {
      QStringLiteral(".") + info.fileName() + QStringLiteral(".??????"),
      QStringLiteral(".") + QFileInfo(bookPath).fileName() + QStringLiteral(".??????"),
      QStringLiteral(".") + generationPattern(backupPath) + QStringLiteral(".??????"),
      QStringLiteral(".") + QFileInfo(checkRequestFile(bookPath)).fileName() + QStringLiteral(".??????"),
      generationPattern(backupPath) + QStringLiteral(".link")};
  for (const QString& name : folder.entryList(leftovers, QDir::Files | QDir::Hidden | QDir::System))
    if (ownNames(folder.filePath(name)) > 0) folder.remove(name);
  for (const QString& name : folder.entryList({generationPattern(backupPath)}, QDir::Files))
    if (const QString path = folder.filePath(name); ownNames(path) > 1) safe_file::copyOver(path, path);
}

}  // namespace backup
