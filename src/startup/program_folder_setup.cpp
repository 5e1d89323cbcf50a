#include "startup/program_folder_setup.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "platform/database.h"
#include "platform/program_folder.h"
#include "platform/safe_file.h"
#include "platform/ui_seams.h"
#include "store/backup.h"
#include "store/book.h"

namespace startup {

namespace {

// What is wrong with an open book that passed the quick check, when the last close asked for a
// thorough one: damage in the indexes alone is mended on the spot.
QString thoroughProblem(Database& db) {
  if (book::repairIndexes(db)) qInfo("the book's indexes were damaged and have been made anew");
  return book::problem(db, book::Check::Thorough);
}

// An older book is upgraded only once a checked backup holds it as it was: bkup.mdb is taken
// anew (a book without entries has nothing to keep). Why it was left as it is, empty when done.
QString upgradeAfterBackup(Database& db, const QString& path) {
  if (!book::isOlder(db)) return QString();
  const backup::Outcome saved = backup::take(path, program_folder::backupFile(), bookFilePassword());
  if (!saved.failure.isEmpty()) return saved.failure;
  return book::upgrade(db);
}

// What stands in the way of the local book.
struct Obstacle {
  QString reason;  // empty when the book can be used
  bool damage;     // else a book of a later version, which is never replaced
};

// Why the local book cannot be used, or no reason when it opens and passes the quick check (and
// the thorough one when a close asked for it). A sound book of an earlier version is upgraded and
// gets the indexes an earlier version or an import cut short did not make. A book that is only
// locked or guarded by another file password is left to the main window's message.
Obstacle bookObstacle(const QString& path) {
  Database db;
  const Database::OpenError error = db.open(path, bookFilePassword());
  if (error == Database::OpenError::NotABook || error == Database::OpenError::Unreadable)
    return {describe(error), true};
  if (error != Database::OpenError::None) return {QString(), true};
  const QString checkRequest = backup::checkRequestFile(path);
  try {
    if (const QString newer = book::newerVersion(db); !newer.isEmpty()) return {newer, false};
    QString problem = book::problem(db, book::Check::Quick);
    if (problem.isEmpty() && QFileInfo::exists(checkRequest)) problem = thoroughProblem(db);
    if (!problem.isEmpty()) return {problem, true};
    QFile::remove(checkRequest);
    if (const QString left = upgradeAfterBackup(db, path); !left.isEmpty())
      qInfo("the book's upgrade is left for a later start: %s", qPrintable(left));
    if (const QString busy = book::addMissingIndexes(db); !busy.isEmpty())
      qInfo("the book's missing indexes are left for a later start: %s", qPrintable(busy));
    return {QString(), true};
  } catch (const DbError& failure) {
    return {QStringLiteral("ファイルが壊れています（%1）。").arg(failure.message()), true};
  }
}

// A free name beside the book, dated, for a file that must be kept but not used.
QString asideName(const QString& data) {
  const QFileInfo info(data);
  const QString stem = info.absolutePath() + QStringLiteral("/data-damaged-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString name = stem + QStringLiteral(".mdb");
  for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
    name = stem + QStringLiteral("-%1.mdb").arg(n);
  return name;
}

bool restoreBackup(QWidget* parent, const QString& data, const QString& backup) {
  const QString failure = safe_file::copyOver(backup, data);
  if (failure.isEmpty()) {
    QFile::remove(backup::checkRequestFile(data));
    return true;
  }
  seams::messages().tell(parent, QStringLiteral("バックアップから復元できませんでした。\n") + failure);
  return false;
}

// The damaged book is moved aside, never deleted, and the backup takes its place.
bool replaceDamagedBook(QWidget* parent, const QString& data, const QString& problem) {
  const QString backup = program_folder::backupFile();
  const QString head = QStringLiteral("アドレス帳（data.mdb）を使えません。\n") + problem + QLatin1Char('\n');
  if (!QFileInfo::exists(backup) || !backup::problem(backup, bookFilePassword()).isEmpty()) {
    seams::messages().tell(parent, head + QStringLiteral("使えるバックアップ（bkup.mdb）がないため、終了します。"));
    return false;
  }
  const QString aside = asideName(data);
  if (!seams::messages().ask(parent, head +
                                         QStringLiteral("バックアップ（bkup.mdb）から復元しますか？\n今のファイルは ") +
                                         QFileInfo(aside).fileName() + QStringLiteral(" として残します。")))
    return false;
  if (!QFile::rename(data, aside)) {
    seams::messages().tell(parent, QStringLiteral("使えないファイルを移せなかったため、復元できませんでした。"));
    return false;
  }
  return restoreBackup(parent, data, backup);
}

}  // namespace

bool prepareLocalBook(QWidget* parent) {
  const QString data = program_folder::dataFile();
  const QString backup = program_folder::backupFile();
  // Books made by earlier versions, and their folder, were readable by every local user.
  safe_file::tighten(program_folder::path());
  backup::tidy(data, backup);
  if (QFileInfo::exists(data)) {
    safe_file::tighten(data);
    safe_file::tighten(backup);
    const Obstacle obstacle = bookObstacle(data);
    if (obstacle.reason.isEmpty()) return true;
    if (obstacle.damage) return replaceDamagedBook(parent, data, obstacle.reason);
    seams::messages().tell(parent, QStringLiteral("アドレス帳（data.mdb）を開けません。\n") + obstacle.reason);
    return false;
  }
  if (QFileInfo::exists(backup) &&
      seams::messages().ask(parent, QStringLiteral("アドレス帳（data.mdb）がありません。\n"
                                                   "バックアップ（bkup.mdb）から復元しますか？")))
    return restoreBackup(parent, data, backup);
  try {
    book::create(data, bookFilePassword());
  } catch (const DbError& error) {
    seams::messages().tell(parent, QStringLiteral("新しいアドレス帳を作成できませんでした。\n") + error.message());
    return false;
  }
  return true;
}

}  // namespace startup
