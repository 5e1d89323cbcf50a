#pragma once
// Floors: each operation's result obtained the simplest sound way on bare SQLite, with nothing of
// the program's store or windows. Each returns the rows it produced.
#include <QString>

namespace bench {

class BareConnection;

namespace floors {

// Which entries a list floor reads, as a condition on メール (bound ?1 where it has one).
struct Filter {
  QString condition;  // empty: every entry not in the selection
  QString value;
};
Filter everyEntry();
Filter group(const QString& name);
Filter noGroup();
Filter search(const QString& text);

// The list not in the selection: rows read once, reading, name and address folded once each,
// sorted in memory.
int sortedList(BareConnection& bare, const Filter& filter);

// Entries whose address occurs more than once without case, on the expression index.
int duplicates(BareConnection& bare);

// The selection's names and addresses in the order they were picked.
int selectionRows(BareConnection& bare);

// The group renamed in every key that names it whole: one UPDATE with replace().
int renameGroup(BareConnection& bare, const QString& from, const QString& to);

// The file read, each line split at its commas and stored in one transaction.
int importLines(BareConnection& bare, const QString& path);

}  // namespace floors

}  // namespace bench
