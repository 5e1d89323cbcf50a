#pragma once
// The selection (クローン): entries picked for the hand-off, each with its position.
#include <QVariant>
#include <QtGlobal>
#include <vector>

class Database;
namespace entries {
class EntryList;
}

namespace selection {

// One selected entry as the selection list shows it. Texts as stored: a null QVariant for a Null.
struct Listed {
  QVariant name;
  qint64 entryId = 0;
  qint64 position = 0;
  QVariant record;  // the apostrophe record (予備２)
};

// One selected entry as the hand-off sends it.
struct Recipient {
  QVariant name;
  QVariant address;
  QVariant record;
  qint64 position = 0;
};

// The entries at positions firstPosition, firstPosition + 1, … in the order given.
void add(Database& db, qint64 firstPosition, const std::vector<qint64>& entryIds);
void remove(Database& db, qint64 entryId);
void clear(Database& db);
// In position order. While the kept entries are the book's current ones they name the selected
// entries, so that a long selection reads no entry of a large book again; else the book does.
std::vector<Listed> listed(Database& db, const entries::EntryList& kept);
// The IDs of the selected entries, ascending.
std::vector<qint64> entryIds(Database& db);
// In position order, from the kept entries as listed() takes them.
std::vector<Recipient> recipients(Database& db, const entries::EntryList& kept);

}  // namespace selection
