#pragma once
// A new, empty address book file.
#include <QString>
#include <vector>

#include "platform/engine.h"

class Database;

namespace book {

// Window position a new book starts with, in twips.
inline constexpr int kFirstLeft = 1200;
inline constexpr int kFirstTop = 900;

inline constexpr char kEntries[] = "メール";
inline constexpr char kRoster[] = "名簿";
inline constexpr char kGroups[] = "コード";
// The undo journal: a step per change, and the rows each step changed (undo_journal).
inline constexpr char kUndoSteps[] = "取消手順";
inline constexpr char kUndoRows[] = "取消行";

// The tables, each column as its name and its definition in the engine's words. The columns of
// kEntries and kRoster stand in the order of entries::Entry::Column and DetailRecord::Column.
// A book shared from an installation of an earlier version lacks the tables that are not
// essential (the undo journal); it is used without them.
struct Table {
  const char* name;
  std::vector<const char*> columns;
  bool essential = true;
};
const std::vector<Table>& tables();
// The name part of a column's definition.
QString columnName(const char* definition);
// The name of the table's column at index, and the names at the indexes joined by commas, as a
// statement lists them.
QString columnName(const char* table, int index);
QString columnNames(const char* table, const std::vector<int>& indexes);
// The statements that make the indexes, in words both engines take.
const std::vector<const char*>& indexes();

// The shape of the book's tables that this program reads and writes, kept in the book (a book
// file's PRAGMA user_version, a server book's nubrelo_schema). A change of the tables raises it
// and adds a step to upgrade, with a fixture book of the version before it (tests/store/fixtures).
// 0: the first release's book file, without the index of addresses in lower case.
// 1: without the undo journal.
inline constexpr int kVersion = 2;
// Server books began with the tables of version 1; one made before the server kept its version
// has that shape.
inline constexpr int kFirstServerVersion = 1;

// Why this program must not open a book of that version: a later version made it, whose tables
// this one might damage (in Japanese). Empty for this version or an earlier one.
QString newerVersion(int version);
// The same for the open book.
QString newerVersion(Database& db);

// Whether the open book is of an earlier version, which upgrade brings up to kVersion.
bool isOlder(Database& db);

// Brings a book of an earlier version up to kVersion in one transaction, a step per version; a
// current book is left alone. Returns why it could not now (another program writing, a full
// disk), empty when done: nothing is changed then, and the book works as it is.
QString upgrade(Database& db);

// Creates the file at path with the five tables and the rows ＴＯＰx and ＴＯＰy. The file is
// built under a temporary name and renamed into place, so a crash never leaves half a book.
// Throws DbError on failure; an existing file is never touched.
void create(const QString& path, const QString& filePassword);

// Adds the indexes a book of an earlier version lacks; the data stays as it is. Returns why the
// book could not take them now (another program writing, say), empty when done: it works
// without them, only slower.
QString addMissingIndexes(Database& db);

// Drops the indexes on the entries, for an import of more lines than the book has entries:
// kept up to date, each of its batches would rewrite nearly all their pages, where
// addMissingIndexes makes them again at the cost of one sort (and a start does, after a crash).
void dropAddressIndexes(Database& db);
// Whether the book has any of them.
bool hasAddressIndexes(Database& db);

// The first table or column the program needs that the open book lacks, in Japanese; empty when
// it has them all. Tables that are not essential are not asked for.
QString missingPart(Database& db);

using Check = IntegrityCheck;

// What makes an open book unusable, in Japanese: damage the engine's check finds, or a table or
// column the program needs that is missing. Empty when the book is sound. Throws DbError when the
// book cannot be read at all.
QString problem(Database& db, Check depth);

// Makes the indexes anew from the rows when they are the book's only damage (every page reads
// and the rows are whole, but an index disagrees with its table): nothing is lost. True when it
// found such damage and the book passes the thorough check now. Throws DbError.
bool repairIndexes(Database& db);

}  // namespace book
