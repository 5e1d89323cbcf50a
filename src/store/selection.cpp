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
  return db.openRecordset(
      QStringLiteral("SELECT メール.名前, クローン.ID2, クローン.ID, メール.予備２ FROM クローン "
                     "INNER JOIN メール ON クローン.ID2 = メール.ID ORDER BY クローン.ID ;"));
}

std::vector<qint64> entryIds(Database& db) {
  const Recordset rows =
      db.openRecordset(QStringLiteral("SELECT ID2 FROM クローン WHERE ID2 IS NOT NULL ORDER BY ID2 ;"));
  std::vector<qint64> ids;
  ids.reserve(size_t(rows.RecordCount()));
  for (qsizetype row = 0; row < rows.RecordCount(); ++row) ids.push_back(rows.at(row, 0).toLongLong());
  return ids;
}

Recordset recipients(Database& db) {
  return db.openRecordset(
      QStringLiteral("SELECT メール.名前, メール.アドレス, メール.予備２, クローン.ID FROM クローン "
                     "INNER JOIN メール ON クローン.ID2 = メール.ID ORDER BY クローン.ID ;"));
}

}  // namespace selection
