#pragma once
// Trying another installation's book.
#include <QString>
#include <memory>

#include "platform/pg_connection.h"

class Database;

namespace shared_book {

inline const QString kError = QStringLiteral("error");
inline const QString kAccessRefused = QStringLiteral("p1 error");
inline const QString kReadOnly = QStringLiteral("p1 OK");
inline const QString kUpdates = QStringLiteral("p2 OK");

// Opens the book at path in db (the open book stays when that fails) and checks the presented
// passwords against the ones it demands. Returns one of the four statuses above.
QString shrset(Database& db, const QString& path, const QString& accessPassword, const QString& updatePassword);

// A book on a PostgreSQL server, named by a postgresql:// URL.
struct ServerAttempt {
  QString status;                              // kError, kReadOnly or kUpdates
  QString reason;                              // with kError: why, in the server's own words where it gave them
  std::unique_ptr<pg::Connection> connection;  // logged in as the role the status stands for
};

// Logs in with the update password, else with the access password: as user when one is named
// (a person's own login), else as the book's writing and reading role. An empty password is
// never presented. The server decides which it accepts, and its rights give the status.
ServerAttempt tryServer(const QString& url, const QString& user, const QString& accessPassword,
                        const QString& updatePassword);

struct Opened {
  QString status;  // one of the four statuses
  QString reason;  // with kError from a server: why, in its own words
};

// The shared book the path names, a folder's book or a postgresql:// URL, opened in db when
// the status lets it be used. A server book is logged in to as the user db's settings name.
Opened open(Database& db, const QString& path, const QString& accessPassword, const QString& updatePassword);

}  // namespace shared_book
