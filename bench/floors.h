#pragma once
// Floors of the writing operations: each one's result obtained the simplest sound way on bare
// SQLite, with nothing of the program's store or windows. Each returns the rows it produced.
#include <QString>

namespace bench {

class BareConnection;

namespace floors {

// The selection's names and addresses in the order they were picked.
int selectionRows(BareConnection& bare);

// The group renamed in every key that names it whole: one UPDATE with replace().
int renameGroup(BareConnection& bare, const QString& from, const QString& to);

// The file read, each line split at its commas and stored in one transaction, the address
// indexes made again after the rows.
int importLines(BareConnection& bare, const QString& path);

// A digest of the entries' name, address, reading and key, in ID order: two books that took the
// same import give the same.
QByteArray entriesDigest(BareConnection& bare);

}  // namespace floors

}  // namespace bench
