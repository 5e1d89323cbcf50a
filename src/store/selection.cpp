#include "store/selection.h"

#include "platform/database.h"

namespace selection {

void add(Database& db, qint64 position, qint64 entryId) {
  db.execute(QStringLiteral("INSERT INTO クローン (ID,ID2,名前,アドレス) VALUES(?,?,' ',' ') ;"), {position, entryId});
}

void remove(Database& db, qint64 entryId) {
  db.execute(QStringLiteral("DELETE FROM クローン WHERE ID2 = ? ;"), {entryId});
}

void clear(Database& db) { db.execute(QStringLiteral("DELETE FROM クローン ;")); }

Recordset listed(Database& db) {
  return db.openRecordset(QStringLiteral(
      "SELECT メール.名前, クローン.ID2, クローン.ID, メール.予備２ FROM クローン "
      "INNER JOIN メール ON クローン.ID2 = メール.ID ORDER BY クローン.ID ;"));
}

Recordset recipients(Database& db) {
  return db.openRecordset(QStringLiteral(
      "SELECT メール.名前, メール.アドレス, メール.予備２, クローン.ID FROM クローン "
      "INNER JOIN メール ON クローン.ID2 = メール.ID ORDER BY クローン.ID ;"));
}

}  // namespace selection
