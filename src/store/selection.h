#pragma once
// The selection (クローン): entries picked for the hand-off, each with its position.
#include <QtGlobal>
#include <vector>

class Database;
class Recordset;

namespace selection {

void add(Database& db, qint64 position, qint64 entryId);
void remove(Database& db, qint64 entryId);
void clear(Database& db);
// In position order. Fields: 0 名前, 1 entry ID, 2 position, 3 apostrophe record.
Recordset listed(Database& db);
// The IDs of the selected entries, ascending.
std::vector<qint64> entryIds(Database& db);
// In position order. Fields: 0 名前, 1 アドレス, 2 apostrophe record, 3 position.
Recordset recipients(Database& db);

}  // namespace selection
