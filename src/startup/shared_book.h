#pragma once
// Trying another installation's book.
#include <QString>

class Database;

namespace shared_book {

inline const QString kError = QStringLiteral("error");
inline const QString kAccessRefused = QStringLiteral("p1 error");
inline const QString kReadOnly = QStringLiteral("p1 OK");
inline const QString kUpdates = QStringLiteral("p2 OK");

// Opens the book at path in db (the open book stays when that fails) and checks the presented
// passwords against the ones it demands. Returns one of the four statuses above.
QString shrset(Database& db, const QString& path, const QString& accessPassword, const QString& updatePassword);

}  // namespace shared_book
