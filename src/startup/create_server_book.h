#pragma once
// nubrelo --create-server-book: the local book copied into a new book on a PostgreSQL server.
#include <QString>

namespace startup {

// Asks on the terminal for what it needs (the administrator's password when libpq finds none in
// PGPASSWORD or ~/.pgpass, the access and update passwords of the new book), makes the book at
// url and says what it did. Returns the exit code.
int createServerBook(const QString& url);

}  // namespace startup
