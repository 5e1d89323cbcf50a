#pragma once
// The backup beside the book: a checked, consistent snapshot, and one older copy a day.
#include <QDate>
#include <QString>

namespace backup {

// Days for which an older backup is kept beside bkup.mdb.
inline constexpr int kGenerations = 7;

// Replaces backupPath with a snapshot of the book at bookPath, taken while other programs may be
// writing to it. The snapshot must open as a book, pass the engine's integrity check and have
// every table; otherwise the old backup stays. A book without entries replaces nothing. Returns
// the reason, in Japanese, on failure; empty on success.
QString take(const QString& bookPath, const QString& backupPath, const QString& filePassword);

// The name of the day's older copy: bkup-2026-12-13.mdb beside bkup.mdb.
QString generationFile(const QString& backupPath, const QDate& day);

// Keeps the backup as the copy of the day and removes copies beyond the newest kGenerations.
// Returns the reason on failure, empty on success.
QString keepGeneration(const QString& backupPath, const QDate& today);

// Why the file at path cannot serve as a backup (it must open as a book and pass the engine's
// integrity check), or empty when it can.
QString problem(const QString& path, const QString& filePassword);

}  // namespace backup
