#pragma once
// The backup beside the book: a checked, consistent snapshot, and one older copy a day.
#include <QDate>
#include <QString>

namespace backup {

// Days for which an older backup is kept beside bkup.mdb.
inline constexpr int kGenerations = 7;

// What a close did about the backup.
struct Outcome {
  bool made = false;     // bkup.mdb now holds the book; false for a book without entries
  bool damaged = false;  // the book failed the thorough check and could not be mended
  QString failure;       // why the old backup was kept, in Japanese; empty when nothing failed
};

// Replaces backupPath with a snapshot of the book at bookPath, taken while other programs may be
// writing to it. The snapshot must open as a book, pass the engine's integrity check and have
// every table; otherwise the old backup stays. A book whose only damage is in its indexes has
// them rebuilt first. A book without entries replaces nothing.
Outcome take(const QString& bookPath, const QString& backupPath, const QString& filePassword);

// The name of the day's older copy: bkup-2026-12-13.mdb beside bkup.mdb.
QString generationFile(const QString& backupPath, const QDate& day);

// Copies the backup as the copy of the day (a file of its own, never a link: a copy made by
// hand over one must not write into another) and removes the copies beyond the newest
// kGenerations, newest by when they were made, never the one just made. Returns the reason on
// failure, empty on success.
QString keepGeneration(const QString& backupPath, const QDate& today);

// Takes the backup and, when one was made, the copy of the day. A damaged book leaves the
// request for a thorough check at the next start.
Outcome atClose(const QString& bookPath, const QString& backupPath, const QString& filePassword, const QDate& today);

// Puts right what earlier runs left beside the book and its backup: the private temporary copies
// of closes and restores killed midway are removed, and a day copy that an earlier version made
// as a link to bkup.mdb gets a file of its own.
void tidy(const QString& bookPath, const QString& backupPath);

// The file whose presence asks the next start to check the book at bookPath thoroughly: the
// quick check at every start does not compare the indexes with their tables.
QString checkRequestFile(const QString& bookPath);

// Why the file at path cannot serve as a backup (it must open as a book and pass the engine's
// integrity check), or empty when it can.
QString problem(const QString& path, const QString& filePassword);

}  // namespace backup
