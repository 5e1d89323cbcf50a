#include "store/groups.h"

#include "platform/database.h"

namespace groups {

QStringList list(Database& db) {
  QStringList names;
  for (Recordset rs = db.openRecordset(QStringLiteral("SELECT キー FROM コード WHERE 区分 = 'メール' ORDER BY ID ;"));
       !rs.Eof(); rs.MoveNext())
    names << rs.text(0);
  return names;
}

bool exists(Database& db, const QString& name) {
  return !db.openRecordset(QStringLiteral("SELECT キー FROM コード WHERE 区分 = 'メール' AND キー = ?"), {name}).Eof();
}

void add(Database& db, const QString& name) {
  db.execute(QStringLiteral("INSERT INTO コード (キー,区分) VALUES (?,'メール') ;"), {name});
}

void replaceAll(Database& db, const QStringList& names) {
  db.execute(QStringLiteral("DELETE FROM コード WHERE 区分 = 'メール'"));
  for (const QString& name : names) add(db, name);
}

}  // namespace groups
