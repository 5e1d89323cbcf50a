#pragma once
// A shared book on a PostgreSQL server. The book's two passwords are the passwords of two login
// roles, and the server itself keeps the reading role to what the read-only mode may change.
#include <QString>
#include <QStringList>

class Database;
namespace pg {
class Connection;
}

namespace server_book {

struct Roles {
  QString reader;  // logs in with the access password (ａｃｃｐａｓｓ１)
  QString writer;  // logs in with the update password (ａｃｃｐａｓｓ２)
};

// The roles of the book in the named database: <database>_reader and <database>_writer.
Roles roles(const QString& database);

// Makes the book in the database admin is connected to, in one transaction: the five tables,
// the two roles (an empty password gives a role that cannot log in, as a book without that
// password admits nobody by it), their rights (the database closed to every other role, the
// writers' lock table), and every row of local except the password and sharing settings, which
// the roles replace or which belong to this installation alone.
// Throws DbError with the server's reason; then nothing of it is left on the server.
void create(pg::Connection& admin, Database& local, const QString& readerPassword, const QString& writerPassword);

// What a login may do in the book, as the server grants it: through the writing role (or as a
// member of it), through the reading role, or neither.
enum class Access { None, ReadOnly, Updates };
Access accessOf(pg::Connection& connection);

// Named logins: a person's own login role, a member of the book's reading or writing role, so
// that each has a password of their own and none can change another's.
enum class Group { Reader, Writer };
bool roleExists(pg::Connection& admin, const QString& user);
// Puts user in group, and out of the other, in one transaction; makes the login role first when
// it does not exist, with password (not empty), whose stored form is made here. The book's own
// two roles are refused. Throws DbError with the reason.
void addUser(pg::Connection& admin, const QString& user, Group group, const QString& password);

// The first table of a book that the connected database lacks, in Japanese; empty when it has
// them all. The writers' lock table, which books of earlier versions lack, is not among them.
QString missingTable(pg::Connection& connection);
// missingTable, else for a book a later version made why it is not used, else for a book made by
// an earlier version what to do about it, in Japanese; empty when the program can use the book.
QString missingPart(pg::Connection& connection);

// Brings a book made by an earlier version up to this one in one transaction, as create makes
// it: the database closed to every other role, the writers' lock table, the table of the book's
// version, the current nubrelo_set_password, the reader allowed every window setting there is.
// Returns what it changed, in Japanese: nothing on a current book. Throws DbError with the
// reason, also for a book a later version made; then nothing is changed.
QStringList upgrade(pg::Connection& admin);

// On a server book the two passwords the book demands (ａｃｃｐａｓｓ１ and ａｃｃｐａｓｓ２) are its
// roles' passwords; true for those two settings there.
bool demandedByRole(const Database& db, const QString& code);
// Whether the role of that setting has a password.
bool rolePasswordGiven(Database& db, const QString& code);
// The stored form of a new password for the role of that setting, made here so that the clear
// text never reaches the server; slow, so made before any lock is taken.
QString rolePasswordForm(Database& db, const QString& code, const QString& password);
// Gives the role the password of that stored form; an empty one takes its password away, so
// that nobody logs in as that role.
void setRolePassword(Database& db, const QString& code, const QString& storedForm);

}  // namespace server_book
