#pragma once
// The administrator's steps on the terminal: --create-server-book, the local book copied into a
// new book on a PostgreSQL server, --upgrade-server-book, a book of an earlier version brought up
// to this one, and --add-server-user, a person's own login for it.
#include <QString>

#include "store/server_book.h"

namespace startup {

// Asks on the terminal for what it needs (the administrator's password when libpq finds none in
// PGPASSWORD or ~/.pgpass, the access and update passwords of the new book), makes the book at
// url and says what it did. Returns the exit code.
int createServerBook(const QString& url);

// Brings the book at url, made by an earlier version, up to this one and says what it changed.
// The administrator logs in as for createServerBook. Returns the exit code.
int upgradeServerBook(const QString& url);

// Puts the login user into the reading or writing group of the book at url, making the login
// first when the server has none of that name (its password asked twice on the terminal), and
// says what it did. The administrator logs in as for createServerBook. Returns the exit code.
int addServerUser(const QString& url, const QString& user, server_book::Group group);

}  // namespace startup
