#pragma once
// The entries (メール): name, address, reading, membership key, roster link and apostrophe record.
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class Database;
class Recordset;
class Row;

namespace entries {

// What the editor writes: each text as stored (" " for blank).
struct Fields {
  QString name;
  QString address;
  QString reading;
  QString record;  // apostrophe record (予備２)
  QString key;     // membership key
};

// A new entry; its ID, numbered by the engine.
qint64 insert(Database& db, const Fields& fields);
void update(Database& db, const QVariant& id, const Fields& fields);
void remove(Database& db, const QVariant& id);
// Fields: 0 ID, 1 名前, 2 アドレス, 3 ふりがな, 4 キー, 5 roster link (予備１), 6 apostrophe record.
Recordset byId(Database& db, const QVariant& id);
// The roster row the entry is linked to, or " " for none.
void setRosterLink(Database& db, const QVariant& id, const QString& rosterId);

qint64 count(Database& db);

// Membership keys. Fields: 0 キー.
Recordset keys(Database& db);
// Rewrites every key that names the group oldName (membership_key::rewrite; an empty newName
// deletes it); other keys, those that only hold its text among them, stay as they are.
void renameInKeys(Database& db, const QString& oldName, const QString& newName);

// count imported entries, numbered in their order: row(i) gives entry i's name, address, reading,
// key and roster link (予備１, Null for none). Asked for when needed, so no batch is held twice.
void insertImported(Database& db, qsizetype count, const std::function<QVariantList(qsizetype)>& row);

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
// All entries or the members of group, as forEachById hands them. Columns: 0 名前, 1 アドレス,
// 2 ふりがな, 3 キー, 4 roster link, 5 ID, 6 apostrophe record.
bool forEachExported(Database& db, const QString& group, qint64 perPage, const std::function<bool(const Row&)>& visit);
// How many entries forEachExported gives in all.
qint64 countForExport(Database& db, const QString& group);

}  // namespace entries
