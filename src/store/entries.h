#pragma once
// The entries (メール): name, address, reading, membership key, roster link and apostrophe record.
#include <QSet>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "store/entry.h"

class Database;
class Row;

namespace entries {

// An entry as the editor writes it: each text as stored (" " for blank).
inline Entry edited(const QString& name, const QString& address, const QString& reading, const QString& key,
                    const QString& record) {
  Entry entry;
  entry.name = name;
  entry.address = address;
  entry.reading = reading;
  entry.key = key;
  entry.record = record;
  return entry;
}

// Every column of the entry, in the table's order, as bound to a statement.
QVariantList values(const Entry& entry);

// A new entry from the editor: the fields edited() fills. Its ID, numbered by the engine.
qint64 insert(Database& db, const Entry& entry);
// Writes the same fields of the entry with that ID.
void update(Database& db, const QVariant& id, const Entry& entry);
void remove(Database& db, const QVariant& id);
// None when no entry has that ID.
std::optional<Entry> byId(Database& db, const QVariant& id);
// The roster row the entry is linked to, or " " for none.
void setRosterLink(Database& db, const QVariant& id, const QString& rosterId);

qint64 count(Database& db);

// Every entry's membership key.
QStringList keys(Database& db);
// Rewrites every key that names the group oldName (membership_key::rewrite; an empty newName
// deletes it); other keys, those that only hold its text among them, stay as they are. Returns
// the entries rewritten with their keys before and after.
std::vector<RewrittenKey> renameInKeys(Database& db, const QString& oldName, const QString& newName);

// count imported entries, numbered in their order: entry(i) gives entry i's name, address,
// reading, key and roster link. Asked for when needed, so no batch is held twice. stored is told
// each entry as stored, with its ID.
void insertImported(Database& db, qsizetype count, const std::function<void(const Entry&)>& stored,
                    const std::function<Entry(qsizetype)>& entry);

// What makes an entry the same as another for the import: its address in any letter case and its
// name as stored.
inline QString addressNameKey(const QString& address, const QString& name) {
  return address.toLower() + QChar(0x1F) + name;
}
// The addressNameKey of every entry, read at once: an import of many lines asks no question per line.
// An entry with apostrophes in its record gives two: as stored, and with them put back.
QSet<QString> addressNameKeys(Database& db);

// Hands visit the columns of the entries with condition (" AND …", values its parameters) in ID
// order, read perPage at a time (each page one consistent read, none held whole), until visit
// returns false (then false). idColumn is where columns has the ID.
bool forEachById(Database& db, const QString& columns, const QString& condition, const QVariantList& values,
                 qint64 perPage, int idColumn, const std::function<bool(const Row&)>& visit);
// All entries or the members of group, whole, read as forEachById reads them.
bool forEachExported(Database& db, const QString& group, qint64 perPage,
                     const std::function<bool(const Entry&)>& visit);
// How many entries forEachExported gives in all.
qint64 countForExport(Database& db, const QString& group);

}  // namespace entries
